#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "layers/CustomPlayHead.h"
#include "layers/VirtualInstrument.h"
#include "processor/KaleonHostedParameter.h"
#include "plugin/OutputBuses.h"
#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "params/SharedGlobals.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"
#include "platform/FileNames.h"
#include "platform/Dialogs.h"
#include "platform/KaleonFolders.h"
#include "platform/StartNotices.h"
#include "platform/WholeFile.h"
#include "platform/XmlReading.h"
#include "processor/SettingsStore.h"

#include <mutex>
#include <optional>
#include <set>

juce::AudioProcessor::BusesProperties PluginProcessor::makeBuses (bool multiOutput)
{
    if (! multiOutput)
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), false)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), false);

    // One stereo input and eight stereo outputs, all active from the start,
    // so that a new instance already has 2 input and 16 output channels.
    auto buses = BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true);

    for (auto* name : kKaleonOutputBusNames)
        buses = buses.withOutput (name, juce::AudioChannelSet::stereo(), true);

    return buses;
}

bool PluginProcessor::isMultiOutputBeingCreated()
{
    // The framework hands the wrapper type to the next processor through a
    // per-thread value that its base constructor reads; the buses have to be
    // chosen before that constructor runs, so a throw-away processor reads
    // the value the same way.
    const juce::AudioProcessorGraph::AudioGraphIOProcessor probe (
        juce::AudioProcessorGraph::AudioGraphIOProcessor::audioOutputNode);
    return probe.wrapperType == juce::AudioProcessor::wrapperType_VST3;
}

// Which deliverable this processor is: the application and the plug-in share
// one compiled engine, so the switch is the wrapper that creates the
// processor. The VST3 wrapper (the multi-output plug-in) sets its type before
// it constructs the processor; the standalone application and the tests that
// build a plain processor leave another type. Everything that the plug-in does
// differently reads multiOutputBuild, which never changes afterwards.
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (makeBuses (isMultiOutputBeingCreated())),
      multiOutputBuild (wrapperType == juce::AudioProcessor::wrapperType_VST3)
{
    jassert (multiOutputBuild == (getBusCount (false) == kNumOutputBuses));

    // Every parameter, gain and flag starts at 0 (the arrays are value-initialised);
    // the defaults below then give the sound its starting values.
    mixGains[FADE_GAIN] = 1.0f;

    for (auto& target : multiControlTarget)
        target = NO_TARGET;

    for (auto& eq : equalizers)
        eq.prepare (44100.0f);

    fxUnits = std::make_unique<TFX_Unit[]> (NUM_FX_UNITS);

    customPlayHead = std::make_unique<CustomPlayHead>();

    {
        const juce::ScopedLock sl (layers.getLock());

        for (int L = 0; L < NUM_LAYERS; ++L)
            layers.add (new VirtualInstrument (*this, L));
    }

    bankName = "99 Default Preset";
    presetName = "Default Preset";

    // A folder of the environment that could not be used is told once; the
    // folders below one that is left without a usable name stay invalid, and
    // nothing is read from or written to them.
    if (const auto notice = KaleonFolders::takeNotice(); notice.isNotEmpty())
        StartNotices::tell (notice);

    auto product = KaleonFolders::productFolder();
    bankFolder = FileNames::child (product, "Bank Folder");
    userGuideFile = FileNames::child (FileNames::child (product, "Manual"), "QZ_Kaleon_UserGuide.pdf");
    zmrFolder = FileNames::child (product, "ZMR");
    layoutsFolder = FileNames::child (product, "Layouts");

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
    installedPluginsFile = FileNames::child (settingsFolder, "installedPlugins.xml");
    settingsFile = FileNames::child (settingsFolder, "Kaleon.settings");
    vstFolder = KaleonFolders::makerVstFolder();

    removeLeftoverTemporaryFilesOnce();

    // The default bank and its preset, unless they are there already.
    if (! bankFolder.isDirectory())
        bankFolder.createDirectory();

    if (bankFolder.isDirectory())
    {
        starFile = bankFolder.getChildFile ("Star.txt");
        auto defaultBank = bankFolder.getChildFile (bankName.get());

        if (! defaultBank.isDirectory())
            defaultBank.createDirectory();

        if (! defaultBank.getChildFile (presetName + ".prm").existsAsFile())
        {
            setDefaultVariables();
            SaveMasterPreset (presetName, true);
        }
    }

    readSettings();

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

    for (int u = 0; u < NUM_FX_UNITS; ++u)
        fxUnits[u].init (44100.0f);

    juce::MemoryBlock initialState;
    getStateInformation (initialState);
    originalState = std::move (initialState);
    editedState.reset();

    currentView = pageValue (multiControlPage);
    currentZmrName = {};
    presetLoading = false;

    for (int i = 0; i < NUM_HOST_PARAMETERS; ++i)
        addParameter (new KaleonHostedParameter (*this, i));

    startTimer (50);
}

