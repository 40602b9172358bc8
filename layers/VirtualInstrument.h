#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "layers/MissingInstrumentState.h"
#include "params/RelaxedAtomic.h"

#include <array>
#include <bitset>
#include <memory>

class PluginProcessor;

// One layer: at most one hosted instrument, the layer's share of the MIDI and
// the deferred loading and unloading of its instrument.
//
// Threads. Only the message thread creates, replaces and deletes the
// instance (a host restoring a state on a thread of its own has the processor
// hand the chunk to the message thread); the audio thread runs it, and other
// threads (a host saving a state) may use it under lifetimeLock.
// Every change of hostedPlugin is made while holding lifetimeLock and then
// instanceLock. The audio thread only ever tries instanceLock: when it is
// taken, the layer is silent for one block rather than running an instance
// that is going away. Other threads take lifetimeLock alone, so a slow call
// into an instrument from there (its state, asked for by a host saving)
// never silences the audio.
// The MIDI settings are written by the parameter setter on any thread and read
// on the audio thread, so each is a lock-free atomic.
class VirtualInstrument : public juce::AudioProcessorListener,
                          public juce::Timer
{
public:
    VirtualInstrument (PluginProcessor& owner, int layerIndex);
    ~VirtualInstrument() override;

    //==============================================================================
    // Loading and unloading (message thread).

    // Loads the described instrument; true when it is loaded or was already
    // loaded under the same name, false when it could not be created (the layer
    // is then marked missing and an alert is shown).
    bool loadPlugin (const juce::PluginDescription& description);
    // The same without the alert, for a caller that tells the user itself:
    // on failure, error holds why.
    bool loadPluginQuietly (const juce::PluginDescription& description, juce::String& error);
    void unloadPluginNow();
    // Unloads at once, or, when the instrument's editor window is open, closes
    // the window and unloads ten timer ticks later.
    void unloadPluginDelayed();

    // Sets the processor's two zone-instrument flags of this layer from
    // pluginName: any "Thudra" instrument, and "Thudra2" among them.
    void markInstrumentFamily();

    void timerCallback() override;

    //==============================================================================
    // Banks and programs (message thread).

    // The loaded instrument's own folder: applications / "Velmorane" /
    // pluginName; an invalid File while the name is not one plain path
    // component.
    juce::File instrumentFolder() const;

    // Lists the loaded instrument's banks into bankList, sorted without regard
    // to letter case: the folders in its "Bank Folder" ("Ceranth3Banks" for
    // "Ceranth 3") for an instrument that keeps banks as folders, else the
    // ".fxb" files in its "Banks" folder. Empties programFileNames. When
    // nothing is found, bankList stays as it was.
    void rebuildBankList();

    // Lists the ".fxp" programs of one bank of a bank-folder instrument into
    // programFileNames (names without extension, sorted without regard to
    // letter case). The bank name comes from the instrument: anything but one
    // plain path component lists nothing, so no name can reach outside the
    // instrument's bank root.
    void listProgramFiles (const juce::String& bankName);

    // The name of program `index` of the loaded instrument ("" without one),
    // read from its bytes by HostedProgramName.
    // "Tetrin2" spells the name of its current program in its parameters 210
    // to 237, whatever the index.
    juce::String getHostedProgramName (int index) const;

    //==============================================================================
    // The audio thread's part: builds the layer's MIDI from the block's incoming
    // MIDI (left unchanged) and runs the instrument on the buffer. A layer
    // without an instrument, or one being loaded or unloaded, leaves the buffer
    // as it came.
    void processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& incomingMidi);

    // Sizes the layer's own MIDI buffer so that processBlock never allocates.
    void reserveMidi (int bytes);

    // Queues a program change or bank select (any message of up to three
    // bytes) for the next block that plays; false when it cannot be queued.
    bool queueMidiMessage (const juce::MidiMessage& message);

    // Queues a program change on MIDI channel 1 for the hosted instrument; a
    // program outside 0..126 (a negative one too) is sent as 127. Programs
    // queued before the next block replace each other: that block sends only
    // the last one (a bank select queued between them keeps both).
    void setMidiProgram (int program);

    //==============================================================================
    // The hosted instrument's parameters, as the parameter model reaches them.
    // Without an instrument: no parameters, reads give 0 and writes do nothing.
    bool hasInstrument() const;
    int getHostedParameterCount() const;
    float getHostedParameter (int index) const;
    void setHostedParameter (int index, float value);
    juce::String getHostedParameterName (int index, int maximumLength) const;
    // The instrument's own text of its parameter's current value ("" without it).
    juce::String getHostedParameterText (int index) const;

    //==============================================================================
    // Easy controls: twelve pairs of layer parameters, an assignment (which
    // hosted parameter, index encoded; in use only when 0 < a < the instrument's
    // parameter count) and a value that mirrors that hosted parameter.

    // The instrument reports a parameter change (on whatever thread it likes):
    // the first Easy control in use on that parameter takes the value, the host
    // is told and the preset counts as edited. Beyond what the parameter setter
    // and the host notification do, it takes no lock and allocates nothing, so
    // an instrument may call it from its audio thread. See the implementation
    // for instruments that answer a write with a report of their own.
    void audioProcessorParameterChanged (juce::AudioProcessor* instance, int index, float value) override;
    // The instrument reports a change of its own (a program, say): the Easy
    // values are fetched again and the layer page is asked to rebuild.
    void audioProcessorChanged (juce::AudioProcessor* instance, const ChangeDetails&) override;

    // Reads every Easy value in use straight from the instrument into the
    // parameter array (no setter, no host notification, no change flag), brings
    // the multi-control slots aimed at them up to date and sets refreshUI.
    void fetchEasyParams();
    // The same without refreshUI; nothing at all while the layer is empty.
    void updateEasyParameters();
    // The catalogue's default assignments for the loaded instrument, each Easy
    // value taking up its hosted parameter's value; only refreshUI without a
    // catalogue row.
    void setEasyDefaults();
    // Appends the twelve assignments as decimal integers, one line each; appends
    // nothing for an instrument outside the catalogue.
    void getEasyParameters (juce::StringArray& lines) const;
    // Sets the assignments from the first min (count, lines, 12) lines, each
    // read as its leading decimal integer (0 when it has none) and clamped to
    // -32767..32767. Assignments past the lines given stay as they are.
    void setEasyParameters (const juce::StringArray& lines, int count);

    //==============================================================================
    PluginProcessor& processor;
    const int layer;

    std::unique_ptr<juce::AudioPluginInstance> hostedPlugin;
    juce::CriticalSection lifetimeLock, instanceLock;

    juce::String pluginName;
    juce::String missingPluginName;
    std::atomic<bool> pluginMissing { false };
    // The missing instrument's state, as the sound that named it held it.
    MissingInstrumentState missingState;
    // The byte size recorded for the instrument's state when it was loaded;
    // 0 without an instrument. Changed only with hostedPlugin, under both
    // locks, so that a host saving on another thread finds the two agreeing.
    int hostedStateSize = 0;
    std::atomic<bool> loading { false };
    std::atomic<bool> unloading { false };
    int loadCountdown = -1;
    int unloadCountdown = -1;
    juce::PluginDescription pendingDescription;
    int currentProgram = -1;
    juce::String currentProgramName;
    std::atomic<bool> refreshUI { false };
    juce::StringArray bankList, programFileNames;
    // The bank that "Ceranth 3" reports (an index into bankList); written
    // from whatever thread the instrument reports its program change on.
    std::atomic<int> hostedBankIndex { 0 };
    juce::StringArray hostedParameterNames;
    juce::String layoutName;
    // Where the layout named by layoutName lies: the file it was loaded from
    // or saved to, which a save may have put outside the layouts folder.
    juce::File layoutFile;

    // MIDI settings (written by the parameter setter).
    RelaxedAtomic<int> midiChannel { 0 };
    std::array<RelaxedAtomic<float>, 8> midiFilter {};
    RelaxedAtomic<int> userCC1 { 0 }, userCC2 { 0 };
    RelaxedAtomic<int> keyRangeMin { 0 }, keyRangeMax { 127 };
    RelaxedAtomic<int> velocityRangeMin { 0 }, velocityRangeMax { 127 };
    RelaxedAtomic<int> transpose { 0 };
    RelaxedAtomic<bool> allNotesOffRequest { false };
    std::array<RelaxedAtomic<int>, 40> zoneRanges {};

    // The keys held in each trigger zone; audio thread only. Other threads ask
    // for them to be emptied through clearZoneNotesRequest.
    std::array<std::bitset<128>, 10> heldZoneNotes {};
    std::atomic<bool> clearZoneNotesRequest { false };

    // Easy writes that arrived on the audio thread (a MIDI controller mapped to
    // an Easy control). Talking to an instrument's parameters can wait on the
    // instrument's own lock, which its editor and state calls hold on the
    // message thread, so the audio thread only marks them here; the layer's
    // timer carries them out. One bit per Easy control.
    std::atomic<juce::uint32> pendingEasyValueWrites { 0 }, pendingEasyAssignments { 0 };
    void servePendingEasyWrites();

    // Program changes and bank selects waiting for the next block, in order.
    // The message thread pushes and the audio thread pops through a lock-free
    // FIFO of packed short messages; pendingMidiFlag tells whether any wait.
    std::atomic<bool> pendingMidiFlag { false };

    // The note each trigger zone plays.
    static constexpr int zoneNotes[10] = { 60, 62, 64, 65, 61, 63, 66, 67, 68, 69 };

