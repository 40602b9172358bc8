#include "params/SharedGlobals.h"

juce::AudioDeviceManager::AudioDeviceSetup deviceSetup;
