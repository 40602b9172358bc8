#pragma once

#include "standalone/juce_AudioDeviceSelectorComponent1.h"

// The MIDI inputs of the machine, one row each, with a tick box that shows and
// toggles whether the device manager has the input enabled. Rows are matched to
// the manager by the device identifier, so two inputs of the same name stay
// apart. The device list is read once, when the list is made.
class AudioDeviceSelectorComponent1::MidiInputSelectorComponentListBox : public juce::ListBox,
                                                                          private juce::ListBoxModel
{
public:
    MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& emptyText,
                                       MidiInputAccess access = {});
    ~MidiInputSelectorComponentListBox() override;

    void paintOverChildren (juce::Graphics& g) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void returnKeyPressed (int selectedRow) override;

    // Switches the row's input on when it is off and off when it is on; a row
    // that does not exist is ignored.
    void flipEnablement (int row);

    // Clicks left of this x (in row coordinates) land on the tick box column.
    int getTickBoxRight() const { return getRowHeight() + 5; }

    bool isRowEnabled (int row) const;

    juce::AudioDeviceManager& audioManager;
    const juce::String emptyText;
    juce::Array<juce::MidiDeviceInfo> midiDevices;

private:
    MidiInputAccess access;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
};
