// Loading a preset exchanges the instruments of all four layers, which cannot
// happen while they play, so a load runs in stages:
//
//   request    (message thread) the names are recorded, the preset file is
//              read, every instrument starts to unload and the fade-out starts;
//   fade-out   (audio thread) the master fades to silence over 101 blocks,
//              then arms fadeOutCountdown (1 tick; after a closed window 10, 50 in the plug-in);
//   reload     (timer) the file as the request read it is applied as a state
//              chunk, which loads the instruments again by name;
//   end        (timer, 10 ticks later, 20 in the plug-in) the wait text goes
//              and the fade-in starts; the application hands the instruments
//              their own states and programs at the same time, the plug-in
//              already did so as the chunk was applied;
//   fade-in    (audio thread) 101 blocks back to full gain; only then is the
//              next request accepted.
//
// Without a running audio device the fades would never end: after eight
// ticks of a fade with no block the timer takes its steps itself.
//
// The same 50 ms tick applies a host chunk that had to wait for an editor
// window to close (on the 11th tick, the 51st in the plug-in) or that the
// host handed over on a thread other than the message thread (on the next
// tick that no reload wait holds back), and keeps the CPU load and the meters
// up to date.

#include "processor/PluginProcessor.h"

#include "layers/CustomPlayHead.h"
#include "layers/HostedEditorWindows.h"
#include "layers/HostedStateCheck.h"
#include "layers/HostedStateHandOver.h"
#include "layers/VirtualInstrument.h"
#include "platform/Dialogs.h"
#include "processor/ChunkLayout.h"
#include "processor/ChunkShownWhileApplied.h"
#include "processor/PresetPaths.h"

#include <cstring>
#include <optional>
#include <utility>

namespace
{
    void startLoad (PluginProcessor& p)
    {
        p.noteLoadRequest();
        p.UnloadAllPlugins();
        p.presetLoading = true;
        p.loadInProgress = true;
        p.fadeOutActive = true;
        p.selectedPresets.clear();
    }
}

//==============================================================================
void PluginProcessor::loadPreset (const juce::String& name)
{
    if (loadInProgress)
        return;

    presetName = name;
    startLoad (*this);
}

void PluginProcessor::loadPreset (int index)
{
    // Choosing the preset already loaded again does nothing; loading it by
    // name reloads it.
    if (index < 0 || loadInProgress || index >= presetCount || index == currentPresetIndex)
        return;

    presetName = presetNames[index];
    currentPresetIndex = index;
    startLoad (*this);
}

void PluginProcessor::requestPresetLoad (const juce::String& name)
{
    presetName = name;

    if (! loadInProgress)
    {
        presetLoading = true;
        loadInProgress = true;
        fadeOutActive = true;
    }

    // As for loadPreset: the request is newer than a host chunk still waiting
    // for an editor window, and a host that saves before the reload gets this
    // preset. Once the running load has read its file, no reload follows the
    // name, and nothing may be noted that no reload would clear again.
    if (presetReloadPending())
        noteLoadRequest();
}

bool PluginProcessor::presetReloadPending() const noexcept
{
    return ! reloadingFromFile && loadInProgress && (fadeOutActive || fadeOutCountdown >= 0 || reloadRequest);
}

bool PluginProcessor::loadBank (int index)
{
    if (loadInProgress || index >= bankCount || index < 0 || bankCount <= 0)
        return false;

    bankName = bankNames[index];

    // A bank whose name is no single folder name counts as a missing folder.
    if (! PresetPaths::bankDirectory (bankFolder, bankName).isDirectory())
        return false;

    currentBankIndex = index;
    loadPresetTable();
    selectedPresets.clear();

    // An empty bank is switched to, but nothing is loaded.
    if (presetCount > 0)
    {
        presetName = presetNames[0];
        startLoad (*this);
    }

    return true;
}

