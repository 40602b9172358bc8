// The state chunk: the whole sound as one binary block, which is also the
// content of every ".prm" preset file (its layout: processor/ChunkLayout.h).
//
// Chunks come from hosts, session files, the clipboard and preset files that
// may be damaged or made by hand, so the reader checks every count and size
// against the bytes it was given before it changes anything.

#include "processor/PluginProcessor.h"

#include "layers/HostedEditorWindows.h"
#include "layers/VirtualInstrument.h"
#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "platform/Dialogs.h"
#include "platform/MessageThreadCall.h"
#include "platform/Utf8Text.h"
#include "processor/ChunkExtent.h"
#include "processor/ChunkLayout.h"
#include "processor/ChunkShownWhileApplied.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
    using ChunkLayout::nameFieldSize;

    float floatAt (const unsigned char* bytes, juce::int64 offset)
    {
        auto bits = juce::ByteOrder::littleEndianInt (bytes + offset);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // The name as UTF-8, cut to the field at a character boundary: a reader
    // must never meet half a character at the end of a full field.
    void appendName (juce::MemoryOutputStream& out, const juce::String& name)
    {
        char field[nameFieldSize] = {};
        auto utf8 = name.toUTF8();
        auto* text = reinterpret_cast<const unsigned char*> (utf8.getAddress());
        auto length = (int) utf8.sizeInBytes() - 1;

        if (length > nameFieldSize)
        {
            length = nameFieldSize;

            while (length > 0 && (text[length] & 0xC0) == 0x80)
                --length;
        }

        std::memcpy (field, text, (size_t) length);
        out.write (field, nameFieldSize);
    }

    // A name field: up to its first zero byte, never beyond its 32 bytes. Read
    // as UTF-8 when the bytes are valid UTF-8, otherwise one character per
    // byte (Latin-1), so that no chunk loses its name.
    juce::String readName (const unsigned char* field)
    {
        int length = 0;

        while (length < nameFieldSize && field[length] != 0)
            ++length;

        if (Utf8Text::isStrictUtf8 (field, (size_t) length))
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (field), length);

        juce::String name;

        for (int i = 0; i < length; ++i)
            name += (juce::juce_wchar) field[i];

        return name;
    }

    bool isEasyValue (int index)
    {
        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            const int first = layerBase (L) + LAYER_EASY_VALUE;

            if (index >= first && index < first + NUM_EASY_CONTROLS)
                return true;
        }

        return false;
    }

    // What a chunk holds, checked against its own length. Every offset below
    // lies inside the chunk once the verdict is "accepted".
    struct CheckedChunk
    {
        enum class Verdict { accepted, ignored, tooShort };

        Verdict verdict = Verdict::ignored;
        const unsigned char* bytes = nullptr;
        int numValues = 0;                                  // N
        int numLayers = 0;                                  // L
        std::array<juce::int32, NUM_LAYERS> stateSizes {};  // 0 for layers from L on
        juce::int64 valuesOffset = 0, statesOffset = 0, statesSize = 0;
    };

    CheckedChunk checkChunk (const void* data, int sizeInBytes)
    {
        using Verdict = CheckedChunk::Verdict;
        CheckedChunk chunk;
        const auto extent = ChunkExtent::of (data, sizeInBytes);

        // Not a chunk of ours (or of a format we do not know): ignored quietly.
        if (extent.kind == ChunkExtent::Kind::notAChunk)
            return chunk;

        // The header is ours and the body must hold what it says.
        if (extent.kind == ChunkExtent::Kind::cutShort || extent.length > sizeInBytes)
        {
            chunk.verdict = Verdict::tooShort;
            return chunk;
        }

        // Counts beyond any chunk's are passed over as counts no chunk can
        // have are: nothing of such a chunk is copied or applied.
        if (extent.kind == ChunkExtent::Kind::beyondBound)
            return chunk;

        chunk.verdict = Verdict::accepted;
        chunk.bytes = static_cast<const unsigned char*> (data);
        chunk.numValues = extent.numValues;
        chunk.numLayers = extent.numLayers;
        chunk.stateSizes = extent.stateSizes;
        chunk.valuesOffset = ChunkLayout::valuesOffset (extent.numLayers);
        chunk.statesOffset = ChunkLayout::statesOffset (extent.numLayers, extent.numValues);
        chunk.statesSize = extent.length - chunk.statesOffset;
        return chunk;
    }
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host cannot be refused its state: it gets one its reader takes back,
    // and the user hears what it lacks.
    if (const auto leftOut = getStateToKeep (destData); leftOut.isNotEmpty())
        MessageStringWithoutWaiting (leftOut + "\nIt was saved without that state.");
}