PluginProcessor::~PluginProcessor()
{
    // Nothing may run on a half-destroyed processor: the timer goes first.
    // A host may release the plug-in on a thread of its own while the timer
    // runs on the message thread, and stopping a timer does not wait for a
    // running tick: holding the message thread's lock does (see
    // setStateInformation for why this cannot deadlock).
    std::optional<juce::MessageManagerLock> messageThreadLock;

    if (! isOnMessageThread())
        messageThreadLock.emplace();

    stopTimer();

    // A scan on a thread of its own works on this processor.
    stopScanThreads();

    saveSettings();

    // The layers hand the play head to their instruments, so they go before it.
    {
        const juce::ScopedLock sl (layers.getLock());
        while (layers.size() > 0)
            layers.removeLast();
    }

    customPlayHead.reset();
}

//==============================================================================
void PluginProcessor::removeLeftoverTemporaryFilesOnce() const
{
    // Once per process for each set of folders: the instances of the plug-in
    // that a host makes after the first find nothing new, and a save still
    // running in one of them is left alone anyway.
    static std::mutex mutex;
    static std::set<juce::String> swept;

    const auto settingsFolder = installedPluginsFile.getParentDirectory();
    const auto sessionsFolder = KaleonFolders::sessionsFolder();

    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (! swept.insert (bankFolder.getFullPathName() + "\n" + settingsFolder.getFullPathName()
                            + "\n" + sessionsFolder.getFullPathName()).second)
            return;
    }

    removeLeftoverTemporaryFiles (bankFolder, true);
    removeLeftoverTemporaryFiles (settingsFolder);
    removeLeftoverTemporaryFiles (zmrFolder);
    removeLeftoverTemporaryFiles (layoutsFolder);
    removeLeftoverTemporaryFiles (sessionsFolder);

    // Earlier versions saved the settings through JUCE's properties object,
    // with a temporary file of JUCE's naming.
    removeLeftoverJuceTemporaryFiles (settingsFile);
}

void PluginProcessor::readSettings()
{
    // The settings: shared with any other owner of the same file in this
    // process. Our own object is let go first, so that the file is read afresh
    // unless another owner holds it open.
    settingsFile.getParentDirectory().createDirectory();
    settings.reset();
    settings = SettingsStore::open (settingsFile, settingsOptions);

    // A damaged file set aside leaves none behind (and one left in its place
    // is not read): the defaults apply as for a missing file.
    const auto settingsExisted = settings->getFile().existsAsFile();

    // A damaged file set aside is told once, without waiting: the plug-in
    // starts inside a host's call, and the application inside its window's
    // construction, which holds the notice until the window is on screen.
    if (const auto notice = SettingsStore::takeDamageNotice (settingsFile); notice.isNotEmpty())
        StartNotices::tell (notice);

    // A new file's defaults are written by setScale below, together with the
    // scale, so that a file that cannot be written is reported once.
    if (! settingsExisted)
    {
        settings->setValue ("scale", 0.5);
        settings->setValue ("pluginsType", "VST");
    }

    // A scale of 0 (or one no editor could use, from a damaged file) starts at 100 %.
    auto scale = (float) settings->getDoubleValue ("scale");
    if (! std::isfinite (scale) || scale <= 0.0f)
        scale = 0.5f;
    scale = juce::jlimit (0.5f, 1.0f, scale);
    setScale (scale);
}

