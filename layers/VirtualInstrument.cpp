#include "layers/VirtualInstrument.h"

#include "layers/CustomPlayHead.h"
#include "layers/HostedEditorWindows.h"
#include "layers/HostedProgramName.h"
#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "params/SharedGlobals.h"
#include "params/SharedTables.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/KaleonFolders.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"

namespace
{
    // Controllers that still reach an instrument while free controllers are blocked.
    bool isEssentialController (int cc) noexcept
    {
        return cc == 0 || cc == 1 || cc == 2 || cc == 4 || cc == 64 || cc == 123;
    }

    constexpr int defaultMidiReserve = 32768;

    // Two instruments of the range report their program and bank their own way.
    const juce::String& ceranthName() { return pluginNames.getReference (kCeranthRow); }
    constexpr int ceranthBankParameter = 725;
    const char* const tetrinName = "Tetrin2";
    constexpr int tetrinNameParameter = 210;
    constexpr int tetrinNameLength = 28;
}

VirtualInstrument::VirtualInstrument (PluginProcessor& owner, int layerIndex)
    : processor (owner), layer (layerIndex)
{
    layerMidi.ensureSize (defaultMidiReserve);
    startTimer (50);
}

VirtualInstrument::~VirtualInstrument()
{
    stopTimer();

    disposeInstance (takeInstance(), this);
}

//==============================================================================
float VirtualInstrument::layerParameter (int offset) const
{
    return processor.getParameter (layerBase (layer) + offset);
}

std::unique_ptr<juce::AudioPluginInstance> VirtualInstrument::takeInstance()
{
    // Waits at most for the block the audio thread is running on this layer,
    // and for another thread that is using the instance. The size of the
    // instance's state goes with it: a host saving on a thread of its own
    // reads the two together.
    const juce::ScopedLock life (lifetimeLock);
    const juce::ScopedLock sl (instanceLock);
    hostedStateSize = 0;
    return std::move (hostedPlugin);
}

void VirtualInstrument::disposeInstance (std::unique_ptr<juce::AudioPluginInstance> instance,
                                         VirtualInstrument* listener)
{
    if (instance == nullptr)
        return;

    // An editor still on screen would outlive the instance it shows.
    HostedEditorWindows::close (instance.get());

    instance->suspendProcessing (true);
    instance->releaseResources();
    instance->removeListener (listener);
    instance.reset();
}

void VirtualInstrument::markInstrumentFamily()
{
    processor.thudraLayer[(size_t) layer] = pluginName.startsWith ("Thudra");
    processor.thudra2Layer[(size_t) layer] = pluginName.startsWith ("Thudra2");
}

//==============================================================================
bool VirtualInstrument::loadPlugin (const juce::PluginDescription& description)
{
    juce::String error;

    if (loadPluginQuietly (description, error))
        return true;

    // The plug-in may be loading inside a host's call: its box never waits.
    if (processor.multiOutputBuild)
        WarningAlertWithoutWaiting ("Error", "Sorry, cannot load " + description.name + "\n\n" + error);
    else
        WarningAlert ("Error", "Sorry, cannot load " + description.name + "\n\n" + error);

    return false;
}