juce::String PluginProcessor::getStateToKeep (juce::MemoryBlock& destData)
{
    // A host may save on a thread of its own while the message thread starts
    // to apply a chunk or a preset: a save that was reading the layers and
    // values then holds part of each sound, and is taken again (it then gets
    // the sound on its way).
    for (;;)
    {
        juce::uint64 changesSeen = 0;
        std::array<juce::MemoryBlock, NUM_LAYERS> waitingStates;

        {
            const juce::ScopedLock sl (deferredChunkLock);

            if (copySoundOnItsWay (destData))
                return {};

            changesSeen = soundChangesBegun;
            waitingStates = statesWaitingForInstruments();
        }

        const auto leftOut = writeCurrentState (destData, waitingStates, changesSeen);

        const juce::ScopedLock sl (deferredChunkLock);

        if (soundChangesBegun == changesSeen)
            return leftOut;
    }
}

bool PluginProcessor::copySoundOnItsWay (juce::MemoryBlock& destData) const
{
    // While a chunk waits for the message thread or for an editor window to
    // close, or is being applied, the layers do not hold its sound yet (they
    // may be empty): a host that saves now gets back the sound it handed
    // over, not a half-loaded one.
    if (! applyingChunk.isEmpty())
    {
        applyingChunk.copyTo (destData);
        return true;
    }

    if (deferredChunkCountdown >= 0 && ! deferredChunk.isEmpty())
    {
        destData = deferredChunk;
        return true;
    }

    // A preset load on its way: the layers are emptied, the file is what
    // they will hold.
    if (! presetBeingLoaded.isEmpty())
    {
        presetBeingLoaded.copyTo (destData);
        return true;
    }

    return false;
}

std::array<juce::MemoryBlock, NUM_LAYERS> PluginProcessor::statesWaitingForInstruments() const
{
    std::array<juce::MemoryBlock, NUM_LAYERS> waiting;
    const auto parts = hostedStateParts (pendingHostedStatesSize);
    const auto* states = static_cast<const char*> (pendingHostedStates.getData()) + pendingHostedStatesOffset;

    for (size_t L = 0; L < waiting.size(); ++L)
        if (! parts[L].isEmpty())
            waiting[L].replaceAll (states + parts[L].getStart(), parts[L].getLength());

    return waiting;
}

void PluginProcessor::leaveOutStateTooLarge (int layerIndex, const juce::String& instrumentName, juce::MemoryBlock& state,
                                             juce::String& leftOut)
{
    // The reader refuses a whole chunk for one state past its bound, so a
    // chunk that held it would be a save that never loads again.
    if ((juce::int64) state.getSize() <= ChunkLayout::maxStateBytes)
        return;

    if (leftOut.isNotEmpty())
        leftOut << "\n";

    leftOut << "The state of " << instrumentName << " in layer " << (layerIndex + 1) << " is "
            << juce::String ((juce::int64) state.getSize()) << " bytes, more than Kaleon can keep ("
            << juce::String (ChunkLayout::maxStateBytes) << " bytes).";
    state.reset();
}