void PluginProcessor::readKnownPluginList()
{
    keepPluginListFile = false;

    // Read once: what is looked at is what is parsed. A pipe or device in the
    // list's place is never opened, and the scan's new list replaces it, as
    // it does a list too short to be one. A file that cannot be read is no
    // list of ours to scan over, whatever its size: it is kept, below.
    const auto whole = installedPluginsFile.getFullPathName().isEmpty() ? WholeFile::Result()
                                                                        : WholeFile::read (installedPluginsFile);

    if (whole.outcome == WholeFile::Outcome::missing || whole.outcome == WholeFile::Outcome::notRegular
        || (whole.outcome == WholeFile::Outcome::read && whole.bytes.getSize() < 10))
    {
        rescanPlugins (false);
        return;
    }

    knownPlugins.clear();
    knownPlugins.clearBlacklistedFiles();

    // Through the guarded reader: the file may have been damaged or edited.
    bool nestingRefused = false;
    const auto xml = whole.outcome == WholeFile::Outcome::read ? XmlReading::parse (whole.bytes, &nestingRefused) : nullptr;

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase ("KNOWNPLUGINS"))
    {
        knownPlugins.recreateFromXml (*xml);
        knownPlugins.sort (juce::KnownPluginList::sortAlphabetically, true);
        return;
    }

    // No list of ours: set aside, like a damaged settings file, so that the
    // user keeps it and no scan writes over it. One nested past anything a
    // scan writes and past what the reader can take (or in a way it cannot be
    // followed) is made anew as if missing; one the reader gets nothing from
    // (cut short, not text, not a list) leaves the list empty until the user
    // rescans. One that cannot be moved is kept as it is: the scans then keep
    // their list in memory only.
    const auto setAside = setAsideAsDamaged (installedPluginsFile);
    keepPluginListFile = setAside.outcome == SetAsideFile::Outcome::leftInPlace;

    if (nestingRefused)
        rescanPlugins (false);

    const auto instead = nestingRefused ? "A new list was made by a scan of the instruments"
                                        : "Kaleon starts with no instruments known; Re-scan Plug-Ins makes a new list";

    if (const auto notice = damagedFileNotice ("The plugin list file", installedPluginsFile, setAside, instead);
        notice.isNotEmpty())
        StartNotices::tell (notice);
}

//==============================================================================
void PluginProcessor::setScale (float scale)
{
    setParameter (PARAM_SCALE, scale);

    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) scale);
        saveSettings();
    }
}

void PluginProcessor::saveSettings()
{
    // Saved as one step (beside the file, then renamed over it), so a failure
    // leaves the old file whole; the user hears of it as of a failed preset save.
    // Settings kept in memory only (a damaged file that could not be set aside
    // is in the way) are not saved, and the user was told so at the start.
    if (settings != nullptr && settings->getFile() != juce::File() && ! settings->saveIfNeeded())
        tellUser ("Could not save settings file: " + settings->getFile().getFullPathName());
}

bool PluginProcessor::isOnPluginsOwnMessageThread()
{
    // The application's message thread is its main thread and a host's is
    // its own UI thread; neither is a juce::Thread. Only the thread JUCE's
    // wrapper starts for the plug-in, until an editor attaches to the host's
    // run loop, is both.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread()
        && juce::Thread::getCurrentThread() != nullptr;
}

void PluginProcessor::tellHostOfValue (int index)
{
    if (index < 0 || index >= getParameters().size())
        return;

    // JUCE's VST3 wrapper passes a change it hears of on its message thread
    // straight to the host's edit controller, which a host calls from its own
    // UI thread only. When that message thread is the plug-in's own, the
    // change goes to the audio thread instead: the wrapper queues a change it
    // hears of there and hands it to the host with the block's results.
    if (! isOnPluginsOwnMessageThread())
    {
        getParameters()[index]->sendValueChangedMessageToListeners (getParameter (index));
        return;
    }

    hostValueChangeWaiting[(size_t) index] = true;
    hostValueChangesWaiting = true;
}