private:
    // Gives the instrument's host wrapper reserved MIDI storage (see the source).
    void warmUpMidiStorage (juce::AudioPluginInstance& plugin);

    // Runs fn with the instance while it cannot be deleted. The message thread
    // is the one that replaces instances, so it uses it directly; any other
    // thread holds the instance lock for the call.
    template <typename Fn>
    auto withInstance (Fn&& fn) const -> decltype (fn (nullptr));

    float layerParameter (int offset) const;
    void buildLayerMidi (const juce::MidiBuffer& incoming);
    void addZoneMessages (const juce::MidiMessage& message, int samplePosition);
    void releaseMultiControlsOnEasyValues();
    void applyEasyDefaults (int row);
    void refreshEasyValues();
    // Takes the instance out of the layer (with the size of its state).
    std::unique_ptr<juce::AudioPluginInstance> takeInstance();
    // The byte size the layer records for a new instance's state (row: its
    // catalogue row).
    static int measureStateSize (juce::AudioPluginInstance& plugin, int row);
    static void disposeInstance (std::unique_ptr<juce::AudioPluginInstance> instance, VirtualInstrument* listener);

    juce::MidiBuffer layerMidi;

    static constexpr int pendingMidiCapacity = 32;
    juce::AbstractFifo pendingMidiFifo { pendingMidiCapacity };
    std::array<juce::uint32, pendingMidiCapacity> pendingMidiData {};
    // A program change (packed as in the queue, 0: none) that found the queue
    // full; the audio thread sends it after everything the queue held.
    std::atomic<juce::uint32> overflowProgramChange { 0 };

    // The thread that is mirroring a hosted change into an Easy value, or null.
    // A report arriving on that same thread meanwhile is the instrument
    // answering our own write-back, and is not mirrored again.
    std::atomic<juce::Thread::ThreadID> easyMirrorThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualInstrument)
};