bool VirtualInstrument::loadPluginQuietly (const juce::PluginDescription& description, juce::String& error)
{
    loading = true;

    if (pluginName == description.name)
    {
        loading = false;
        return true;
    }

    // Whatever comes of this load, the layer no longer holds a missing
    // instrument of its own.
    missingState.forget();
    disposeInstance (takeInstance(), this);
    bankList.clear(); // the banks were the old instrument's

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioPluginFormat* format = nullptr;

    for (auto* f : formats.getFormats())
    {
        if (f->getName() == description.pluginFormatName
            && f->fileMightContainThisPluginType (description.fileOrIdentifier))
        {
            format = f;
            break;
        }
    }

    if (format == nullptr)
        error = "No compatible plug-in format exists for this plug-in";
    else
        instance = format->createInstanceFromDescription (description, 44100.0, 512, error);

    // A format that gives no instance without saying why still failed.
    if (instance == nullptr && error.isEmpty())
        error = "The plug-in could not be created";

    if (error.isNotEmpty())
    {
        instance.reset();
        missingPluginName = description.name;
        pluginMissing = true;
        pluginName = {};
        loading = false;
        return false;
    }

    const auto row = findCatalogueRow (description.name);
    const auto stateSize = row < 0 ? 0 : measureStateSize (*instance, row);

    // A host saving on a thread of its own reads the instance and the size of
    // its state under lifetimeLock: both are put in place together, or it
    // could find the new instrument without a state to save.
    {
        const juce::ScopedLock life (lifetimeLock);
        const juce::ScopedLock sl (instanceLock);
        hostedPlugin = std::move (instance);
        hostedStateSize = stateSize;
    }

    auto* plugin = hostedPlugin.get();
    missingPluginName = {};
    pluginMissing = false;
    pluginName = description.name;
    layoutName = {};
    layoutFile = juce::File();

    markInstrumentFamily();

    releaseMultiControlsOnEasyValues();

    if (row >= 0)
        applyEasyDefaults (row);

    const int B = layerBase (layer);

    // The strip opens on the page of the zone mode: the zone panel while it
    // is on, the ranges page while it is off.
    if (processor.thudraLayer[(size_t) layer])
    {
        processor.setParameter (B + LAYER_ZONE_MODE, 1.0f);
        processor.setParameter (B + LAYER_PAGE, pageValue (zonePage));
        clearZoneNotesRequest = true;
    }
    else
    {
        processor.setParameter (B + LAYER_ZONE_MODE, 0.0f);
        processor.setParameter (B + LAYER_PAGE, pageValue (rangePage));
    }

    // Before the processor has been prepared it reports no rate; the instrument
    // then keeps the rate it was created with rather than being told 0 Hz.
    auto rate = processor.getSampleRate();
    auto blockSize = processor.getBlockSize();

    if (rate <= 0.0 || blockSize <= 0)
    {
        rate = 44100.0;
        blockSize = 512;
    }

    plugin->prepareToPlay (rate, blockSize);
    plugin->setPlayConfigDetails (2, 2, rate, blockSize);

    // Each shared setting is read once, so both calls get the same pair.
    const auto deviceRate = deviceSetup.sampleRate.load();
    const auto deviceBlockSize = deviceSetup.bufferSize.load();

    if (deviceRate != 0.0 && deviceBlockSize > 0)
    {
        plugin->prepareToPlay (deviceRate, deviceBlockSize);
        plugin->setPlayConfigDetails (2, 2, deviceRate, deviceBlockSize);
    }

    plugin->setPlayHead (processor.customPlayHead.get());
    warmUpMidiStorage (*plugin);
    plugin->addListener (this);

    rebuildBankList();

    hostedParameterNames.clear();
    for (auto* p : plugin->getParameters())
    {
        auto name = p->getName (255);
        hostedParameterNames.add (name.isEmpty() ? "---" : name);
    }

    loading = false;
    return true;
}

int VirtualInstrument::measureStateSize (juce::AudioPluginInstance& plugin, int row)
{
    // An instrument that writes no state yet is given the catalogue's estimate.
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto size = (juce::int64) state.getSize();

    if (size == 0)
        size = estimatedStateSize (row, plugin.getNumPrograms());

    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), size);
}

void VirtualInstrument::releaseMultiControlsOnEasyValues()
{
    const int first = layerBase (layer) + LAYER_EASY_VALUE;

    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
    {
        auto target = processor.multiControlTarget[(size_t) k].load();

        if (target >= first && target < first + NUM_EASY_CONTROLS)
            processor.setParameter (PARAM_MULTI_TARGET + k, 0.0f);
    }
}