void PluginProcessor::passOnWaitingHostValueChanges()
{
    // A few hundred a block at most, so that a whole chunk's worth does not
    // weigh on one block; the rest wait for the next.
    constexpr int maxPerBlock = 256;
    const auto& parameters = getParameters();
    int passedOn = 0;

    for (int i = 0; i < parameters.size() && i < NUM_HOST_PARAMETERS; ++i)
    {
        if (! hostValueChangeWaiting[(size_t) i].load (std::memory_order_relaxed))
            continue;

        if (passedOn == maxPerBlock)
        {
            hostValueChangesWaiting = true;
            return;
        }

        hostValueChangeWaiting[(size_t) i] = false;
        parameters[i]->sendValueChangedMessageToListeners (getParameter (i));
        ++passedOn;
    }
}

void PluginProcessor::tellUser (const juce::String& text)
{
    if (multiOutputBuild)
        MessageStringWithoutWaiting (text);
    else
        MessageString (text);
}

//==============================================================================
const juce::String PluginProcessor::getName() const   { return multiOutputBuild ? "KaleonMulti" : "Kaleon"; }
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

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // The application takes whatever its holder configures.
    if (! multiOutputBuild)
        return true;

    // A first input that is there at all must be a stereo pair; the plug-in
    // runs without one, too. Further inputs are not looked at.
    if (! layout.inputBuses.isEmpty())
    {
        const auto& input = layout.inputBuses.getReference (0);
        if (! input.isDisabled() && input != juce::AudioChannelSet::stereo())
            return false;
    }

    if (layout.outputBuses.isEmpty() || layout.outputBuses.size() > kNumOutputBuses)
        return false;

    // Every output bus is a stereo pair: a disabled bus would move the
    // channels of the buses after it and break the routing.
    for (const auto& output : layout.outputBuses)
        if (output != juce::AudioChannelSet::stereo())
            return false;

    return true;
}

const juce::String PluginProcessor::getInputChannelName (int channelIndex) const  { return juce::String (channelIndex + 1); }
const juce::String PluginProcessor::getOutputChannelName (int channelIndex) const { return juce::String (channelIndex + 1); }

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}

void PluginProcessor::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // The instruments are handed the CustomPlayHead when they are loaded and
    // keep it, so a play head given here (by a host, or by the standalone
    // player around each block) never reaches them directly: it only becomes
    // the source the record copies its position from (followHost).
    if (customPlayHead != nullptr)
        customPlayHead->hostPlayHead = newPlayHead;
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The plug-in's layout is the host's business: asking it down to 2 in and
    // 2 out would only be refused (every output bus stays a stereo pair), so
    // it takes the rate and block size alone.
    if (multiOutputBuild)
        setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
    else
        setPlayConfigDetails (2, 2, sampleRate, samplesPerBlock);

    // The record starts as its own source: the standalone application has no
    // play head of its own to follow, so the instruments hear Kaleon's own
    // tempo (set from the editor and the application's tempo controls). The
    // plug-in keeps following the play head its host handed over.
    if (! multiOutputBuild)
        setPlayHead (customPlayHead.get());

    deviceSetup.sampleRate = sampleRate;
    deviceSetup.bufferSize = samplesPerBlock;
    currentSampleRate = sampleRate;
    currentBlockSize = samplesPerBlock;

    for (int L = 0; L < NUM_LAYERS; ++L)
        if (auto* layer = getLayer (L))
            if (layer->hostedPlugin != nullptr)
                layer->hostedPlugin->prepareToPlay (sampleRate, samplesPerBlock);

    for (auto& eq : equalizers)
        eq.prepare ((float) sampleRate);

    for (int u = 0; u < NUM_FX_UNITS; ++u)
        fxUnits[u].init ((float) sampleRate);

    prepareScratch (multiOutputBuild ? 2 : juce::jmax (2, getTotalNumOutputChannels()), samplesPerBlock);
}

void PluginProcessor::prepareScratch (int numChannels, int numSamples)
{
    numSamples = juce::jmax (1, numSamples);
    scratchSamples = numSamples;

    // Layer 0's buffer has four channels (room for a four-output instrument);
    // only the first numChannels of any layer buffer reach the mix.
    for (size_t L = 0; L < layerBuffers.size(); ++L)
        layerBuffers[L].setSize (layerBufferChannels ((int) L, numChannels), numSamples, false, true, true);

    for (auto& b : sendBuffers)
        b.setSize (numChannels, numSamples, false, true, true);

    // Room for a busy block's MIDI in the shared copy and in every layer's own.
    const int midiBytes = 65536;
    midiCopy.ensureSize ((size_t) midiBytes);
    sliceMidi.ensureSize ((size_t) midiBytes);

    for (int L = 0; L < NUM_LAYERS; ++L)
        if (auto* layer = getLayer (L))
            layer->reserveMidi (midiBytes);
}

