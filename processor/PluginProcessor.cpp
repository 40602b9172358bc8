#include "processor/PluginProcessor.h"

#include "layers/CustomPlayHead.h"
#include "layers/VirtualInstrument.h"
#include "params/KaleonHostedParameter.h"
#include "params/SharedGlobals.h"
#include "platform/KaleonFolders.h"
#include "processor/PluginEditor.h"
#include "processor/SettingsStore.h"

juce::AudioProcessor::BusesProperties PluginProcessor::makeBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), false);
}

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (makeBuses())
{
    // Every parameter, gain and flag starts at 0 (the arrays are value-initialised);
    // the defaults below then give the sound its starting values.
    mixGains[FADE_GAIN] = 1.0f;
    pendingHostedStates.allocate (1, true);

    for (auto& target : multiControlTarget)
        target = NO_TARGET;

    customPlayHead = std::make_unique<CustomPlayHead>();

    {
        const juce::ScopedLock sl (layers.getLock());

        for (int L = 0; L < NUM_LAYERS; ++L)
            layers.add (new VirtualInstrument (*this));
    }

    bankName = "99 Default Preset";
    presetName = "Default Preset";

    auto product = KaleonFolders::productFolder();
    bankFolder = product.getChildFile ("Bank Folder");
    userGuideFile = product.getChildFile ("Manual").getChildFile ("QZ_Kaleon_UserGuide.pdf");
    zmrFolder = product.getChildFile ("ZMR");
    layoutsFolder = product.getChildFile ("Layouts");

    settingsOptions.applicationName = "KaleonPreferences";
    settingsOptions.folderName = "Velmorane";
    settingsOptions.osxLibrarySubFolder = "Preferences";
    settingsOptions.filenameSuffix = {};
    settingsOptions.commonToAllUsers = false;
    settingsOptions.ignoreCaseOfKeyNames = false;
    settingsOptions.doNotSave = false;
    settingsOptions.millisecondsBeforeSaving = 3000;
    settingsOptions.storageFormat = juce::PropertiesFile::storeAsXML;
    settingsOptions.processLock = nullptr;

    auto settingsFolder = KaleonFolders::settingsFolder();
    installedPluginsFile = settingsFolder.getChildFile ("installedPlugins.xml");
    settingsFile = settingsFolder.getChildFile ("Kaleon.settings");
    vstFolder = KaleonFolders::makerVstFolder();

    // The default bank and its preset, unless they are there already.
    if (! bankFolder.isDirectory())
        bankFolder.createDirectory();

    if (bankFolder.isDirectory())
    {
        starFile = bankFolder.getChildFile ("Star.txt");
        auto defaultBank = bankFolder.getChildFile (bankName);

        if (! defaultBank.isDirectory())
            defaultBank.createDirectory();

        if (! defaultBank.getChildFile (presetName + ".prm").existsAsFile())
        {
            setDefaultVariables();
            SaveMasterPreset (presetName, true);
        }
    }

    // The settings: shared with any other owner of the same file in this process.
    auto settingsExisted = settingsFile.existsAsFile();
    settingsFolder.createDirectory();
    settings = SettingsStore::open (settingsFile, settingsOptions);

    if (! settingsExisted)
    {
        settings->setValue ("scale", 0.5);
        settings->setValue ("pluginsType", "VST");
        settings->saveIfNeeded();
    }

    auto scale = (float) settings->getDoubleValue ("scale");
    if (scale == 0.0f)
        scale = 0.5f;
    setScale (scale);

    for (auto& flag : parameterChanged)
        flag = 0;

    readKnownPluginList();

    setDefaultVariables();
    bankName = "99 Default Preset";
    presetName = "Default Preset";
    clipboardPresetName = {};

    loadBankTable();
    scanBankPresetTag();

    searchResultCount = 0;
    targetBankIndex = -1;
    searchText = {};
    searchResults.clear();

    presetEdited = false;

    getStateInformation (originalState);
    editedState.reset();

    currentView = 0.3f;
    currentZmrName = {};
    presetLoading = false;

    for (int i = 0; i < NUM_HOST_PARAMETERS; ++i)
        addParameter (new KaleonHostedParameter (*this, i));

    startTimer (50);
}

PluginProcessor::~PluginProcessor()
{
    // Nothing may run on a half-destroyed processor: the timer goes first.
    stopTimer();

    if (settings != nullptr)
        settings->saveIfNeeded();

    // The layers hand the play head to their instruments, so they go before it.
    {
        const juce::ScopedLock sl (layers.getLock());
        while (layers.size() > 0)
            layers.removeLast();
    }

    customPlayHead.reset();
}

//==============================================================================
void PluginProcessor::readKnownPluginList()
{
    if (installedPluginsFile.getFullPathName().isEmpty()
        || ! installedPluginsFile.existsAsFile()
        || installedPluginsFile.getSize() < 10)
    {
        rescanPlugins (false);
        return;
    }

    knownPlugins.clear();
    knownPlugins.clearBlacklistedFiles();

    if (auto xml = juce::parseXML (installedPluginsFile))
    {
        knownPlugins.recreateFromXml (*xml);
        knownPlugins.sort (juce::KnownPluginList::sortAlphabetically, true);
    }
}

//==============================================================================
void PluginProcessor::setScale (float scale)
{
    setParameter (PARAM_SCALE, scale);

    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) scale);
        settings->saveIfNeeded();
    }
}

//==============================================================================
const juce::String PluginProcessor::getName() const   { return "Kaleon"; }
double PluginProcessor::getTailLengthSeconds() const  { return 0.0; }
bool PluginProcessor::acceptsMidi() const             { return true; }
bool PluginProcessor::producesMidi() const            { return false; }
bool PluginProcessor::hasEditor() const               { return true; }
int PluginProcessor::getNumPrograms()                 { return 1; }
int PluginProcessor::getCurrentProgram()              { return 0; }
void PluginProcessor::setCurrentProgram (int)         {}
const juce::String PluginProcessor::getProgramName (int) { return presetName; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}
void PluginProcessor::releaseResources()              {}
bool PluginProcessor::isInputChannelStereoPair (int) const  { return true; }
bool PluginProcessor::isOutputChannelStereoPair (int) const { return true; }
bool PluginProcessor::silenceInProducesSilenceOut() const   { return false; }

const juce::String PluginProcessor::getInputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
const juce::String PluginProcessor::getOutputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

void PluginProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    if (customPlayHead != nullptr)
        customPlayHead->hostPlayHead = newPlayHead;
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setPlayConfigDetails (2, 2, sampleRate, samplesPerBlock);
    deviceSetup.sampleRate = sampleRate;
    deviceSetup.bufferSize = samplesPerBlock;
    currentSampleRate = sampleRate;
    currentBlockSize = samplesPerBlock;
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
}

void PluginProcessor::timerCallback()
{
}