void VirtualInstrument::applyEasyDefaults (int row)
{
    const int B = layerBase (layer);

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
    {
        auto d = easyParamsDefault[row][k];
        processor.setParameter (B + LAYER_EASY_ASSIGN + k, ParameterEncoding::encodeIndex (d));
        processor.setParameter (B + LAYER_EASY_VALUE + k, getHostedParameter (d));
    }
}


void VirtualInstrument::audioProcessorParameterChanged (juce::AudioProcessor* instance, int index, float value)
{
    // An instance being disposed of can still report while it is taken apart;
    // only the layer's own instrument drives its Easy values.
    if (instance == nullptr || instance != hostedPlugin.get())
        return;

    const auto self = juce::Thread::getCurrentThreadId();

    if (easyMirrorThread.load() == self)
        return;

    const int B = layerBase (layer);
    const int count = getHostedParameterCount();

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
    {
        const auto a = ParameterEncoding::decodeIndex (processor.getParameter (B + LAYER_EASY_ASSIGN + k));

        if (a <= 0 || a >= count || a != index)
            continue;

        const int target = B + LAYER_EASY_VALUE + k;
        const auto v = ParameterEncoding::sanitise (value);

        // Already mirrored: this is the instrument echoing a value that came
        // from the Easy control itself (or from us). Telling the host again
        // would make a host that is playing automation see a touch.
        if (processor.getParameter (target) == v)
            return;

        // Writing the Easy value writes the hosted parameter back, and an
        // instrument may answer that with another report, possibly of a value
        // of its own. Reports on this thread are ignored until the write is
        // done, so the chain ends after one round; the next polling tick picks
        // up whatever the instrument holds by then. A report on another thread
        // at the same moment is a separate change and is mirrored as usual.
        juce::Thread::ThreadID idle = nullptr;
        const bool guarding = easyMirrorThread.compare_exchange_strong (idle, self);

        processor.setParameterNotifyingHost (target, v);
        processor.presetEdited = true;
        processor.editStateChanged = true;

        if (guarding)
            easyMirrorThread.store (nullptr);

        return;   // only the first control on this parameter; the poll brings the others up
    }
}

void VirtualInstrument::audioProcessorChanged (juce::AudioProcessor* instance, const ChangeDetails& details)
{
    // The reporting instance's own name, not pluginName: this runs on whatever
    // thread the instrument reports from, while pluginName belongs to the
    // message thread.
    if (details.programChanged && instance != nullptr && instance->getName() == ceranthName())
    {
        // "Ceranth 3" tells its bank through parameter 725 as index / 207.
        int bank = 0;

        if (auto* parameter = instance->getParameters()[ceranthBankParameter])
        {
            const double scaled = std::round (207.0 * (double) parameter->getValue());
            bank = scaled >= 0.0 && scaled <= 1.0e6 ? (int) scaled : 0;
        }

        hostedBankIndex = bank;
    }

    fetchEasyParams();
}

void VirtualInstrument::refreshEasyValues()
{
    const int B = layerBase (layer);
    const int count = getHostedParameterCount();

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
    {
        const auto a = ParameterEncoding::decodeIndex (processor.getParameter (B + LAYER_EASY_ASSIGN + k));

        // Straight into the array: the instrument already holds the value, so
        // the setter's write-back and the host's notification have no work.
        // The clamp keeps the array's values in 0..1 whatever an instrument says.
        if (a > 0 && a < count)
            processor.parameterValues[(size_t) (B + LAYER_EASY_VALUE + k)] =
                ParameterEncoding::sanitise (getHostedParameter (a));
    }

    const int first = B + LAYER_EASY_VALUE;

    for (int s = 0; s < NUM_MULTI_SLOTS; ++s)
    {
        const auto target = processor.multiControlTarget[(size_t) s].load();

        if (target >= first && target < first + NUM_EASY_CONTROLS)
            processor.multiControlValue[(size_t) s] = processor.getParameter (target);
    }
}