int PluginProcessor::layerBufferChannels (int layer, int numChannels) noexcept
{
    return layer == 0 ? juce::jmax (4, numChannels) : numChannels;
}

float PluginProcessor::softClip (float input) noexcept
{
    const double x = input;
    const double a = std::abs (x);
    const double numerator = x * (2.45550750702956 + 2.45550750702956 * a
                                  + (0.893229853513558 + 0.821226666969744 * a) * x * x);
    const double denominator = 2.44506634652299
                             + (2.44506634652299 + x * x) * std::abs (x + 0.814642734961073 * x * a);
    return (float) (numerator / denominator);
}

bool PluginProcessor::runFadeSteps (juce::AudioBuffer<float>& buffer)
{
    if (fadeOutActive)
    {
        auto gain = (float) ((double) mixGains[FADE_GAIN] - 0.01);

        if (gain < 0.0f)
        {
            mixGains[FADE_GAIN] = 0.0f;
            // A hosted editor window that had to be closed needs time to go;
            // a plug-in's host takes longer over it than the application.
            // The countdown is armed before the fade-out is cleared, so that
            // another thread never sees the load neither fading nor waiting.
            fadeOutCountdown = pluginWindowWasOpen.exchange (false) ? (multiOutputBuild ? 50 : 10) : 1;
            fadeOutActive = false;
            buffer.clear();
            return false;
        }

        mixGains[FADE_GAIN] = gain;
    }

    if (fadeInActive)
    {
        auto gain = (float) ((double) mixGains[FADE_GAIN] + 0.01);

        if (gain > 1.0f)
        {
            gain = 1.0f;
            fadeInActive = false;
            loadInProgress = false;
        }

        mixGains[FADE_GAIN] = gain;
    }

    return true;
}

void PluginProcessor::handleIncomingMidi (juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;

        const auto* data = metadata.data;
        const int type = data[0] & 0xF0;

        if (type == 0x80 || type == 0x90)
        {
            midiMonitorVelocity = data[2];
            midiMonitorNote = data[1];
            midiMonitorChannel = (data[0] & 0x0F) + 1;
        }
        else if (type == 0xB0)
        {
            const int c = juce::jmin ((int) data[1], 127);
            midiMonitorCC = c;
            midiMonitorCCValue = data[2];

            if (auto target = midiLearnTarget.exchange (0))
                setParameter (PARAM_ZMR_MAP + c, ParameterEncoding::encodeIndex (target));

            const int t = ParameterEncoding::decodeIndex (getParameter (PARAM_ZMR_MAP + c));

            if (t >= 1 && t <= NUM_HOST_PARAMETERS - 1)
            {
                const auto v = (float) ((double) data[2] / 127.0);

                if (t < getParameters().size())
                    getParameters().getUnchecked (t)->setValueNotifyingHost (v);
                else
                    setParameter (t, v);

                markEditedBy (t);
            }
        }
    }
}

namespace
{
    thread_local bool runningBlock = false;

    // Nests: a block that is run in slices runs the road once per slice.
    struct AudioThreadScope
    {
        AudioThreadScope()  { runningBlock = true; }
        ~AudioThreadScope() { runningBlock = wasRunning; }

        const bool wasRunning = runningBlock;
    };

    // Adds the first two channels of source into the channel pair of one
    // output bus of the block buffer. A bus the layout lacks, or one that is
    // disabled, sends the signal to the main pair; a pair that does not fit
    // the buffer is left alone.
    void addStereoToOutputBus (const PluginProcessor& processor, juce::AudioBuffer<float>& buffer,
                               const juce::AudioBuffer<float>& source, int busNumber, int numSamples)
    {
        if (source.getNumChannels() < 2 || numSamples <= 0)
            return;

        const int numBuses = processor.getBusCount (false);
        int bus = (busNumber >= 0 && busNumber < numBuses) ? busNumber : 0;

        if (bus != 0 && processor.getChannelCountOfBus (false, bus) == 0)
            bus = 0;

        int offset = 0;
        for (int b = 0; b < bus; ++b)
            offset += processor.getChannelCountOfBus (false, b);

        if (offset + 1 >= buffer.getNumChannels())
            return;

        buffer.addFrom (offset, 0, source, 0, 0, numSamples);
        buffer.addFrom (offset + 1, 0, source, 1, 0, numSamples);
    }
}

