#include "standalone/StandalonePluginHolder.h"

#include "layers/CustomPlayHead.h"
#include "platform/FileNames.h"
#include "platform/JackMessages.h"
#include "platform/KaleonFolders.h"
#include "platform/XmlReading.h"
#include "processor/MemoryBlockText.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"

#include <cmath>

juce::PropertiesFile::Options StandalonePluginHolder::settingsOptions()
{
    // The file is opened at an explicit path, so the naming options do not
    // decide where it lies.
    juce::PropertiesFile::Options options;
    options.applicationName = "Kaleon";
    options.filenameSuffix = "settings";
    options.folderName = "Velmorane/Kaleon";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

StandalonePluginHolder::StandalonePluginHolder (DeviceTypeSetup deviceTypeSetup)
{
    quietenJackConnectionMessages();

    if (deviceTypeSetup)
        deviceTypeSetup (deviceManager);

    settingsFile = FileNames::child (KaleonFolders::settingsFolder(), "Kaleon.settings");
    sessionsFolder = KaleonFolders::sessionsFolder();

    const bool fileExisted = settingsFile.existsAsFile();
    settingsFile.getParentDirectory().createDirectory();
    settings = SettingsStore::open (settingsFile, settingsOptions());

    // A stored tempo that no play head could take means the file was not
    // written by a clean run: the device choice in it is not trusted either.
    if (! fileExisted || ! settingsFile.existsAsFile() || ! usableTempo (settings->getValue ("tempo")).has_value())
        applyFirstRunDefaults();

    createProcessor();

    deviceManager.addAudioCallback (&player);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    std::unique_ptr<juce::XmlElement> storedDevice;

    if (settings->isValidFile())
        storedDevice = XmlReading::parseValue (settings->getValue ("audioSetup"));
    else
        settings->save();

    deviceManager.initialise (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels(),
                              storedDevice.get(), true, {}, nullptr);

    if (auto tempo = usableTempo (settings->getValue ("tempo")))
        processor->customPlayHead->setBPM (*tempo);

    player.setProcessor (processor.get());
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    if (settings != nullptr && processor != nullptr)
    {
        // Nobody is left to tell at a quit: a state too large to keep is
        // left out, as it is of a host's state, so what is stored is a chunk
        // the reader takes and the file stays within its bound.
        juce::MemoryBlock state;
        processor->getStateToKeep (state);
        settings->setValue ("filterState", MemoryBlockText::encode (state));
        settings->setValue ("tempo", tempoToStore());
        settings->saveIfNeeded();
    }

    destroyProcessor();

    if (settings != nullptr)
    {
        auto deviceState = deviceManager.createStateXml();
        settings->setValue ("audioSetup", deviceState.get());
    }

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&player);
    deviceManager.closeAudioDevice();

    // The last owner of the shared settings object writes what changed since
    // the save above (the device state) as it lets go.
    settings.reset();
}

void StandalonePluginHolder::applyFirstRunDefaults()
{
    deviceManager.initialiseWithDefaultDevices (2, 2);

    auto deviceState = deviceManager.createStateXml();
    settings->setValue ("audioSetup", deviceState.get());
    settings->setValue ("tempo", 120.0);
    settings->setValue ("pluginsType", "VST");
    settings->saveIfNeeded();
}

void StandalonePluginHolder::createProcessor()
{
    destroyProcessor();

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor->setPlayConfigDetails (2, 2, 44100.0, 512);
}

void StandalonePluginHolder::destroyProcessor()
{
    player.setProcessor (nullptr);
    processor.reset();
}

juce::File StandalonePluginHolder::getLastFile() const
{
    if (settings != nullptr)
    {
        const auto path = settings->getValue ("lastStateFile");

        // Only a full path: JUCE would find one starting with "~" by
        // reading HOME, unchecked.
        if (FileNames::isFullPath (path))
            return juce::File (path);
    }

    return sessionsFolder;
}

void StandalonePluginHolder::setLastFile (const juce::File& chosen)
{
    if (settings != nullptr)
        settings->setValue ("lastStateFile", chosen.getFullPathName());
}

std::optional<float> StandalonePluginHolder::tempoNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE")
        || ! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;

    // The parse must use the whole text: "12abc" or "1.2.3" is no number.
    auto p = trimmed.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (p);

    if (! p.isEmpty())
        return std::nullopt;

    const auto tempo = (float) value;

    if (! std::isfinite (tempo))
        return std::nullopt;

    return tempo;
}

std::optional<float> StandalonePluginHolder::usableTempo (const juce::String& text)
{
    const auto tempo = tempoNumber (text);

    if (! tempo.has_value() || *tempo < minTempo || *tempo > maxTempo)
        return std::nullopt;

    return tempo;
}

int StandalonePluginHolder::tempoToStore() const
{
    if (processor == nullptr)
        return 120;

    return (int) (float) processor->customPlayHead->bpm.load();
}