void VirtualInstrument::fetchEasyParams()
{
    refreshEasyValues();
    refreshUI = true;
}

void VirtualInstrument::updateEasyParameters()
{
    if (hostedPlugin == nullptr)
        return;

    refreshEasyValues();
}

void VirtualInstrument::setEasyDefaults()
{
    const auto row = findCatalogueRow (pluginName);

    if (row >= 0)
        applyEasyDefaults (row);

    refreshUI = true;
}

void VirtualInstrument::getEasyParameters (juce::StringArray& lines) const
{
    if (findCatalogueRow (pluginName) < 0)
        return;

    const int B = layerBase (layer);

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        lines.add (juce::String (ParameterEncoding::decodeIndex (processor.getParameter (B + LAYER_EASY_ASSIGN + k))));
}

void VirtualInstrument::setEasyParameters (const juce::StringArray& lines, int count)
{
    // Only the assignment parameters are written here; an assignment in use
    // then makes its own Easy value take up the hosted value (and nothing else).
    const int n = juce::jmin (count, lines.size(), NUM_EASY_CONTROLS);
    const int B = layerBase (layer);

    for (int i = 0; i < n; ++i)
        processor.setParameter (B + LAYER_EASY_ASSIGN + i,
                                ParameterEncoding::encodeIndex (ParameterEncoding::leadingInteger (lines[i])));
}

//==============================================================================
void VirtualInstrument::unloadPluginNow()
{
    if (auto instance = takeInstance())
    {
        bankList.clear();
        hostedParameterNames.clear();
        pluginName = {};
        disposeInstance (std::move (instance), this);

        releaseMultiControlsOnEasyValues();

        for (int e = 0; e < NUM_EASY_CONTROLS; ++e)
            processor.setParameter (layerBase (layer) + LAYER_EASY_VALUE + e, 0.5f);
    }

    pluginName = {};
    layoutName = {};
    layoutFile = juce::File();
    unloading = false;
}

void VirtualInstrument::unloadPluginDelayed()
{
    if (unloading)
        return;

    unloading = true;

    if (HostedEditorWindows::anyOpenFor (hostedPlugin.get()))
    {
        HostedEditorWindows::close (hostedPlugin.get());
        unloadCountdown = 10;
        return;
    }

    unloadPluginNow();
}

void VirtualInstrument::timerCallback()
{
    servePendingEasyWrites();

    if (unloadCountdown > 0)
    {
        --unloadCountdown;
    }
    else if (unloadCountdown == 0)
    {
        unloadCountdown = -1;
        unloading = true;
        unloadPluginNow();
        processor.guiRebuildRequest = true;
    }
    else if (loadCountdown > 0)
    {
        --loadCountdown;
        loading = true;
    }
    else if (loadCountdown == 0)
    {
        loadCountdown = -1;
        loadPlugin (pendingDescription);
        loading = false;
        processor.guiRebuildRequest = true;
    }
    else if (! unloading && ! loading && hostedPlugin != nullptr)
    {
        auto program = hostedPlugin->getCurrentProgram();

        if (program != currentProgram)
        {
            currentProgram = program;
            refreshUI = true;
        }

        auto name = getHostedProgramName (currentProgram);

        if (name != currentProgramName)
        {
            currentProgramName = name;
            refreshUI = true;
        }

        // Instruments do not report every change (a program change, their own
        // modulation), so the Easy values are brought up to date on every tick.
        updateEasyParameters();
    }
}