bool PluginProcessor::isAudioThread() noexcept
{
    return runningBlock;
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The whole block runs with denormal numbers off (flush-to-zero and
    // denormals-are-zero), the hosted instruments included, as most hosts run
    // their plug-ins. On silence the effects' filter states sit at the small
    // offsets that guard them, and products of those (the cubes of the
    // saturating filters) fall below the normal range, where each operation
    // costs many times an ordinary one. What is flushed lies far below half a
    // unit in the last place of the sums it joins, so the sound is the same.
    // The caller's mode comes back when the block ends; a block run in
    // slices nests the same scope harmlessly.
    const juce::ScopedNoDenormals noDenormals;
    const AudioThreadScope audioThread;
    blocksBegun.fetch_add (1, std::memory_order_relaxed);

    // The plug-in's work buffers never grow on the audio thread: a block
    // longer than the host announced is run in slices of the prepared size.
    if (multiOutputBuild && scratchSamples > 0 && buffer.getNumSamples() > scratchSamples)
    {
        processInSlices (buffer, midi);
        return;
    }

    const auto t0 = juce::Time::getMillisecondCounterHiRes();

    if (hostValueChangesWaiting.exchange (false))
        passOnWaitingHostValueChanges();

    if (resetEffectsRequest.exchange (false))
        resetEffects();

    if (! runFadeSteps (buffer))
        return;

    buffer.clear();

    const int numSamples = buffer.getNumSamples();
    const int N = buffer.getNumChannels();
    lastBlockSize = numSamples;

    // In the application the source is pointed back at the record itself
    // every block, so the record keeps its own tempo and position: a play
    // head handed to setPlayHead before this block is replaced here before
    // it is read. The plug-in follows the play head its host handed over.
    if (! multiOutputBuild)
        setPlayHead (customPlayHead.get());
    customPlayHead->followHost();

    // The plug-in's layers and sends are stereo whatever the bus count: each
    // one is added into a single output pair.
    const int workChannels = multiOutputBuild ? 2 : N;

    collectBlockMidi (midi);
    fitScratch (workChannels, numSamples);

    renderLayers();
    addPreFaderSends (workChannels, numSamples);
    runLayerEqs (workChannels, numSamples);
    mixLayers (buffer, numSamples);
    runEffectUnits (buffer, numSamples);
    runMasterStage (buffer, numSamples);
    updatePeakMeters (buffer, numSamples);

    midi.clear();

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - t0;
    processTimeMs = processTimeMs + 0.05 * (elapsed - processTimeMs);
}

void PluginProcessor::processInSlices (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    for (int start = 0; start < numSamples; start += scratchSamples)
    {
        const int length = juce::jmin (scratchSamples, numSamples - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        sliceMidi.clear();
        sliceMidi.addEvents (midi, start, length, -start);
        processBlock (slice, sliceMidi);
    }

    midi.clear();
}

void PluginProcessor::resetEffects()
{
    for (auto& eq : equalizers)
        eq.prepare ((float) currentSampleRate);

    for (int u = 0; u < NUM_FX_UNITS; ++u)
        fxUnits[u].init ((float) currentSampleRate);
}

void PluginProcessor::collectBlockMidi (const juce::MidiBuffer& hostMidi)
{
    // The layers' copy of the block's MIDI, with the audition note added to it
    // (the host's buffer may not have room for another event).
    midiCopy.clear();
    midiCopy.addEvents (hostMidi, 0, -1, 0);

    if (previewNoteOn.exchange (false))
    {
        const juce::uint8 on[] = { 0x90, 60, 127 };
        midiCopy.addEvent (on, 3, 0);
    }

    if (previewNoteOff.exchange (false))
    {
        const juce::uint8 off[] = { 0x80, 60, 0 };
        midiCopy.addEvent (off, 3, 0);
    }

    handleIncomingMidi (midiCopy);
}

void PluginProcessor::fitScratch (int numChannels, int numSamples)
{
    // Sized in prepareToPlay; a host that sends a longer block than it
    // announced makes these grow once.
    for (size_t L = 0; L < layerBuffers.size(); ++L)
        layerBuffers[L].setSize (layerBufferChannels ((int) L, numChannels), numSamples, false, false, true);
    for (auto& b : sendBuffers)
        b.setSize (numChannels, numSamples, false, false, true);
}

void PluginProcessor::renderLayers()
{
    float soloSum = 0.0f;
    for (int L = 0; L < NUM_LAYERS; ++L)
        soloSum += getParameter (layerBase (L) + LAYER_SOLO);

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        auto& layerBuffer = layerBuffers[(size_t) L];
        layerBuffer.clear();

        const auto B = layerBase (L);
        layerPlays[(size_t) L] = (soloSum == 0.0f || getParameter (B + LAYER_SOLO) != 0.0f)
                                 && getParameter (B + LAYER_ON) != 0.0f;

        if (! layerPlays[(size_t) L])
            continue;

        // The array never changes after construction, so reading it here needs
        // no lock; the layer keeps its instrument safe on its own. (The
        // array's element accessors, getUnchecked included, take the lock:
        // only its raw data is read without it.)
        if (L < layers.size())
            if (auto* layer = layers.data()[L])
                layer->processBlock (layerBuffer, midiCopy);
    }
}

void PluginProcessor::addPreFaderSends (int numChannels, int numSamples)
{
    for (auto& b : sendBuffers)
        b.clear();

    for (int L = 0; L < NUM_LAYERS; ++L)
        for (int k = 0; k < NUM_FX_UNITS; ++k)
            if (getParameter (layerBase (L) + LAYER_FX_SEND_PRE + k) != 0.0f)
                for (int ch = 0; ch < numChannels; ++ch)
                    sendBuffers[(size_t) k].addFrom (ch, 0, layerBuffers[(size_t) L], ch, 0, numSamples,
                                                     getParameter (layerBase (L) + LAYER_FX_SEND + k));
}

void PluginProcessor::runLayerEqs (int numChannels, int numSamples)
{
    // The layer EQs that run this block are filtered together.
    TParaEQ* layerEqs[NUM_LAYERS];
    float* layerEqLeft[NUM_LAYERS];
    float* layerEqRight[NUM_LAYERS];
    int numLayerEqs = 0;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        if (! layerPlays[(size_t) L] || ! eqEnabled[(size_t) L] || numChannels < 2)
            continue;

        auto& eq = equalizers[(size_t) L];
        eq.followSampleRate ((float) currentSampleRate);
        eq.enabled = true;

        for (int b = 0; b < NUM_EQ_BANDS; ++b)
            eq.setParameters (b, eqBandEnabled[(size_t) b][(size_t) L], eqBandGain[(size_t) b][(size_t) L],
                              eqBandFreq[(size_t) b][(size_t) L], eqBandQ[(size_t) b][(size_t) L]);

        eq.setPassFilters (eqLowPassEnabled[(size_t) L], eqLowPassFreq[(size_t) L],
                           eqHighPassEnabled[(size_t) L], eqHighPassFreq[(size_t) L]);

        layerEqs[numLayerEqs] = &eq;
        layerEqLeft[numLayerEqs] = layerBuffers[(size_t) L].getWritePointer (0);
        layerEqRight[numLayerEqs] = layerBuffers[(size_t) L].getWritePointer (1);
        ++numLayerEqs;
    }

    static_assert (NUM_LAYERS <= TParaEQ::maxGroup, "the layer EQs run as one group");
    TParaEQ::processGroup (layerEqs, layerEqLeft, layerEqRight, numLayerEqs, numSamples);
}