juce::String PluginProcessor::writeCurrentState (juce::MemoryBlock& destData,
                                                 const std::array<juce::MemoryBlock, NUM_LAYERS>& waitingStates,
                                                 juce::uint64 changesSeen)
{
    destData.reset();
    juce::MemoryOutputStream out (destData, false);

    out.write (ChunkLayout::magic, 4);
    out.writeInt (getCurrentProgram());
    out.writeInt (getNumPrograms());
    out.writeInt (NUM_HOST_PARAMETERS);
    out.writeInt (NUM_LAYERS);
    out.writeInt (ChunkLayout::version);
    appendName (out, presetName);
    appendName (out, bankName);

    // Each instrument is asked for its state once, and the size written is the
    // size of exactly those bytes: an instrument's state may grow or shrink
    // after it was loaded.
    std::array<juce::MemoryBlock, NUM_LAYERS> states;
    juce::String leftOut;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        auto* layer = getLayer (L);

        // Instances are swapped on the message thread only; a host saving on
        // a thread of its own holds the layer's instance while it asks it
        // (without holding up the audio thread). A save on the message thread
        // holds it too: an instrument hands its state out of a buffer of its
        // own, which two saves asking at once would write over each other.
        std::optional<juce::ScopedLock> holdInstance;

        if (layer != nullptr)
            holdInstance.emplace (layer->lifetimeLock);

        // An instrument on its way out (its editor window closed, its unload
        // counting down) no longer belongs to the sound: its layer's name may
        // already be reset or name the next instrument, so it is saved as the
        // empty layer it is about to be.
        auto* instrument = layer != nullptr && ! layer->unloading ? layer->hostedPlugin.get() : nullptr;

        // An instrument whose own state waits to be handed over still holds
        // its defaults: it is saved with the state and program it is about
        // to get, which its layer's program value holds until then.
        const auto& waiting = waitingStates[(size_t) L];

        if (instrument != nullptr && ! waiting.isEmpty())
        {
            if (layer->hostedStateSize != 0)
                states[(size_t) L] = waiting;
        }
        else if (instrument != nullptr)
        {
            if (layer->hostedStateSize != 0)
                instrument->getStateInformation (states[(size_t) L]);

            // The chunk carries the program each instrument is on now. Once a
            // chunk or a preset has begun to replace the sound since this save
            // began, the layer's value is theirs: the instrument asked here may
            // be on its way out, and the one they load takes its program from
            // that value. This save is then taken again anyway.
            const auto programs = instrument->getNumPrograms();

            if (programs >= 1)
            {
                const juce::ScopedLock sl (deferredChunkLock);

                if (soundChangesBegun == changesSeen)
                    setParameter (layerBase (L) + LAYER_PROGRAM, (float) instrument->getCurrentProgram() / (float) programs);
            }
        }
        else if (layer != nullptr)
        {
            states[(size_t) L] = layer->missingState.stateFor (storedInstrumentName (L));
        }

        if (layer != nullptr)
            leaveOutStateTooLarge (L, layer->pluginName, states[(size_t) L], leftOut);

        out.writeInt ((int) states[(size_t) L].getSize());
    }

    // The values begin where the layout (and so the preset-tag scan) expects them.
    jassert (out.getPosition() == ChunkLayout::writtenValueOffset (0));

    for (int i = 0; i < NUM_HOST_PARAMETERS; ++i)
        out.writeFloat (parameterValues[(size_t) i].load());

    for (auto& state : states)
        out.write (state.getData(), state.getSize());

    return leftOut;
}

void PluginProcessor::replaceSoundInSteps (const std::function<void()>& steps)
{
    juce::MemoryBlock before;
    getStateInformation (before);
    const ChunkShownWhileApplied shown (*this, before.getData(), before.getSize());
    steps();
}