//==============================================================================
void VirtualInstrument::warmUpMidiStorage (juce::AudioPluginInstance& plugin)
{
    // JUCE's VST 2 host swaps the MIDI buffer it is handed with one of its
    // own, so from block to block the layer fills two storages in turn, and
    // the host's starts empty: the audio thread would grow it the first time
    // a block carries events. One silent block here, before the instrument is
    // published to the audio thread, hands the host a reserved buffer instead.
    juce::AudioBuffer<float> silence (juce::jmax (2, plugin.getTotalNumOutputChannels()),
                                      juce::jmax (1, plugin.getBlockSize()));
    silence.clear();

    juce::MidiBuffer reserved;
    reserved.ensureSize ((size_t) defaultMidiReserve);
    plugin.processBlock (silence, reserved);
}

void VirtualInstrument::reserveMidi (int bytes)
{
    layerMidi.ensureSize ((size_t) juce::jmax (bytes, defaultMidiReserve));
}

bool VirtualInstrument::queueMidiMessage (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();

    if (size < 1 || size > 3)
        return false;

    const auto* raw = message.getRawData();
    juce::uint32 packed = (juce::uint32) size << 24;

    for (int i = 0; i < size; ++i)
        packed |= (juce::uint32) raw[i] << (8 * i);

    const auto scope = pendingMidiFifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;

    pendingMidiData[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = packed;
    pendingMidiFlag = true;
    return true;
}

void VirtualInstrument::setMidiProgram (int program)
{
    const auto p = (unsigned int) program <= 126u ? program : 127;

    // A full queue (a host that has stopped calling the audio thread) must
    // not swallow the program the user chose last: it waits behind the queue
    // instead, replacing one that waited there before. Once one waits there,
    // the later ones follow it, so that the last chosen is the last sent.
    if (overflowProgramChange.load() == 0 && queueMidiMessage (juce::MidiMessage::programChange (1, p)))
        return;

    overflowProgramChange = 0xC0u | ((juce::uint32) p << 8) | (2u << 24);
    pendingMidiFlag = true;
}

namespace VirtualInstrumentMidi
{
    bool isProgramChange (juce::uint32 packed) { return (packed & 0xF0u) == 0xC0u; }
    bool isBankSelect (juce::uint32 packed)
    {
        const auto controller = (packed >> 8) & 0xFFu;
        return (packed & 0xF0u) == 0xB0u && (controller == 0u || controller == 32u);
    }
    juce::uint32 channelOf (juce::uint32 packed) { return packed & 0x0Fu; }

    // A program change that a later one of the same batch replaces: the
    // instrument would only pass through it. A bank select on its channel in
    // between makes it count again, as the bank it selects may differ.
    template <typename Entries>
    bool isReplaced (const Entries& batch, int count, int i)
    {
        const auto packed = batch[(size_t) i];
        if (! isProgramChange (packed))
            return false;
        for (int j = i + 1; j < count; ++j)
        {
            const auto later = batch[(size_t) j];
            if (channelOf (later) != channelOf (packed))
                continue;
            if (isBankSelect (later))
                return false;
            if (isProgramChange (later))
                return true;
        }
        return false;
    }
}

void VirtualInstrument::processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& incomingMidi)
{
    const juce::ScopedTryLock tryLock (instanceLock);

    // The flags are read under the lock: a loader raises them before it takes
    // the lock to put a new instance in place, so an instance that is still
    // being set up is never run.
    if (! tryLock.isLocked() || hostedPlugin == nullptr || loading || unloading)
        return;

    if (clearZoneNotesRequest.exchange (false))
        for (auto& held : heldZoneNotes)
            held.reset();

    layerMidi.clear();

    if (allNotesOffRequest)
    {
        auto c = (int) (16.0f * layerParameter (LAYER_MIDI_CHANNEL));
        if (c < 1 || c > 16)
            c = 1;

        for (int note = 0; note < 128; ++note)
        {
            const juce::uint8 off[] = { (juce::uint8) (0x80 + c - 1), (juce::uint8) note, 0 };
            layerMidi.addEvent (off, 3, 0);
        }

        const juce::uint8 allOff[] = { (juce::uint8) (0xB0 + c - 1), 123, 0 };
        layerMidi.addEvent (allOff, 3, 0);

        for (auto& held : heldZoneNotes)
            held.reset();

        allNotesOffRequest = false;
    }
    else
    {
        buildLayerMidi (incomingMidi);
    }

    if (const int waiting = pendingMidiFifo.getNumReady(); waiting > 0 || overflowProgramChange.load() != 0)
    {
        // Each entry is one packed word, written before the FIFO publishes it,
        // so a message is never seen half written.
        std::array<juce::uint32, pendingMidiCapacity + 1> batch {};
        int count = 0;

        if (waiting > 0)
        {
            const auto scope = pendingMidiFifo.read (waiting);
            scope.forEach ([this, &batch, &count] (int index) { batch[(size_t) count++] = pendingMidiData[(size_t) index]; });
        }

        // The program that found the queue full is newer than all it held.
        if (const auto overflow = overflowProgramChange.exchange (0); overflow != 0)
            batch[(size_t) count++] = overflow;

        for (int i = 0; i < count; ++i)
        {
            if (VirtualInstrumentMidi::isReplaced (batch, count, i))
                continue;
            const auto packed = batch[(size_t) i];
            const juce::uint8 bytes[] = { (juce::uint8) packed, (juce::uint8) (packed >> 8), (juce::uint8) (packed >> 16) };
            layerMidi.addEvent (bytes, (int) (packed >> 24), 0);
        }
    }

    // Cleared before looking again: a message queued meanwhile has raised the
    // flag after it was published, so either that raise comes last or the
    // second look finds the message. The flag never says "nothing waits"
    // while something does.
    pendingMidiFlag = false;
    if (pendingMidiFifo.getNumReady() > 0 || overflowProgramChange.load() != 0)
        pendingMidiFlag = true;

    hostedPlugin->processBlock (buffer, layerMidi);
}

