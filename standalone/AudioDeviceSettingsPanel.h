#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The output device section of the "Audio-MIDI Settings" dialog, for one device
// type: the output box, and for a device with a control panel of its own the
// "Control panel" and "Reset device" buttons. It lays itself out only inside an
// AudioDeviceSelectorComponent1, whose row height it takes, and sets its own
// height to what its rows need.
class AudioDeviceSettingsPanel : public juce::Component,
                                 private juce::ChangeListener,
                                 private juce::ComboBox::Listener,
                                 private juce::Button::Listener
{
public:
    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, juce::AudioDeviceManager& manager, int outputChannels);
    ~AudioDeviceSettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Builds missing controls and refreshes them from the device manager.
    void updateAllControls();
    void updateControlPanelButton();

    // Fills the box with the type's input or output device names, or with the
    // no-device item (id -1) when there are none.
    void addNamesToDeviceBox (juce::ComboBox& box, bool isInput);

    juce::AudioIODeviceType& ioDeviceType;
    juce::AudioDeviceManager& audioManager;
    const int outputChannels;
    std::unique_ptr<juce::ComboBox> outputBox;
    std::unique_ptr<juce::Label> outputLabel;
    std::unique_ptr<juce::TextButton> controlPanelButton;
    std::unique_ptr<juce::TextButton> resetButton;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void selectOpenDevice();
    bool openDeviceHasControlPanel() const;
    void showControlPanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};

// The text of the output box's item when the type lists no device.
juce::String getNoDeviceString();