//==============================================================================
void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Instruments are created, swapped and deleted, and their editor windows
    // closed, on the message thread only: the layers read their instances
    // there without a lock, and JUCE creates a hosted instrument only there.
    // A host hands its state over on a thread of its own (on Linux, until an
    // editor has attached to the host's run loop, that is not JUCE's message
    // thread) and reads the parameters back as soon as this returns, so the
    // state is applied by the message thread while the host's thread waits.
    // Nothing of ours is locked meanwhile, and in the plug-in nothing on the
    // message thread runs a modal loop or waits for a host's thread.
    //
    // Once an editor has attached, the message thread is the host's own UI
    // thread; a host that calls from another thread while its UI thread waits
    // for that call would wait for good. The wait therefore has an end: a
    // call not taken within two seconds is withdrawn, and the chunk is taken
    // on the timer's next tick instead, as a host's UI thread would take it.
    if (! isOnMessageThread())
    {
        const bool applied = MessageThreadCall::runWithin (2000, [this, data, sizeInBytes]
        {
            setStateInformation (data, sizeInBytes);
        });

        if (! applied && checkChunk (data, sizeInBytes).verdict == CheckedChunk::Verdict::accepted)
        {
            const juce::ScopedLock sl (deferredChunkLock);
            deferredChunk.replaceAll (data, (size_t) sizeInBytes);
            deferredChunkTakenWhole = true;
            deferredChunkCountdown = 0;
            ++deferredChunkSerial;
        }

        return;
    }

    juce::uint64 serial = 0;
    {
        const juce::ScopedLock sl (deferredChunkLock);
        serial = deferredChunkSerial;
    }

    takeChunk (data, sizeInBytes, serial);
}

void PluginProcessor::hostStateRefused()
{
    // The state claims more bytes than it holds, as a chunk cut short does.
    // Nothing of it was applied, and nothing else changes.
    tellUser (chunkTooShortMessage);
}

void PluginProcessor::takeChunk (const void* data, int sizeInBytes, juce::uint64 serial)
{
    // A chunk that will be refused must not cost the current sound its
    // instruments: it goes straight to the reader, which only reports it.
    if (checkChunk (data, sizeInBytes).verdict != CheckedChunk::Verdict::accepted)
    {
        setStateInformationNow (data, sizeInBytes);
        return;
    }

    // A caller that already shows its chunk (the timer, the preset reload)
    // keeps its own.
    const ChunkShownWhileApplied shown (*this, data, (size_t) sizeInBytes);

    // An instrument's editor window must be gone before its instrument is
    // deleted; the chunk then waits until the layer has unloaded.
    bool windowOpen = false;

    for (int L = 0; L < NUM_LAYERS; ++L)
        if (auto* layer = getLayer (L))
            if (HostedEditorWindows::anyOpenFor (layer->hostedPlugin.get()))
                windowOpen = true;

    // A preset load still on its way (fading out, or waiting to read its
    // file) is older than this chunk: it must not read its file over it.
    if (presetReloadPending())
    {
        presetReloadSuperseded = true;
        const juce::ScopedLock sl (deferredChunkLock);
        presetBeingLoaded.reset();
    }

    // Every instrument starts to unload; one whose editor window is open has
    // it closed and goes ten of its ticks later. A preset load that comes
    // next waits the longer count after its fade-out for that, as after a
    // load that closed a window itself.
    UnloadAllPlugins();

    // The newest chunk wins: one still waiting (older) is dropped, never
    // applied after this one; when a newer one came on another thread since
    // this one was taken, this one is dropped instead.
    {
        const juce::ScopedLock sl (deferredChunkLock);

        if (deferredChunkSerial != serial)
            return;

        if (windowOpen)
        {
            // A plug-in's host takes longer over closing an editor window.
            deferredChunk.replaceAll (data, (size_t) sizeInBytes);
            deferredChunkTakenWhole = false;
            deferredChunkCountdown = multiOutputBuild ? 50 : 10;
            ++deferredChunkSerial;
            return;
        }

        deferredChunkCountdown = -1;
        deferredChunkTakenWhole = false;
        deferredChunk.reset();
    }

    setStateInformationNow (data, sizeInBytes);
}