void VirtualInstrument::buildLayerMidi (const juce::MidiBuffer& incoming)
{
    const int channelFilter = midiChannel;

    for (const auto metadata : incoming)
    {
        const auto* data = metadata.data;
        const int size = metadata.numBytes;
        const int position = metadata.samplePosition;

        if (size <= 0)
            continue;

        const int status = data[0];
        const bool channelMessage = status >= 0x80 && status < 0xF0;
        const int channel = channelMessage ? (status & 0x0F) + 1 : 0;
        const int type = channelMessage ? (status & 0xF0) : 0;

        if (channelFilter != 0 && channelFilter != channel)
            continue;

        if ((type == 0x80 || type == 0x90) && size >= 3)
        {
            const int note = data[1];
            const int velocity = data[2];

            if (note < keyRangeMin || note > keyRangeMax)
                continue;

            if (type == 0x90 && velocity > 0 && (velocity < velocityRangeMin || velocity > velocityRangeMax))
                continue;

            if (layerParameter (LAYER_ZONE_MODE) == 1.0f)
            {
                addZoneMessages (juce::MidiMessage (data, size), position);
                continue;
            }

            const juce::uint8 moved[] = { data[0], (juce::uint8) ((note + transpose) & 127), data[2] };
            layerMidi.addEvent (moved, 3, position);
            continue;
        }

        const int controller = (type == 0xB0 && size >= 2) ? data[1] : -1;

        if (controller >= 0
            && processor.getParameter (PARAM_BLOCK_FREE_CC + layer) != 0.0f
            && ! isEssentialController (controller))
            continue;

        const bool blocked =
               (type == 0xC0 && midiFilter[0] != 0.0f)
            || (controller == 32 && midiFilter[1] != 0.0f)
            || (type == 0xE0 && midiFilter[2] != 0.0f)
            || (controller == 1 && midiFilter[3] != 0.0f)
            || (type == 0xA0 && midiFilter[4] != 0.0f)
            || (controller == 64 && midiFilter[5] != 0.0f)
            || (controller >= 0 && controller == userCC1 && midiFilter[6] != 0.0f)
            || (controller >= 0 && controller == userCC2 && midiFilter[7] != 0.0f);

        if (! blocked)
            layerMidi.addEvent (data, size, position);
    }
}