void PluginProcessor::mixLayers (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int N = buffer.getNumChannels();
    const int W = multiOutputBuild ? 2 : N;

    // Volume and pan, the sends that follow the fader, and the sum (in the
    // plug-in: into the output bus the layer's routing selects).
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        auto& layerBuffer = layerBuffers[(size_t) L];

        if (N >= 2)
        {
            layerBuffer.applyGain (0, 0, numSamples, mixGains[leftGainSlot (L)]);
            layerBuffer.applyGain (1, 0, numSamples, mixGains[rightGainSlot (L)]);
        }

        for (int k = 0; k < NUM_FX_UNITS; ++k)
            if (getParameter (layerBase (L) + LAYER_FX_SEND_PRE + k) == 0.0f)
                for (int ch = 0; ch < W; ++ch)
                    sendBuffers[(size_t) k].addFrom (ch, 0, layerBuffer, ch, 0, numSamples,
                                                     mixGains[sendGainSlot (k, L)]);

        if (multiOutputBuild)
            addStereoToOutputBus (*this, buffer, layerBuffer,
                                  OutputBuses::busOfValue (getParameter (layerBase (L) + LAYER_OUTPUT_BUS)), numSamples);
        else
            for (int ch = 0; ch < N; ++ch)
                buffer.addFrom (ch, 0, layerBuffer, ch, 0, numSamples);
    }
}