void PluginProcessor::UnloadAllPlugins()
{
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        auto* layer = getLayer (L);

        if (layer == nullptr || layer->hostedPlugin == nullptr)
            continue;

        // The layer closes the window and unloads ten of its ticks later; the
        // reload after the fade-out then waits long enough for that.
        if (HostedEditorWindows::anyOpenFor (layer->hostedPlugin.get()))
            pluginWindowWasOpen = true;

        layer->unloadPluginDelayed();
    }
}

int PluginProcessor::loadEndTicks() const noexcept
{
    // The plug-in gives a host a second before the fade-in; the application
    // half a second.
    return multiOutputBuild ? 20 : 10;
}

//==============================================================================
void PluginProcessor::timerCallback()
{
    // A message box shown while a chunk is applied runs a modal loop, in
    // which this timer fires again; the tick inside it must not start on the
    // counts and chunks that the outer tick is half way through.
    if (inTimerCallback)
        return;

    const juce::ScopedValueSetter<bool> insideTick (inTimerCallback, true);
    customPlayHead->publishHostTempo();
    carryFadesWithoutAudio();

    // While the wait after the fade-out or a deferred chunk counts down,
    // nothing else runs in the tick.
    if (fadeOutCountdown > 0)
    {
        --fadeOutCountdown;
        return;
    }

    if (fadeOutCountdown == 0)
    {
        fadeOutCountdown = -1;
        reloadRequest = true;
        return;
    }

    if (deferredChunkCountdown >= 0)
    {
        // A host that saves on a thread of its own reads the chunk and its
        // count: they change together, under the lock, and the chunk goes
        // from waiting to being applied with no moment between. It is held
        // here once: the instruments' states wait in it (the application
        // hands them over later), and a save is shown it.
        SharedChunk chunk;
        bool takeWhole = false;
        juce::uint64 serial = 0;
        std::optional<ChunkShownWhileApplied> shown;

        {
            const juce::ScopedLock sl (deferredChunkLock);

            if (deferredChunkCountdown > 0)
            {
                --deferredChunkCountdown;
                return;
            }

            if (deferredChunkCountdown == 0)
            {
                deferredChunkCountdown = -1;
                chunk = std::move (deferredChunk);
                deferredChunk.reset();
                takeWhole = std::exchange (deferredChunkTakenWhole, false);
                serial = deferredChunkSerial;
                shown.emplace (*this, chunk.getData(), chunk.getSize());
            }
        }

        // The instruments' states are kept in it rather than copied.
        chunkBeingApplied = chunk;
        const juce::ScopeGuard letGo { [this] { chunkBeingApplied.reset(); } };

        // The host read the parameters back when it handed the chunk over,
        // before it was applied; it hears of the values the chunk changed
        // once they are in place.
        const auto& parameters = getParameters();
        std::vector<float> valuesBefore;
        valuesBefore.reserve ((size_t) parameters.size());
        for (auto* parameter : parameters)
            valuesBefore.push_back (parameter->getValue());

        // A chunk a host's call could not hand over in time is taken now as
        // that call would have taken it: it may still find a window open.
        if (takeWhole)
            takeChunk (chunk.getData(), (int) chunk.getSize(), serial);
        else
            setStateInformationNow (chunk.getData(), (int) chunk.getSize());

        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getValue() != valuesBefore[(size_t) i])
                tellHostOfValue (i);

        return;
    }

    if (loadEndCountdown > 0 && --loadEndCountdown == 0)
    {
        loadEndCountdown = -1;
        presetLoading = false;

        // A direct chunk that lands while a preset load is still fading out
        // must not start a fade-in against it: the two would hold the gain
        // still and the load would never end. The running load fades in when
        // it is done.
        if (! fadeOutActive)
            fadeInActive = true;

        guiRebuildRequest = true;
        updateHostDisplay (ChangeDetails().withLatencyChanged (true)
                                          .withParameterInfoChanged (true)
                                          .withProgramChanged (true));
    }

    if (hostedStateCountdown > 0 && --hostedStateCountdown == 0)
    {
        hostedStateCountdown = -1;
        handHostedStatesToInstruments();
    }

    if (reloadRequest)
        reloadPresetFromFile();

    if (currentSampleRate > 0.0 && lastBlockSize > 0)
    {
        auto blockMs = (double) lastBlockSize * 1000.0 / currentSampleRate;
        cpuLoadPercent = (float) juce::jlimit (0.0, 100.0, 100.0 * processTimeMs / blockMs);
    }

    for (auto& peak : peakLevel)
        if (peak > 0.0f)
            peak = (float) ((double) peak * 0.8);
}