void VirtualInstrument::addZoneMessages (const juce::MidiMessage& message, int position)
{
    const int note = message.getNoteNumber();
    const int velocity = message.getVelocity();
    const int channel = message.getChannel();
    const bool noteOn = message.isNoteOn();   // velocity above 0
    const int B = layerBase (layer);

    for (int z = 0; z < NUM_ZONES; ++z)
    {
        const int keyIndex = z < 8 ? 2 * z : 32 + 2 * (z - 8);
        const int velocityIndex = z < 8 ? 16 + 2 * z : 36 + 2 * (z - 8);

        if (note < zoneRanges[(size_t) keyIndex] || note > zoneRanges[(size_t) keyIndex + 1])
            continue;

        auto& held = heldZoneNotes[(size_t) z];
        const int zoneNote = zoneNotes[z];

        if (noteOn)
        {
            const int enableIndex = B + (z < 8 ? LAYER_ZONE_ENABLE + z : LAYER_ZONE_ENABLE_HIGH + z - 8);

            if (velocity < zoneRanges[(size_t) velocityIndex] || velocity > zoneRanges[(size_t) velocityIndex + 1]
                || processor.getParameter (enableIndex) == 0.0f)
                continue;

            if (held.none())
            {
                const juce::uint8 on[] = { (juce::uint8) (0x90 + channel - 1), (juce::uint8) zoneNote, (juce::uint8) velocity };
                layerMidi.addEvent (on, 3, position);
            }

            held.set ((size_t) note);
        }
        else
        {
            const juce::uint8 off[] = { (juce::uint8) (0x80 + channel - 1), (juce::uint8) zoneNote, 0 };

            if (held.none())
            {
                layerMidi.addEvent (off, 3, position);
            }
            else if (held.test ((size_t) note))
            {
                held.reset ((size_t) note);

                if (held.none())
                    layerMidi.addEvent (off, 3, position);
            }
        }
    }
}

//==============================================================================
juce::File VirtualInstrument::instrumentFolder() const
{
    if (! PresetPaths::isSafeName (pluginName))
        return {};

    return FileNames::child (KaleonFolders::makerApplicationsFolder(), pluginName);
}

void VirtualInstrument::rebuildBankList()
{
    programFileNames.clear();

    const auto folder = instrumentFolder();

    if (folder == juce::File())
        return;

    juce::StringArray found;

    if (isBankFolderInstrument (findCatalogueRow (pluginName)))
    {
        const auto root = folder.getChildFile (pluginName == ceranthName() ? "Ceranth3Banks" : "Bank Folder");

        FileNames::eachEntry (root, [&] (const FileNames::Entry& entry)
        {
            if (entry.name.isNotEmpty() && entry.isDirectory())
                found.add (entry.name);
        });
    }
    else
    {
        const auto root = folder.getChildFile ("Banks");

        FileNames::eachEntry (root, [&] (const FileNames::Entry& entry)
        {
            if (entry.name.endsWithIgnoreCase (".fxb") && entry.isRegular())
                found.add (entry.name);
        });
    }

    if (! found.isEmpty())
    {
        found.sort (true);
        bankList = found;
    }
}

void VirtualInstrument::listProgramFiles (const juce::String& bankName)
{
    programFileNames.clear();

    const auto folder = instrumentFolder();

    if (folder == juce::File() || bankName.isEmpty() || ! PresetPaths::isSafeName (bankName))
        return;

    // Joined as a name: a bank named "~..." is no home folder.
    const auto banks = folder.getChildFile (pluginName == ceranthName() ? "Ceranth3Banks" : "Bank Folder");
    const auto bank = FileNames::child (banks, bankName);

    // Listed from the folder's own bytes: a name that is no UTF-8 never
    // reaches JUCE's decoder, and is left out, as no text opens it.
    FileNames::eachEntry (bank, [&] (const FileNames::Entry& entry)
    {
        if (entry.name.endsWithIgnoreCase (".fxp") && ! entry.isDirectory())
            programFileNames.add (FileNames::child (bank, entry.name).getFileNameWithoutExtension());
    });

    programFileNames.sort (true);
}