bool PluginProcessor::isOnMessageThread()
{
    // Without a message manager there is no message thread to hand work to
    // (and no timer that could do it): the caller is the only thread. A
    // thread that holds the message thread's lock stands in for it (handing
    // work over from there would wait for good).
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

void PluginProcessor::setStateInformationNow (const void* data, int sizeInBytes)
{
    const bool fromFile = reloadingFromFile;

    if (! fromFile)
        presetLoading = true;

    const auto chunk = checkChunk (data, sizeInBytes);

    if (chunk.verdict != CheckedChunk::Verdict::accepted)
    {
        if (chunk.verdict == CheckedChunk::Verdict::tooShort)
            tellUser (chunkTooShortMessage);

        // The wait text goes away as after a chunk that was applied.
        if (! fromFile)
            loadEndCountdown = loadEndTicks();

        return;
    }

    if (! fromFile)
    {
        presetName = readName (chunk.bytes + ChunkLayout::presetNameOffset);
        bankName = readName (chunk.bytes + ChunkLayout::bankNameOffset);
    }

    const int n = juce::jmin (chunk.numValues, NUM_HOST_PARAMETERS);
    const auto* values = chunk.bytes + chunk.valuesOffset;

    // In the plug-in a long chunk's later copy of the effect units' buses
    // wins. It is patched into the values themselves, so that both copies
    // into the array and the setter below all see the same routing.
    juce::MemoryBlock patchedValues;

    if (multiOutputBuild && chunk.numValues >= ChunkLayout::longChunkValues)
    {
        constexpr size_t busBytes = 4 * NUM_FX_UNITS;
        patchedValues.replaceAll (values, 4 * (size_t) n);
        patchedValues.copyFrom (values + 4 * ChunkLayout::longChunkFxBusValue, 4 * PARAM_FX_OUTPUT_BUS, busBytes);
        values = static_cast<const unsigned char*> (patchedValues.getData());
    }

    // The values go in as they are first, so that the layers find the names of
    // their instruments.
    copyChunkValues (values, n);

    // The layers follow the chunk only when instruments can be found by name;
    // the states kept for them always belong to the layers that follow.
    if (knownPlugins.getNumTypes() > 0)
    {
        const auto missing = followChunkLayers (chunk.numLayers, chunk.stateSizes);
        keepMissingInstrumentStates (missing, chunk.stateSizes, chunk.bytes + chunk.statesOffset, chunk.statesSize);

        if (multiOutputBuild)
        {
            // The plug-in hands the instruments their states and programs at
            // once, while the chunk's bytes are still at hand; nothing is kept.
            {
                const juce::ScopedLock sl (deferredChunkLock);
                hostedStateSizes = chunk.stateSizes;
                hostedStatesOfMissing = missing;
            }

            hostedStateCountdown = -1;
            restoreHostedStates (chunk.bytes + chunk.statesOffset, (size_t) chunk.statesSize);
        }
        else
        {
            keepHostedStates (chunk.stateSizes, missing, chunk.bytes + chunk.statesOffset, chunk.statesSize);
        }
    }
    else
    {
        // With no instrument listed at all the layers are left as they are,
        // but an empty layer keeps the state the chunk holds for it, so that
        // a save before the instruments are found again loses nothing.
        const auto missing = layersLeftEmpty (chunk.numLayers, chunk.stateSizes);
        keepMissingInstrumentStates (missing, chunk.stateSizes, chunk.bytes + chunk.statesOffset, chunk.statesSize);
    }

    // Loading instruments sets parameters of their own (Easy values, zone
    // mode); the chunk's values win.
    copyChunkValues (values, n);
    applyChunkValues (values, n);
    finishChunkLoad (fromFile);
}

void PluginProcessor::copyChunkValues (const unsigned char* values, int count)
{
    // Every value is made finite and put inside 0..1.
    for (int j = 0; j < count; ++j)
        parameterValues[(size_t) j] = ParameterEncoding::sanitise (floatAt (values, 4 * (juce::int64) j));
}

std::array<bool, NUM_LAYERS> PluginProcessor::followChunkLayers (int numLayers,
                                                                 const std::array<juce::int32, NUM_LAYERS>& stateSizes)
{
    std::array<bool, NUM_LAYERS> missing {};
    const auto descriptions = knownPlugins.getTypes();

    // What a layer kept of a missing instrument belonged to the sound this
    // chunk replaces.
    for (int L = 0; L < NUM_LAYERS; ++L)
        if (auto* layer = getLayer (L))
            layer->missingState.forget();

    for (int L = 0; L < numLayers; ++L)
    {
        auto* layer = getLayer (L);

        if (layer == nullptr)
            continue;

        // A delayed unload still counting down would later take away
        // whatever this chunk puts into the layer; it is done now.
        if (layer->unloadCountdown >= 0)
        {
            layer->unloadCountdown = -1;
            layer->unloading = true;
            layer->unloadPluginNow();
        }

        if (stateSizes[(size_t) L] != 0)
            missing[(size_t) L] = loadChunkInstrument (*layer, descriptions);
        else if (layer->hasInstrument() && ! layer->unloading)
            emptyLayerNow (*layer);
    }

    return missing;
}

std::array<bool, NUM_LAYERS> PluginProcessor::layersLeftEmpty (int numLayers,
                                                               const std::array<juce::int32, NUM_LAYERS>& stateSizes)
{
    std::array<bool, NUM_LAYERS> missing {};

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        auto* layer = getLayer (L);

        if (layer == nullptr)
            continue;

        layer->missingState.forget();

        if (L < numLayers && stateSizes[(size_t) L] != 0 && ! (layer->hasInstrument() && ! layer->unloading))
        {
            missing[(size_t) L] = true;
            layer->missingPluginName = storedInstrumentName (L);
            layer->pluginMissing = true;
        }
    }

    return missing;
}

