#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/TFX_Unit.h"
#include "dsp/TParaEQ.h"
#include "params/ParameterIndex.h"
#include "params/RelaxedAtomic.h"
#include "processor/PresetChunkFile.h"
#include "processor/PresetTagCache.h"
#include "processor/SettingsProperties.h"
#include "processor/SharedChunk.h"
#include "processor/SharedName.h"
#include "processor/SoundOnItsWay.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class VirtualInstrument;
class CustomPlayHead;

// One entry of the preset table: a preset with its bank, tags and star.
struct presetBankTag
{
    juce::String presetName;
    juce::String bankName;
    int bankIndex = 0;
    std::array<bool, 66> tags {};
    bool starred = false;
};

// Kaleon's audio processor: the flat parameter array, the four layers, the play
// head, the folders and settings, the preset tables and the state of the
// deferred preset load. The editor holds a plain pointer to it and reads and
// writes its members by name.
//
// Threads: the parameter setter runs on whatever thread calls it (message
// thread, host threads, the audio thread's controller map). Everything that the
// audio thread shares with the others is atomic.
class PluginProcessor : public juce::AudioProcessor,
                        public juce::Timer
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    // The framework processor.
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    // The chunk as getStateInformation writes it, an instrument state larger
    // than any reader takes (ChunkLayout::maxStateBytes) left out, its layer
    // saved without a state. Returns what was left out, in words for the
    // user, or nothing when the chunk holds every state: a save that can
    // refuse (a preset, a session) refuses then and writes over nothing.
    juce::String getStateToKeep (juce::MemoryBlock& destData);
    void setStateInformation (const void* data, int sizeInBytes) override;
    // The plug-in's wrapper refused a host's state before it reached
    // setStateInformation (the wrapper's own data at its end claims more bytes
    // than the state holds): the user is told as of a chunk cut short.
    void hostStateRefused() override;
    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override;
    bool isOutputChannelStereoPair (int) const override;
    bool silenceInProducesSilenceOut() const override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void timerCallback() override;

    //==============================================================================
    // The parameter model. These keep the names of the framework's old indexed
    // parameter interface; the host reaches them through KaleonHostedParameter.
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    const juce::String getParameterText (int index) override;
    bool isMetaParameter (int index) const override;

    // Writes a parameter so that the host hears of it, marking the preset edited
    // for indices of 3 and above.
    void setParameterNotifyingHost (int index, float value);
    // The same, wrapped in a change gesture of its own unless one is open.
    void setParameterNotifyingHostWithGesture (int index, float value);
    // A drag's change gesture on a host parameter (1..1506; others do nothing):
    // opened unless one is open, closed when one is. True when the call
    // opened or closed it.
    bool beginEditGesture (int index);
    bool endEditGesture (int index);

    // "Set Value" of a knob or slider: asks for the value in the units the
    // parameter's text shows and writes it as a host-notified change. Indices
    // without an entry (0, 2..199, 999, 1507 on) do nothing.
    void setParameterNumericValue (int index);

    // Layer L fetched under the layer array's lock; null outside 0..3.
    VirtualInstrument* getLayer (int layer) const;
    int getLayerIndex (const VirtualInstrument* layer) const;

    void calculateGainPan (int layer);
    void setEQParameters (int layer);

    //==============================================================================
    // Defaults, names, presets.
    void setDefaultVariables();
    void setInstrumentDefaults (int layer);
    void putPresetNameIntoPars();
    // True when the file was written (false: refused, declined or failed, each
    // already told to the user).
    bool SaveMasterPreset (const juce::String& name, bool force);

    // The state chunk: applied at once, or later when an instrument's editor
    // window is open.
    void setStateInformationNow (const void* data, int sizeInBytes);

    // Preset loading: a request reads the preset file, unloads the
    // instruments and fades out; the timer then applies the file and fades
    // back in.
    void loadPreset (const juce::String& name);
    void loadPreset (int index);
    // The editor's load of a preset of the current bank. Unlike loadPreset it
    // takes the name even while a load runs (that load then brings this
    // preset, when it has not applied its file yet), starts a load only when
    // none runs, keeps the preset selection and unloads nothing itself: the
    // commands that want the instruments gone say so themselves, after the
    // request, so that a host saving meanwhile gets the preset on its way.
    void requestPresetLoad (const juce::String& name);
    bool loadBank (int index);
    void UnloadAllPlugins();
    // What a preset load says of the file of bank / preset when it cannot use
    // it as it was read; empty when it can. A paste says the same of a file
    // that it will not copy.
    static juce::String presetLoadRefusal (const PresetChunkFile& read, const juce::String& bank,
                                           const juce::String& preset);
    // Runs steps that replace the sound in place without a load (the layers
    // emptied, the values set one by one): a host that saves meanwhile on a
    // thread of its own gets the sound as it was before, whole.
    void replaceSoundInSteps (const std::function<void()>& steps);

    // Banks, presets, tags, stars and search.
    void loadBankTable();
    void loadPresetTable();
    void scanBankPresetTag();
    void doSearchCategoryPreset (juce::String unused);
    bool getIsPresetStarred (juce::String& bank, juce::String& preset);
    void toggleStarPresetName (juce::String& bank, juce::String& preset);

    // Carries the stars of a renamed preset (or, with both preset names empty,
    // of every preset of a renamed bank) to the new names, in "Star.txt" and
    // in the tag table. A missing star list stays missing.
    void renameStars (const juce::String& oldBank, const juce::String& oldPreset,
                      const juce::String& newBank, const juce::String& newPreset);

    // The MIDI-controller map as text lines (ZMR files).
    void getZMR (juce::Array<juce::String>* lines);
    void setZMR (juce::StringArray& lines, int count);

    // Sets the window scale (parameter 21 and the "scale" setting, saved at once).
    void setScale (float scale);

    // Start-up readers of the files in the settings folder, callable again:
    // "Kaleon.settings" (writing its defaults when the file is missing, then
    // applying the stored scale) and "installedPlugins.xml" (scanning when it
    // is missing or too short).
    void readSettings();
    void readKnownPluginList();

    // Rebuilds the known-plug-in list from the maker's VST folder and writes it
    // to "installedPlugins.xml". Refused (returns false) while a scan runs.
    bool rescanPlugins (bool fromEditor);

    //==============================================================================
    // Parameters.
    std::array<RelaxedAtomic<float>, NUM_PARAMETERS> parameterValues {};
    std::array<RelaxedAtomic<juce::uint8>, NUM_PARAMETERS> parameterChanged {};
    std::array<juce::uint8, NUM_PARAMETERS> gestureActive {};

    // Layers, hosting and play head.
    juce::OwnedArray<VirtualInstrument, juce::CriticalSection> layers;
    std::unique_ptr<CustomPlayHead> customPlayHead;
    juce::KnownPluginList knownPlugins;
    std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    std::atomic<bool> scanning { false };
    // Asks a running scan to stop before its next candidate. A stopped scan
    // keeps the list it started from, in memory and in "installedPlugins.xml".
    std::atomic<bool> scanStopRequest { false };

    // Takes over a scan thread whose owner goes away while it runs (the back
    // panel closing with the editor): the scan goes on to its end, and the
    // processor stops and waits for it before it goes itself. Threads that
    // have ended are deleted here. Message thread only.
    void keepScanThread (std::unique_ptr<juce::Thread> thread);
    std::vector<std::unique_ptr<juce::Thread>> scanThreads;
    juce::String scanStatus;
    std::array<RelaxedAtomic<bool>, NUM_LAYERS> thudraLayer {}, thudra2Layer {};

    // Files and settings.
    juce::File bankFolder, userGuideFile, zmrFolder, layoutsFolder, starFile;
    juce::File installedPluginsFile, settingsFile, vstFolder;
    // Set when a damaged "installedPlugins.xml" could not be set aside: the
    // scans of this run keep their list in memory and never write over it.
    std::atomic<bool> keepPluginListFile { false };
    juce::PropertiesFile::Options settingsOptions;
    std::shared_ptr<SettingsProperties> settings;

    // Banks, presets, tags and search.
    juce::StringArray bankNames;
    int bankCount = 0;
    int currentBankIndex = 0;
    juce::StringArray presetNames, presetNamesByDate, visiblePresetNames, starredPresetNames;
    int presetCount = 0;
    int currentPresetIndex = 0;
    juce::Array<int> selectedPresets;
    int rangeSelectStart = -1, rangeSelectEnd = -1; // the shift-press range of the multi-selection, -1: none
    juce::Array<presetBankTag> presetTagTable, searchResults;
    // The banks as the last scan found them and the index over the table:
    // a scan reads again only the preset files that changed, a star query is
    // one look-up.
    PresetTagCache presetTagCache;
    int searchResultCount = 0;
    std::array<juce::uint8, 66> searchTags {};
    juce::String searchText;
    int targetBankIndex = -1;
    bool showStarredOnly = false;
    bool orderByDate = false;

    // Current preset and the load protocol. A host may save (and so copy the
    // names) on a thread of its own while the message thread replaces them.
    SharedName presetName, bankName;
    juce::String clipboardPresetName, clipboardBankName;
    juce::MemoryBlock clipboardState, editedState;
    // The original of the Edited/Original switch: the preset as it was loaded
    // or saved. A preset load shares it with the states that wait in it.
    SharedChunk originalState;
    std::atomic<bool> presetEdited { false }, editStateChanged { false }, guiRebuildRequest { false };
    std::atomic<bool> presetLoading { false }, loadInProgress { false }, reloadRequest { false }, reloadingFromFile { false };
    std::atomic<bool> fadeOutActive { false }, fadeInActive { false };
    // Blocks the audio thread has begun; the timer compares it from tick to
    // tick to see whether audio runs at all (see carryFadesWithoutAudio).
    std::atomic<juce::uint32> blocksBegun { 0 };
    std::atomic<int> fadeOutCountdown { -1 }, deferredChunkCountdown { -1 }, loadEndCountdown { -1 }, hostedStateCountdown { -1 };
    // A chunk waiting for the timer (for an editor window to close). The
    // chunk and its countdown change together under deferredChunkLock, which
    // a host saving on a thread of its own takes to read them (the countdown
    // is atomic for those who only look). The audio thread never takes it.
    // Only a chunk the reader accepts waits here.
    juce::CriticalSection deferredChunkLock;
    juce::MemoryBlock deferredChunk;
    // True for a chunk whose host call could not reach the message thread in
    // time: the timer takes it as a whole (windows, unloading, then applying
    // or waiting), not only reads it.
    bool deferredChunkTakenWhole = false;
    // Counts the chunks handed over to wait; a chunk taken from the wait
    // knows by it whether a newer one has come since.
    juce::uint64 deferredChunkSerial = 0;
    // The chunk being applied right now (empty otherwise), whether taken at
    // once, from the wait or from a preset file: until it is in place, a host
    // that saves gets it back. It shows the bytes of whoever applies them,
    // put up and emptied by a ChunkShownWhileApplied of theirs.
    SoundOnItsWay applyingChunk;
    // The preset a load is on its way to, as it will be in place (read when
    // the load was asked for, under deferredChunkLock): until the reload has
    // applied it, a host that saves gets it rather than the emptied layers.
    // Empty unless the file is a whole chunk the reader accepts. It shows the
    // bytes the request read: requestedPresetFile's until the reload takes
    // them over, then the reload's own, until it applies them.
    SoundOnItsWay presetBeingLoaded;
    // Counts, under deferredChunkLock, the chunks and preset loads that began
    // to change the layers and values (each putting up applyingChunk or
    // presetBeingLoaded first): a save that read them meanwhile is taken again.
    juce::uint64 soundChangesBegun = 0;
    // Set when a host state comes while a preset load is on its way: the
    // state is newer, so the load's reload leaves the file alone.
    std::atomic<bool> presetReloadSuperseded { false };
    // A load request, before it unloads: reads presetBeingLoaded and drops a
    // chunk still waiting for an editor window, which is older.
    void noteLoadRequest();
    // The instruments' own states kept for them until they are handed over
    // (the application only), and the size of each layer's: a save writes
    // them meanwhile. They lie pendingHostedStatesSize bytes long from
    // pendingHostedStatesOffset on, in the chunk they came in when the
    // processor held it anyway (see chunkBeingApplied), else in a copy of
    // their own. They change under deferredChunkLock.
    SharedChunk pendingHostedStates;
    size_t pendingHostedStatesOffset = 0;
    size_t pendingHostedStatesSize = 0;
    std::array<juce::int32, NUM_LAYERS> hostedStateSizes {};
    // The layers whose part of those states belongs to an instrument that is
    // missing: the layer keeps it (VirtualInstrument::missingState) and it is
    // never handed to whatever instrument the layer gets meanwhile.
    std::array<bool, NUM_LAYERS> hostedStatesOfMissing {};
    std::atomic<bool> pluginWindowWasOpen { false };
    std::array<float, NUM_ZMR_ENTRIES> zmrBackup {};
    float currentView = 0.3f;

    // The multi-output plug-in: eight stereo output buses with the layers and
    // effect units routed to them, routing defaults and texts of its own, and
    // an editor with art of its own. Fixed for the processor's life by the
    // wrapper that creates it (see the constructor).
    const bool multiOutputBuild;
    // The ZMR file (the MIDI-controller map as text) last loaded or saved from
    // the back panel: its file name, "" when none, and where it lies, which a
    // save may have put outside the ZMR folder. Kept here rather than in the
    // panel, which goes with every editor a host closes, so that "Delete ZMR"
    // still finds the file when the editor has been opened again. Run-time
    // only: no state chunk holds them.
    juce::String currentZmrName;
    juce::File currentZmrFile;

    // The slots of mixGains: the gains the parameter setter works out (and the
    // preset-load fades step) and the block road applies.
    static constexpr int MASTER_GAIN   = 8;    // master volume, 0 while muted
    static constexpr int FADE_GAIN     = 9;    // the preset-load fades
    static constexpr int NUM_MIX_GAINS = 30;
    // Layer L's volume with its pan applied, one gain per side.
    static constexpr size_t leftGainSlot (int layer) noexcept  { return (size_t) layer; }
    static constexpr size_t rightGainSlot (int layer) noexcept { return (size_t) (NUM_LAYERS + layer); }
    // Layer L's send to effect unit k.
    static constexpr size_t sendGainSlot (int unit, int layer) noexcept { return (size_t) (10 + NUM_LAYERS * unit + layer); }
    // Layer L's volume alone, as its text shows it.
    static constexpr size_t layerGainSlot (int layer) noexcept { return (size_t) (26 + layer); }

    // Audio road and monitors.
    RelaxedAtomic<double> currentSampleRate { 44100.0 };
    int currentBlockSize = 512;
    std::array<TParaEQ, NUM_EQS> equalizers;
    std::unique_ptr<TFX_Unit[]> fxUnits;   // large: kept on the heap, made once
    std::array<RelaxedAtomic<float>, NUM_MIX_GAINS> mixGains {};
    std::array<RelaxedAtomic<bool>, NUM_EQS> eqEnabled {}, eqLowPassEnabled {}, eqHighPassEnabled {};
    std::array<std::array<RelaxedAtomic<bool>, NUM_EQS>, NUM_EQ_BANDS> eqBandEnabled {};
    std::array<std::array<RelaxedAtomic<float>, NUM_EQS>, NUM_EQ_BANDS> eqBandFreq {}, eqBandQ {}, eqBandGain {};
    std::array<RelaxedAtomic<float>, NUM_EQS> eqLowPassFreq {}, eqHighPassFreq {};
    RelaxedAtomic<double> processTimeMs { 0.0 };
    RelaxedAtomic<int> lastBlockSize { 0 };
    RelaxedAtomic<float> cpuLoadPercent { 0.0f };
    std::array<RelaxedAtomic<float>, 2> peakLevel {};
    std::atomic<bool> previewNoteOn { false }, previewNoteOff { false };
    std::atomic<int> midiLearnTarget { 0 };
    RelaxedAtomic<int> midiMonitorNote { 0 }, midiMonitorChannel { 0 }, midiMonitorVelocity { 0 },
                       midiMonitorCC { 0 }, midiMonitorCCValue { 0 };
    std::array<RelaxedAtomic<float>, NUM_MULTI_SLOTS> multiControlValue {};
    std::array<RelaxedAtomic<int>, NUM_MULTI_SLOTS> multiControlTarget {};
    juce::Array<int> tapTimes;

    // Reports a failure to the user. In the plug-in the box is shown without
    // waiting: a modal loop inside a host's call or inside the timer would
    // let the host, or the timer, call in again half way through.
    void tellUser (const juce::String& text);

    // Tells the host that parameter index has a new value. From the plug-in's
    // own message thread (see isOnPluginsOwnMessageThread) the news waits for
    // the audio thread's next block, the one thread besides the host's UI
    // thread that JUCE's wrapper may hand it to the host from.
    void tellHostOfValue (int index);

    // True on the thread that JUCE's plug-in wrapper runs as the message
    // thread until an editor attaches to the host's run loop.
    static bool isOnPluginsOwnMessageThread();

    // True on the thread that is running processBlock, while it runs it.
    static bool isAudioThread() noexcept;

    // Set by the preset reload on the message thread; the audio thread clears
    // the EQs' and effect units' state at the start of its next block.
    std::atomic<bool> resetEffectsRequest { false };

    // The soft clipper's curve: odd, close to tanh, tending to about +-1.008.
    static float softClip (float x) noexcept;