void PluginProcessor::carryFadesWithoutAudio()
{
    const auto blocks = blocksBegun.load();
    const bool fading = fadeOutActive || fadeInActive;

    if (blocks != blocksSeenByTimer || ! fading)
    {
        blocksSeenByTimer = blocks;
        fadeTicksWithoutBlock = 0;
        return;
    }

    if (++fadeTicksWithoutBlock < fadeTicksWithoutAudio)
        return;

    fadeTicksWithoutBlock = 0;

    // The same steps the blocks would take, all at once: the fade-out arms
    // the reload's wait as its last step, the fade-in ends the load.
    juce::AudioBuffer<float> noBlock;
    for (int step = 0; step < 256 && (fadeOutActive || fadeInActive); ++step)
        runFadeSteps (noBlock);
}

void PluginProcessor::handHostedStatesToInstruments()
{
    // Read where they wait, not copied: the chunk they wait in stays held
    // here while they are handed over, whatever replaces them meanwhile.
    SharedChunk chunk;
    size_t offset = 0, size = 0;

    {
        const juce::ScopedLock sl (deferredChunkLock);
        chunk = pendingHostedStates;
        offset = pendingHostedStatesOffset;
        size = pendingHostedStatesSize;
    }

    if (! chunk.isEmpty())
    {
        restoreHostedStates (static_cast<const unsigned char*> (chunk.getData()) + offset, size);

        // Until now a save wrote these states; from now on the instruments'
        // own. States that came since (a chunk applied inside a message box
        // shown meanwhile) are newer and stay.
        const juce::ScopedLock sl (deferredChunkLock);

        if (pendingHostedStates.getData() == chunk.getData())
        {
            pendingHostedStates.reset();
            pendingHostedStatesOffset = 0;
            pendingHostedStatesSize = 0;
        }
    }

    guiRebuildRequest = true;
}

std::array<juce::Range<size_t>, NUM_LAYERS> PluginProcessor::hostedStateParts (size_t statesSize) const
{
    auto parts = statePartsOf (hostedStateSizes, statesSize);

    for (size_t L = 0; L < parts.size(); ++L)
        if (hostedStatesOfMissing[L])
            parts[L] = {};

    return parts;
}

std::array<juce::Range<size_t>, NUM_LAYERS> PluginProcessor::statePartsOf (const std::array<juce::int32, NUM_LAYERS>& sizes,
                                                                           size_t statesSize)
{
    std::array<juce::Range<size_t>, NUM_LAYERS> parts {};
    size_t position = 0;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        const auto size = sizes[(size_t) L];

        if (size <= 0)
            continue;

        // The sizes were checked against the chunk these bytes came from;
        // this only guards against their ever parting company.
        if (position + (size_t) size > statesSize)
            break;

        parts[(size_t) L] = juce::Range<size_t>::withStartAndLength (position, (size_t) size);
        position += (size_t) size;
    }

    return parts;
}