juce::String PluginProcessor::storedInstrumentName (int L) const
{
    const int B = layerBase (L);
    float nameValues[NAME_SLOTS];

    for (int i = 0; i < NAME_SLOTS; ++i)
        nameValues[i] = parameterValues[(size_t) (B + LAYER_PLUGIN_NAME + i)].load();

    return ParameterEncoding::decodeText (nameValues, NAME_SLOTS);
}

bool PluginProcessor::loadChunkInstrument (VirtualInstrument& layer, const juce::Array<juce::PluginDescription>& descriptions)
{
    const auto name = storedInstrumentName (layer.layer);
    layer.pluginMissing = false;

    // Why the last listed instrument of that name would not load; nothing
    // when none is listed or its file is gone, which is the same to the user:
    // the instrument is not there.
    juce::String loadError;

    for (const auto& description : descriptions)
    {
        if (description.name != name)
            continue;

        juce::String error;

        if (layer.loadPluginQuietly (description, error))
            return false;

        if (juce::File::createFileWithoutCheckingPath (description.fileOrIdentifier).exists())
            loadError = error;
    }

    // Whatever the layer held would otherwise be handed the missing
    // instrument's state.
    if (layer.hasInstrument())
        emptyLayerNow (layer);

    // One message for one cause. The layer keeps its name: a save writes the
    // instrument back, with the state it keeps for it.
    tellUser (loadError.isEmpty() ? "Cant find plugin " + name
                                  : "Cant load plugin " + name + "\n\n" + loadError);
    layer.pluginMissing = true;
    layer.missingPluginName = name;
    return true;
}

void PluginProcessor::emptyLayerNow (VirtualInstrument& layer)
{
    layer.unloading = true;

    if (auto* instance = layer.hostedPlugin.get(); HostedEditorWindows::anyOpenFor (instance))
        HostedEditorWindows::close (instance);

    layer.unloadPluginNow();
}