juce::String VirtualInstrument::getHostedProgramName (int index) const
{
    return withInstance ([this, index] (juce::AudioPluginInstance* p)
    {
        if (p == nullptr)
            return juce::String();

        if (pluginName != tetrinName)
            return HostedProgramName::read (*p, index);

        float codes[tetrinNameLength] {};
        const auto& parameters = p->getParameters();

        for (int i = 0; i < tetrinNameLength; ++i)
            if (auto* parameter = parameters[tetrinNameParameter + i])
                codes[i] = parameter->getValue();

        return textFromParameterCodes (codes, tetrinNameLength);
    });
}

//==============================================================================
template <typename Fn>
auto VirtualInstrument::withInstance (Fn&& fn) const -> decltype (fn (nullptr))
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        return fn (hostedPlugin.get());

    const juce::ScopedLock sl (lifetimeLock);
    return fn (hostedPlugin.get());
}

bool VirtualInstrument::hasInstrument() const
{
    return withInstance ([] (juce::AudioPluginInstance* p) { return p != nullptr; });
}

int VirtualInstrument::getHostedParameterCount() const
{
    return withInstance ([] (juce::AudioPluginInstance* p) { return p != nullptr ? p->getParameters().size() : 0; });
}

float VirtualInstrument::getHostedParameter (int index) const
{
    return withInstance ([index] (juce::AudioPluginInstance* p)
    {
        if (p != nullptr)
            if (auto* parameter = p->getParameters()[index])
                return parameter->getValue();

        return 0.0f;
    });
}

void VirtualInstrument::setHostedParameter (int index, float value)
{
    // A value the instrument already holds is not sent again: an instrument
    // that answers every write with a change report would otherwise bounce it
    // straight back into the Easy value that sent it.
    withInstance ([index, value] (juce::AudioPluginInstance* p)
    {
        if (p != nullptr)
            if (auto* parameter = p->getParameters()[index])
                if (parameter->getValue() != value)
                    parameter->setValue (value);
    });
}

juce::String VirtualInstrument::getHostedParameterName (int index, int maximumLength) const
{
    return withInstance ([index, maximumLength] (juce::AudioPluginInstance* p)
    {
        if (p != nullptr)
            if (auto* parameter = p->getParameters()[index])
                return parameter->getName (maximumLength);

        return juce::String();
    });
}

juce::String VirtualInstrument::getHostedParameterText (int index) const
{
    return withInstance ([index] (juce::AudioPluginInstance* p)
    {
        if (p != nullptr)
            if (auto* parameter = p->getParameters()[index])
                return parameter->getCurrentValueAsText();

        return juce::String();
    });
}

void VirtualInstrument::servePendingEasyWrites()
{
    const auto assignments = pendingEasyAssignments.exchange (0);
    const auto values = pendingEasyValueWrites.exchange (0);
    const int B = layerBase (layer);

    // Writing the parameter again runs its side effect here, on the message thread.
    for (int e = 0; e < NUM_EASY_CONTROLS; ++e)
        if ((assignments >> e) & 1u)
            processor.setParameter (B + LAYER_EASY_ASSIGN + e, processor.getParameter (B + LAYER_EASY_ASSIGN + e));

    for (int e = 0; e < NUM_EASY_CONTROLS; ++e)
        if (((values >> e) & 1u) && ! ((assignments >> e) & 1u))
            processor.setParameter (B + LAYER_EASY_VALUE + e, processor.getParameter (B + LAYER_EASY_VALUE + e));
}
