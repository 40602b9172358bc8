#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include "processor/SettingsProperties.h"

#include <functional>
#include <memory>
#include <optional>

class PluginProcessor;

// The engine of the standalone application: the settings file, the processor,
// the audio device manager and the player that runs the processor on the
// device's thread with the MIDI of the enabled inputs.
//
// "Kaleon.settings" has two writers in one process: this holder ("windowX",
// "windowY", "audioSetup", "filterState", "tempo", "pluginsType",
// "lastStateFile") and the processor ("scale", "pluginsType"). Both get the
// same properties object from SettingsStore, so every save, by either side,
// writes every key with the value stored last, and neither side's save can
// revert or drop the other's keys.
class StandalonePluginHolder
{
public:
    // Called with the fresh device manager before anything opens a device:
    // a test adds device types of its own here, and the manager then offers
    // only those.
    using DeviceTypeSetup = std::function<void (juce::AudioDeviceManager&)>;

    explicit StandalonePluginHolder (DeviceTypeSetup deviceTypeSetup = {});
    ~StandalonePluginHolder();

    void createProcessor();
    void destroyProcessor();

    // Where the session choosers start: the file named under "lastStateFile",
    // or the sessions folder while none is stored.
    juce::File getLastFile() const;
    void setLastFile (const juce::File& chosen);

    // The number a stored tempo holds, in single precision: nothing when the
    // text is empty, is not one number as a whole ("12abc", "1.2.3") or is not
    // finite.
    static std::optional<float> tempoNumber (const juce::String& text);

    // A tempo the start takes from the settings file: any such number from 30
    // (the tempo box's lowest) up to the fastest tap tempo, taps a millisecond
    // apart. Tapping legitimately goes beyond the box's 500, and such a tempo
    // stored at quit must not make the next start a first run. Nothing when
    // the text is no number or lies outside.
    static std::optional<float> usableTempo (const juce::String& text);
    static constexpr float minTempo = 30.0f, maxTempo = 60000.0f;

    // The play head's tempo as the files keep it: a whole number, truncated.
    int tempoToStore() const;

    std::shared_ptr<SettingsProperties> settings;
    std::unique_ptr<PluginProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::File settingsFile, sessionsFolder;
    juce::String sessionName;

private:
    static juce::PropertiesFile::Options settingsOptions();
    void applyFirstRunDefaults();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};
