#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The current audio settings: the processor writes the sample rate and block
// size each time it is prepared; everyone else reads them (0 until then).
extern juce::AudioDeviceManager::AudioDeviceSetup deviceSetup;
