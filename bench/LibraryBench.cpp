#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "BenchRig.h"
#include "PresetLibrary.h"
#include "ScopedHome.h"
#include "layers/VirtualInstrument.h"
#include "params/ParameterIndex.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <chrono>
#include <memory>

// What a player waits for outside the audio road: loading a preset with four
// instruments, the state chunk written and read, the tag scan over a library
// of 10,000 presets in 100 banks, and start-up with that library present.
//
// The library is made once per run, in a HOME of its own, by the processor's
// own save path: a processor holding the four test instruments and the
// heaviest effects saves every preset, each with tags of its own. Its files
// stay in the page cache, so the scan and start-up figures are warm-cache
// figures: what a player meets the second time, not after a reboot.

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int bankCount = 100;
constexpr int presetsPerBank = 100;
constexpr int starredCount = 100;

// The 10,000-preset library, made on first use and removed at exit.
PresetLibrary& library()
{
    static PresetLibrary instance (bankCount, presetsPerBank, starredCount);
    return instance;
}

//==============================================================================
void Library_TagScan (benchmark::State& state)
{
    auto& lib = library();
    if (! lib.ok)
    {
        state.SkipWithError ("the library could not be made");
        return;
    }

    BenchRig rig (sampleRate, blockSize, lib.folder);
    auto& p = rig.processor();

    for (auto _ : state)
        p.scanBankPresetTag();

    state.counters["presets"] = (double) p.presetTagTable.size();
    state.counters["starred"] = (double) std::count_if (p.presetTagTable.begin(), p.presetTagTable.end(),
                                                         [] (const presetBankTag& r) { return r.starred; });
    state.counters["library_made_s"] = lib.madeInSeconds;
}

// Constructing the processor with the library present: the settings, the
// known-instrument list (already written by an earlier scan, so no
// instrument is loaded), the bank table and the tag scan.
void Library_StartUp (benchmark::State& state)
{
    auto& lib = library();
    if (! lib.ok)
    {
        state.SkipWithError ("the library could not be made");
        return;
    }

    ScopedHome home (lib.folder);
    ScriptedDialogs dialogs;
    int presets = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<PluginProcessor>();
        state.SetIterationTime (secondsSince (start));

        presets = processor->presetTagTable.size();
        processor->stopTimer();
        processor.reset();
    }

    state.counters["presets"] = presets;
}

//==============================================================================
// A preset with four instruments, loaded by name through the processor's
// deferred load, driven as the timer and audio thread would drive it. The
// time is the message thread's: the request (which unloads the four
// instruments) and every tick up to the end of the load (the reload reads
// the file, applies it and loads the four instruments again; ten ticks later
// they get their states back). The two fades of 101 blocks each run in
// between, untimed: they are the audio thread's, and their length is a
// design choice, not a cost.
void Preset_LoadFourInstruments (benchmark::State& state)
{
    BenchRig rig (sampleRate, blockSize);
    auto& p = rig.processor();

    if (! rig.loadInstruments())
    {
        state.SkipWithError ("the test instruments did not load");
        return;
    }

    rig.setHeaviestRoad();
    rig.startNotes();
    p.SaveMasterPreset ("Four Layers", true);

    double requestSeconds = 0.0, tickSeconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        p.loadPreset ("Four Layers");
        const auto request = secondsSince (start);
        const auto ticks = rig.completeLoadTimingTicks();

        if (ticks < 0.0)
        {
            state.SkipWithError ("the load did not run its course");
            break;
        }

        requestSeconds += request;
        tickSeconds += ticks;
        state.SetIterationTime (request + ticks);
    }

    int loaded = 0;
    for (int L = 0; L < NUM_LAYERS; ++L)
        loaded += rig.layer (L).hasInstrument() ? 1 : 0;

    if (loaded != NUM_LAYERS || ! rig.messages().isEmpty())
        state.SkipWithError ("the preset did not come back with its four instruments");

    const auto n = (double) juce::jmax<juce::int64> (1, state.iterations());
    state.counters["request_ms"] = 1000.0 * requestSeconds / n;
    state.counters["ticks_ms"] = 1000.0 * tickSeconds / n;
}

//==============================================================================
// The state chunk, with the four instruments loaded and without any. Reading
// a chunk that names instruments unloads and loads them again; the states
// they are handed ten ticks later are not part of the read.
void prepareChunkRig (BenchRig& rig, bool withInstruments, benchmark::State& state)
{
    if (withInstruments && ! rig.loadInstruments())
        state.SkipWithError ("the test instruments did not load");

    rig.setHeaviestRoad();
}

void Chunk_Write (benchmark::State& state)
{
    BenchRig rig (sampleRate, blockSize);
    prepareChunkRig (rig, state.range (0) != 0, state);

    juce::MemoryBlock chunk;

    for (auto _ : state)
    {
        rig.processor().getStateInformation (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }

    state.counters["bytes"] = (double) chunk.getSize();
}

void Chunk_Read (benchmark::State& state)
{
    BenchRig rig (sampleRate, blockSize);
    const bool withInstruments = state.range (0) != 0;
    prepareChunkRig (rig, withInstruments, state);

    juce::MemoryBlock chunk;
    rig.processor().getStateInformation (chunk);

    for (auto _ : state)
    {
        rig.processor().setStateInformation (chunk.getData(), (int) chunk.getSize());

        // The pending hand-over of the instruments' states and the end of
        // the load, outside the timing.
        state.PauseTiming();
        rig.tick (11);
        state.ResumeTiming();
    }

    int loaded = 0;
    for (int L = 0; L < NUM_LAYERS; ++L)
        loaded += rig.layer (L).hasInstrument() ? 1 : 0;

    if (loaded != (withInstruments ? NUM_LAYERS : 0) || ! rig.messages().isEmpty())
        state.SkipWithError ("the chunk did not bring the sound back");

    state.counters["bytes"] = (double) chunk.getSize();
}

} // namespace

BENCHMARK (Preset_LoadFourInstruments)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (30);
BENCHMARK (Chunk_Write)->ArgName ("instruments")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (Chunk_Read)->ArgName ("instruments")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (Library_TagScan)->Unit (benchmark::kMillisecond);
BENCHMARK (Library_StartUp)->UseManualTime()->Unit (benchmark::kMillisecond);
