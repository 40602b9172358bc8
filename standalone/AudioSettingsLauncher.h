#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Opens the "Audio-MIDI Settings" dialog over the device manager and returns at
// once; the dialog is modal and deletes itself when it is closed.
void showAudioSettingsDialog (juce::AudioDeviceManager& manager, juce::Component* parent);