void PluginProcessor::runEffectUnits (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int N = buffer.getNumChannels();

    for (int u = 0; u < NUM_FX_UNITS; ++u)
    {
        if (getParameter (PARAM_FX_ON + u) == 0.0f || N < 2)
            continue;

        float effectParameters[10];
        for (int p = 0; p < 10; ++p)
            effectParameters[p] = getParameter (PARAM_FX_PARAMS + 4 * p + u);

        auto& unit = fxUnits[u];
        // The rhythmic gate can follow the song position of the play head.
        unit.hostPlaying = customPlayHead->isPlaying;
        unit.hostBeats = customPlayHead->ppqPosition;
        unit.setParameters (fxTypeOfValue (getParameter (PARAM_FX_TYPE + u)), effectParameters,
                            getParameter (PARAM_FX_VOLUME + u), getParameter (PARAM_FX_MIX + u),
                            getParameter (PARAM_FX_PAN + u), customPlayHead->bpm);

        auto& send = sendBuffers[(size_t) u];
        unit.processBlock (send.getWritePointer (0), send.getWritePointer (1), numSamples);

        // The plug-in hands each return to a bus of its own choosing, so it
        // reaches the main pair only when routed there.
        if (multiOutputBuild)
            addStereoToOutputBus (*this, buffer, send,
                                  OutputBuses::busOfValue (getParameter (PARAM_FX_OUTPUT_BUS + u)), numSamples);
        else
            for (int ch = 0; ch < N; ++ch)
                buffer.addFrom (ch, 0, send, ch, 0, numSamples);
    }
}

void PluginProcessor::runMasterStage (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int N = buffer.getNumChannels();

    // Master EQ, master and fade gain, soft clipper.
    if (getParameter (PARAM_MASTER_EQ) != 0.0f && N >= 2)
    {
        auto& eq = equalizers[MASTER_EQ];
        eq.followSampleRate ((float) currentSampleRate);
        eq.enabled = eqEnabled[MASTER_EQ];

        for (int b = 0; b < NUM_EQ_BANDS; ++b)
            eq.setParameters (b, eqBandEnabled[(size_t) b][MASTER_EQ], eqBandGain[(size_t) b][MASTER_EQ],
                              eqBandFreq[(size_t) b][MASTER_EQ], eqBandQ[(size_t) b][MASTER_EQ]);

        eq.setPassFilters (eqLowPassEnabled[MASTER_EQ], eqLowPassFreq[MASTER_EQ],
                           eqHighPassEnabled[MASTER_EQ], eqHighPassFreq[MASTER_EQ]);

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        eq.processBlock (left, right, numSamples);
    }

    buffer.applyGain (mixGains[MASTER_GAIN] * mixGains[FADE_GAIN]);

    if (getParameter (PARAM_SOFT_CLIP) != 0.0f)
        for (int ch = 0; ch < N; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                samples[i] = softClip (samples[i]);
        }
}

void PluginProcessor::updatePeakMeters (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels()); ++ch)
    {
        auto peak = buffer.getMagnitude (ch, 0, numSamples);
        if (peak > peakLevel[(size_t) ch])
            peakLevel[(size_t) ch] = peak;
    }
}
