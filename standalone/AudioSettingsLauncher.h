#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Opens the "Audio-MIDI Settings" dialog on the device manager. The dialog
// runs on without blocking; the call returns at once.
void showAudioSettingsDialog (juce::AudioDeviceManager& manager, juce::Component* parent);