private:
    static BusesProperties makeBuses (bool multiOutput);
    // Whether the processor now being constructed is the multi-output plug-in.
    static bool isMultiOutputBeingCreated();
    // Stops the scans of the kept threads between candidates and waits for them.
    void stopScanThreads();
    // Removes the temporary files that saves cut short by a kill left in the
    // folders Kaleon writes (every bank folder, the settings folder, ZMR,
    // layouts, sessions); once per process for each set of those folders.
    void removeLeftoverTemporaryFilesOnce() const;
    // Writes unsaved settings at once; a failed write is reported.
    void saveSettings();
    bool runFadeSteps (juce::AudioBuffer<float>&);
    void handHostedStatesToInstruments();
    // Hands each layer that holds an instrument its part of the states (sizes
    // in hostedStateSizes) and then its stored program.
    void restoreHostedStates (const unsigned char* states, size_t statesSize);
    // Where each layer's part lies in states laid out by hostedStateSizes
    // (empty for a layer with none, for a missing instrument's, and for any
    // beyond statesSize).
    std::array<juce::Range<size_t>, NUM_LAYERS> hostedStateParts (size_t statesSize) const;
    // The same for states laid out by the given sizes, every layer's part.
    static std::array<juce::Range<size_t>, NUM_LAYERS> statePartsOf (const std::array<juce::int32, NUM_LAYERS>& sizes,
                                                                     size_t statesSize);
    // Ticks between applying a chunk or reloading a preset and the fade-in.
    int loadEndTicks() const noexcept;
    // setStateInformation on the message thread. serial is deferredChunkSerial
    // as the caller saw it: a chunk handed over since then is newer, and this
    // one gives way to it.
    void takeChunk (const void* data, int sizeInBytes, juce::uint64 serial);
    // Whether a preset load is on its way and has not read its file yet
    // (fading out, or waiting to reload).
    bool presetReloadPending() const noexcept;
    bool inTimerCallback = false;
    // A fade runs in the audio callback. With no device running (no sound
    // card, no JACK server, a host that stopped calling) nothing is heard and
    // the fade would never end, nor the load waiting for it: after a few
    // ticks of a fade without a block, the timer ends it itself.
    void carryFadesWithoutAudio();
    static constexpr int fadeTicksWithoutAudio = 8;
    juce::uint32 blocksSeenByTimer = 0;
    int fadeTicksWithoutBlock = 0;
    // Changes waiting for the audio thread to pass them on (tellHostOfValue).
    std::array<std::atomic<bool>, NUM_HOST_PARAMETERS> hostValueChangeWaiting {};
    std::atomic<bool> hostValueChangesWaiting { false };
    void passOnWaitingHostValueChanges();
    static bool isOnMessageThread();
    // getStateInformation's parts. The chunk a save gets while the layers
    // are on their way to another sound (under deferredChunkLock); false when
    // they hold the sound as it is.
    bool copySoundOnItsWay (juce::MemoryBlock& destData) const;
    // Each layer's part of the states kept to be handed over (empty where
    // none waits); under deferredChunkLock.
    std::array<juce::MemoryBlock, NUM_LAYERS> statesWaitingForInstruments() const;
    // The chunk of the layers and values as they stand, an instrument whose
    // state waits to be handed over saved with that state; changesSeen is
    // soundChangesBegun as the save began.
    // Returns what was left out, as getStateToKeep.
    juce::String writeCurrentState (juce::MemoryBlock& destData, const std::array<juce::MemoryBlock, NUM_LAYERS>& waitingStates,
                                    juce::uint64 changesSeen);
    // An instrument state larger than any reader takes is emptied, and its
    // layer and instrument named in leftOut.
    static void leaveOutStateTooLarge (int layerIndex, const juce::String& instrumentName, juce::MemoryBlock& state,
                                       juce::String& leftOut);
    void reloadPresetFromFile();
    // What the chunk reader says of a chunk that ends before its own header
    // says it does; a preset load says it of such a file.
    static constexpr const char* chunkTooShortMessage = "restoring chunk too short";
    // The file of bankName/presetName, read as a load reads it.
    PresetChunkFile readPresetFile() const;
    // The preset file as the load request read it, for the reload to apply:
    // each load reads its file once, and holds its bytes once. Changed on the
    // message thread under deferredChunkLock (presetBeingLoaded shows them).
    PresetChunkFile requestedPresetFile;
    // The controller map in use, which a preset load keeps in place of the file's.
    SoundOnItsWay::ControllerMap controllerMapInUse() const;
    void handleIncomingMidi (juce::MidiBuffer& midi);
    void prepareScratch (int numChannels, int numSamples);
    static int layerBufferChannels (int layer, int numChannels) noexcept;

    // The steps of processBlock, in the order it takes them.
    void processInSlices (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void resetEffects();
    void collectBlockMidi (const juce::MidiBuffer& hostMidi);
    void fitScratch (int numChannels, int numSamples);
    void renderLayers();
    void addPreFaderSends (int numChannels, int numSamples);
    void runLayerEqs (int numChannels, int numSamples);
    void mixLayers (juce::AudioBuffer<float>& buffer, int numSamples);
    void runEffectUnits (juce::AudioBuffer<float>& buffer, int numSamples);
    void runMasterStage (juce::AudioBuffer<float>& buffer, int numSamples);
    void updatePeakMeters (const juce::AudioBuffer<float>& buffer, int numSamples);

    // The chunk being applied when the processor holds its bytes itself (a
    // preset's file in the reload, a chunk that waited for the timer), so
    // that the states kept for the instruments are kept in it rather than
    // copied. Message thread only.
    SharedChunk chunkBeingApplied;

    // The steps of setStateInformationNow.
    void copyChunkValues (const unsigned char* values, int count);
    // Each gives the layers whose instrument is missing (true).
    std::array<bool, NUM_LAYERS> followChunkLayers (int numLayers, const std::array<juce::int32, NUM_LAYERS>& stateSizes);
    std::array<bool, NUM_LAYERS> layersLeftEmpty (int numLayers, const std::array<juce::int32, NUM_LAYERS>& stateSizes);
    bool loadChunkInstrument (VirtualInstrument& layer, const juce::Array<juce::PluginDescription>& descriptions);
    void emptyLayerNow (VirtualInstrument& layer);
    // The missing layers keep their instruments' states; the others' wait to
    // be handed over (keepHostedStates) or are handed over at once.
    void keepMissingInstrumentStates (const std::array<bool, NUM_LAYERS>& missing,
                                      const std::array<juce::int32, NUM_LAYERS>& stateSizes,
                                      const unsigned char* states, juce::int64 statesSize);
    void keepHostedStates (const std::array<juce::int32, NUM_LAYERS>& stateSizes,
                           const std::array<bool, NUM_LAYERS>& missing,
                           const unsigned char* states, juce::int64 statesSize);
    // The chunk's states (statesSize bytes at states), held past the call:
    // in chunkBeingApplied when that holds them (offset: where they start in
    // it), else in a copy of their own.
    SharedChunk holdStates (const unsigned char* states, juce::int64 statesSize, size_t& offset) const;
    void applyChunkValues (const unsigned char* values, int count);
    void finishChunkLoad (bool fromFile);
    // The instrument that layer L's name values hold.
    juce::String storedInstrumentName (int L) const;

    // Per-block scratch storage, sized in prepareToPlay so the audio thread
    // does not allocate.
    std::array<juce::AudioBuffer<float>, NUM_LAYERS> layerBuffers;
    std::array<juce::AudioBuffer<float>, NUM_FX_UNITS> sendBuffers;
    juce::MidiBuffer midiCopy;
    juce::MidiBuffer sliceMidi;   // the MIDI of one slice of an over-long block
    int scratchSamples = 0;       // the block length the work buffers were sized for
    std::array<bool, NUM_LAYERS> layerPlays {};
    void writeNameIntoParameters (int base, const juce::String& name);
    void setEqCurveDefaults (int firstEqParameter);
    void markEditedBy (int index);
    void applyMultiControlTarget (int slot, float value, float old);
    void applyMultiControlDepth (int slot, float delta);
    void applyMultiControlFader (int fader, float delta);
    bool isMultiSlotLive (int slot) const;
    void applyRangePush (int index, int offset);
    void applyEasyValue (VirtualInstrument& layer, int index, float value);
    void applyEasyAssign (VirtualInstrument& layer, int index, float value);
    void updateMasterEq();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

static_assert (PluginProcessor::rightGainSlot (NUM_LAYERS - 1) < PluginProcessor::MASTER_GAIN
               && PluginProcessor::FADE_GAIN < PluginProcessor::sendGainSlot (0, 0)
               && PluginProcessor::sendGainSlot (NUM_FX_UNITS - 1, NUM_LAYERS - 1) < PluginProcessor::layerGainSlot (0)
               && PluginProcessor::layerGainSlot (NUM_LAYERS - 1) < PluginProcessor::NUM_MIX_GAINS,
               "the mix-gain slots do not overlap and fit the array");