void PluginProcessor::keepMissingInstrumentStates (const std::array<bool, NUM_LAYERS>& missing,
                                                   const std::array<juce::int32, NUM_LAYERS>& stateSizes,
                                                   const unsigned char* states, juce::int64 statesSize)
{
    if (std::find (missing.begin(), missing.end(), true) == missing.end())
        return;

    size_t offset = 0;
    const auto held = holdStates (states, statesSize, offset);
    const auto parts = statePartsOf (stateSizes, (size_t) statesSize);

    for (int L = 0; L < NUM_LAYERS; ++L)
        if (auto* layer = getLayer (L); layer != nullptr && missing[(size_t) L])
            layer->missingState.keep (layer->missingPluginName, held, offset + parts[(size_t) L].getStart(),
                                      parts[(size_t) L].getLength());
}

SharedChunk PluginProcessor::holdStates (const unsigned char* states, juce::int64 statesSize, size_t& offset) const
{
    // In the chunk they came in when the processor holds it anyway (a preset
    // load's file, a chunk that waited), so that the chunk is held once;
    // otherwise (a host's bytes, which go when its call returns) in a copy.
    offset = 0;

    if (statesSize < 1)
        return {};

    if (chunkBeingApplied.holds (states, (size_t) statesSize))
    {
        offset = (size_t) (states - static_cast<const unsigned char*> (chunkBeingApplied.getData()));
        return chunkBeingApplied;
    }

    return SharedChunk (juce::MemoryBlock (states, (size_t) statesSize));
}

void PluginProcessor::keepHostedStates (const std::array<juce::int32, NUM_LAYERS>& stateSizes,
                                        const std::array<bool, NUM_LAYERS>& missing,
                                        const unsigned char* states, juce::int64 statesSize)
{
    // Handed to the instruments ten timer ticks from now, once they are
    // loaded; a host saving meanwhile reads them under the lock.
    size_t offset = 0;
    auto kept = holdStates (states, statesSize, offset);

    // The states kept before go after the lock, if nothing else holds them.
    const juce::ScopedLock sl (deferredChunkLock);
    hostedStateSizes = stateSizes;
    hostedStatesOfMissing = missing;
    std::swap (pendingHostedStates, kept);
    pendingHostedStatesOffset = offset;
    pendingHostedStatesSize = pendingHostedStates.isEmpty() ? 0 : (size_t) statesSize;
    hostedStateCountdown = pendingHostedStates.isEmpty() ? -1 : 10;
}

void PluginProcessor::applyChunkValues (const unsigned char* values, int count)
{
    auto value = [values] (int j) { return floatAt (values, 4 * (juce::int64) j); };

    // Every value once more through the setter for its side effects, except
    // the Easy values: the instruments' own states, handed over later, carry
    // them, and sending them now would change instruments not yet restored.
    for (int j = 0; j < count; ++j)
    {
        if (isEasyValue (j))
            continue;

        setParameter (j, value (j));

        // An Easy assignment takes up the current value of the hosted
        // parameter it names, which is not yet the stored one.
        if (isEasyValue (j - NUM_EASY_CONTROLS))
            parameterValues[(size_t) (j - NUM_EASY_CONTROLS)] = ParameterEncoding::sanitise (value (j - NUM_EASY_CONTROLS));
    }
}

void PluginProcessor::finishChunkLoad (bool fromFile)
{
    if (! fromFile)
        guiRebuildRequest = true;

    // A reload keeps the preset manager on screen; anything else shows the
    // multi-control page.
    setParameter (PARAM_VIEW, pageValue (multiControlPage));

    if (! (fromFile && currentView == pageValue (managerPage)))
        currentView = getParameter (PARAM_VIEW);

    for (int L = 0; L < NUM_LAYERS; ++L)
        if (auto* layer = getLayer (L))
            layer->refreshUI = true;

    if (! fromFile)
        loadEndCountdown = loadEndTicks();
}
