#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AudioDeviceSettingsPanel;

// The content of the "Audio-MIDI Settings" dialog: the device type box (only
// when there is more than one type), the output device panel of the current
// type and the list of MIDI inputs with their tick boxes. Every choice goes to
// the device manager at once; nothing is written to a file here.
class AudioDeviceSelectorComponent1 : public juce::Component,
                                      public juce::ChangeBroadcaster,
                                      private juce::ComboBox::Listener,
                                      private juce::ChangeListener
{
public:
    class MidiInputSelectorComponentListBox;

    // Where the MIDI input list gets its devices and their enabled state. The
    // default (empty functions) is the machine's MIDI inputs and the device
    // manager; tests give inputs of their own, as a machine without a MIDI
    // system has none that the manager could open.
    struct MidiInputAccess
    {
        std::function<juce::Array<juce::MidiDeviceInfo>()> listDevices;
        std::function<bool (const juce::String& identifier)> isEnabled;
        std::function<void (const juce::String& identifier, bool enabled)> setEnabled;
    };

    AudioDeviceSelectorComponent1 (juce::AudioDeviceManager& manager, int outputChannels,
                                   MidiInputAccess midiAccess = {});
    ~AudioDeviceSelectorComponent1() override;

    // Refreshes every section from the device manager.
    void updateAllControls();

    void resized() override;

    // The sections, open to the window that shows the dialog and to tests.
    juce::AudioDeviceManager& audioManager;
    std::unique_ptr<juce::ComboBox> typeBox;   // null with fewer than two device types
    std::unique_ptr<juce::Label> typeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> devicePanel;
    juce::String devicePanelType;              // the type devicePanel was built for
    const int lineHeight = 24;
    const int outputChannels;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputList;
    std::unique_ptr<juce::Label> midiInputLabel;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSelectorComponent1)
};