void PluginProcessor::restoreHostedStates (const unsigned char* states, size_t statesSize)
{
    juce::StringArray refused;
    const auto parts = hostedStateParts (statesSize);

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        const auto part = parts[(size_t) L];

        if (part.isEmpty())
            continue;

        const auto position = part.getStart();
        const auto size = part.getLength();
        auto* layer = getLayer (L);

        // A host saving on a thread of its own asks the instrument for its
        // state and program under lifetimeLock: both change under it here.
        std::optional<juce::ScopedLock> holdInstance;

        if (layer != nullptr)
            holdInstance.emplace (layer->lifetimeLock);

        // A layer whose instrument could not be loaded gets nothing, but its
        // bytes are skipped, so that the later layers get their own.
        if (auto* instrument = layer != nullptr ? layer->hostedPlugin.get() : nullptr)
        {
            // A damaged state is not handed over: the instrument keeps the
            // settings it was just loaded with.
            if (! HostedStateHandOver::handOver (*instrument, states + position, (size_t) size))
                refused.addIfNotAlreadyThere (layer->pluginName);

            // The program was stored as program / programs; rounding (not
            // truncating) gives back the program that was saved, where the
            // product in single precision falls a little short of it.
            const auto programs = instrument->getNumPrograms();

            if (programs > 0)
            {
                const auto value = getParameter (layerBase (L) + LAYER_PROGRAM);
                instrument->setCurrentProgram (juce::jlimit (0, programs - 1, juce::roundToInt (value * (float) programs)));
            }
        }
    }

    if (! refused.isEmpty())
        tellUser (HostedStateCheck::refusedStatesMessage (refused));
}

PresetChunkFile PluginProcessor::readPresetFile() const
{
    // Names come from users and from chunks: only a preset and bank that are
    // single names inside the bank folder are read (any other gives no file,
    // which reads as missing).
    return PresetChunkFile::read (PresetPaths::presetFile (bankFolder, bankName, presetName));
}

juce::String PluginProcessor::presetLoadRefusal (const PresetChunkFile& read, const juce::String& bank,
                                                 const juce::String& preset)
{
    // A file that is no chunk at all (empty, or of another format) is one the
    // load cannot use, and the chunk reader would pass it over without a
    // word: the load says it could not load the file. A chunk cut short goes
    // to the reader, which says so.
    switch (read.kind())
    {
        case PresetChunkFile::Kind::whole:    return {};
        case PresetChunkFile::Kind::cutShort: return chunkTooShortMessage;
        case PresetChunkFile::Kind::unread:   break;
    }

    return "Could not load Presert file: " + bank + "/" + preset;
}

SoundOnItsWay::ControllerMap PluginProcessor::controllerMapInUse() const
{
    SoundOnItsWay::ControllerMap map {};

    for (int k = 0; k < NUM_ZMR_ENTRIES; ++k)
        map[(size_t) k] = parameterValues[(size_t) (PARAM_ZMR_MAP + k)].load();

    return map;
}

void PluginProcessor::noteLoadRequest()
{
    // The file is read here, once: the reload applies these bytes, and a host
    // that saves until then gets them (with the controller map the reload
    // keeps), shown where they are rather than copied. A file cut short is no
    // sound to hand back: a save meanwhile writes the sound as it stands.
    auto read = readPresetFile();
    const bool whole = read.kind() == PresetChunkFile::Kind::whole;
    const juce::ScopedLock sl (deferredChunkLock);
    presetBeingLoaded.reset();
    requestedPresetFile = std::move (read);

    if (whole)
        presetBeingLoaded.show (requestedPresetFile.bytes(), controllerMapInUse());

    presetReloadSuperseded = false;
    ++soundChangesBegun;

    // The user asked for this sound after the host handed over the chunk
    // that still waits for an editor window: the newer request wins.
    deferredChunkCountdown = -1;
    deferredChunkTakenWhole = false;
    deferredChunk.reset();
    ++deferredChunkSerial;
}

