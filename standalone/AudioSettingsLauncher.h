#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Opens the "Audio-MIDI Settings" dialog on the device manager. The dialog
// runs on without blocking; the call returns at once with the dialog, which
// deletes itself when it is closed. Whoever owns the manager deletes a dialog
// still open before the manager goes.
juce::DialogWindow* showAudioSettingsDialog (juce::AudioDeviceManager& manager, juce::Component* parent);
