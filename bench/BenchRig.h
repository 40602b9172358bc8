#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ScopedHome.h"
#include "processor/PluginProcessor.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <memory>

class VirtualInstrument;

// A processor as a player has it, for the benchmarks: built in a throw-away
// HOME where the four VST 2 test instruments are installed and found by a
// scan, prepared at a given rate and block size, its timers stopped so that a
// benchmark drives the ticks and the blocks itself. Dialogs are scripted, so
// nothing waits for a click.
//
// The sound it can be given is the heaviest the road can carry: an
// instrument in every layer, each holding a note; every layer sending to all
// four effect units, which run two HQ reverbs, the ladder filter and the
// ensemble; all five equalisers on with every band and both pass filters.
class BenchRig
{
public:
    // The catalogue names the instruments are installed under, one per layer.
    static const juce::StringArray instrumentNames;

    BenchRig (double sampleRate, int blockSize);
    // The same in a prepared HOME that stays when the rig goes.
    BenchRig (double sampleRate, int blockSize, const juce::File& homeFolder);
    ~BenchRig();

    PluginProcessor& processor() { return *owned; }
    VirtualInstrument& layer (int L);

    // Loads instrumentNames[L] into layer L (named in its parameters, as the
    // editor's menu does); false when any would not load.
    bool loadInstruments();

    // The heaviest effects, sends and equalisers described above.
    void setHeaviestRoad();

    // One block carrying a note-on for every layer; the test instrument then
    // sounds its last note until told otherwise.
    void startNotes();

    // Blocks of silence in, MIDI-free; what a host does between events.
    void runBlocks (int count);
    // One block, timed from outside.
    void runBlock();

    // One tick of the processor's timer, then of every layer's.
    void tick (int count = 1);

    // Drives a preset load that has been requested to its end, as the timer
    // and the audio thread would: the fade-out, the reload, the hand-over of
    // the instruments' states and the fade-in. Only the ticks are timed; the
    // returned seconds are what the message thread spent. Negative when the
    // load did not run its course.
    double completeLoadTimingTicks();

    int blockSize() const { return block; }
    double sampleRate() const { return rate; }

    // Dialogs the processor showed (for a benchmark to report as an error).
    juce::StringArray messages() const { return dialogs.messages(); }

private:
    void setUp();

    std::unique_ptr<TempHome> tempHome;
    std::unique_ptr<ScopedHome> givenHome;
    ScriptedDialogs dialogs;
    const double rate;
    const int block;
    std::unique_ptr<PluginProcessor> owned;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer noMidi;
};