void PluginProcessor::reloadPresetFromFile()
{
    reloadRequest = false;
    reloadingFromFile = true;

    // The controller map belongs to the player, not to the preset.
    for (int k = 0; k < NUM_ZMR_ENTRIES; ++k)
        zmrBackup[(size_t) k] = getParameter (PARAM_ZMR_MAP + k);

    // What the request read, when it read the file this load is for; a
    // reload that no request of this preset came before reads it now. The
    // bytes are handed on, not copied: a host that saves meanwhile is shown
    // them where they now are, and nothing shows them once they go, however
    // the reload ends.
    PresetChunkFile preset;
    SharedChunk bytes;
    const juce::ScopeGuard hidePreset { [this]
    {
        const juce::ScopedLock sl (deferredChunkLock);
        presetBeingLoaded.reset();
    } };

    {
        const juce::ScopedLock sl (deferredChunkLock);
        const bool shown = ! presetBeingLoaded.isEmpty();
        presetBeingLoaded.reset();
        preset = std::exchange (requestedPresetFile, PresetChunkFile());
        bytes = preset.takeBytes();

        if (shown)
            presetBeingLoaded.show (bytes.getData(), bytes.getSize(), controllerMapInUse());
    }

    // A host state that came while this load was on its way is newer: the
    // file is left alone and the load ends with the host's sound.
    if (presetReloadSuperseded.exchange (false))
    {
        {
            const juce::ScopedLock sl (deferredChunkLock);
            presetBeingLoaded.reset();
        }

        reloadingFromFile = false;
        fadeOutActive = false;
        loadEndCountdown = loadEndTicks();
        return;
    }

    // The values go back to their defaults one by one: a save that reads
    // them meanwhile holds part of the sound before, and is taken again
    // (the count goes up once more when the file is in hand).
    {
        const juce::ScopedLock sl (deferredChunkLock);
        ++soundChangesBegun;
    }

    setDefaultVariables();

    const auto file = PresetPaths::presetFile (bankFolder, bankName, presetName);

    if (preset.file() != file)
    {
        {
            const juce::ScopedLock sl (deferredChunkLock);
            presetBeingLoaded.reset();
        }

        preset = readPresetFile();
        bytes = preset.takeBytes();
    }

    const bool read = preset.kind() != PresetChunkFile::Kind::unread;

    // Until the file is in place, a host that saves (on a thread of its own)
    // gets the file's sound rather than a half-loaded one. A file cut short is
    // no sound to hand back: the reader refuses it, and a save meanwhile
    // writes the sound as it stands.
    const bool whole = preset.kind() == PresetChunkFile::Kind::whole;
    std::optional<ChunkShownWhileApplied> shown;

    {
        const juce::ScopedLock sl (deferredChunkLock);
        presetBeingLoaded.reset();

        if (whole)
        {
            shown.emplace (*this, bytes.getData(), bytes.getSize(), zmrBackup);
        }
        else
        {
            applyingChunk.reset();
            ++soundChangesBegun;
        }
    }

    if (read)
    {
        chunkBeingApplied = bytes;
        const juce::ScopeGuard letGo { [this] { chunkBeingApplied.reset(); } };
        editedState.reset();
        setStateInformation (bytes.getData(), (int) bytes.getSize());
        presetEdited = false;

        for (int k = 0; k < NUM_ZMR_ENTRIES; ++k)
            setParameter (PARAM_ZMR_MAP + k, zmrBackup[(size_t) k]);

        // No tail of the sound before may ring into the new one.
        // The audio thread runs the EQs and effect units all the while, so it
        // clears them itself at the start of its next block.
        resetEffectsRequest = true;
    }
    else
    {
        tellUser (presetLoadRefusal (preset, bankName, presetName));
    }

    shown.reset();

    // The preset's own bytes, as they were read, become the original of the
    // Edited/Original switch: shared, so that the load holds them once, with
    // the instruments' states that wait in them. Only the chunk's own bytes:
    // whatever followed it in the file was never read.
    if (read)
        originalState = bytes;

    reloadingFromFile = false;

    setParameter (PARAM_VIEW, currentView);
    fadeOutActive = false;
    loadEndCountdown = loadEndTicks();
}
