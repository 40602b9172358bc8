#include "standalone/AudioSettingsLauncher.h"

void showAudioSettingsDialog (juce::AudioDeviceManager&, juce::Component*)
{
}
