#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "BenchRig.h"
#include "layers/VirtualInstrument.h"
#include "params/ParameterIndex.h"
#include "support/FakeInstrument.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

// The whole audio road at its heaviest, per block, at 44.1 kHz in blocks of
// 512 and of 64 frames: four real VST 2 instruments each holding a note (and,
// in Road/FourInstrumentsNoNotes, the same with no note played), every
// layer sending to four effect units (two HQ reverbs, the ladder filter, the
// ensemble), all five equalisers with every band and both pass filters on,
// the soft clipper on.
//
// Columns: "us_per_block", and "rt_pct", the share of the block's real-time
// budget (block / 44100 s) that one core spends on it.
//
// What the host itself costs is measured three ways, because no single one
// is exact:
// - Road/FourInstruments minus Road/InstrumentsAlone (the same four
//   instruments, same notes, called directly and nothing else);
// - Road/HostWithStandIns: in-process stand-ins that only fill their buffers
//   with a constant, so the effects and equalisers work on a signal;
// - Road/HostEmptyLayers: no instruments at all; the effects run their tails
//   down and then work on silence.
//
// Before timing, each case runs a second of audio so that delay lines and
// reverb tails are full.

namespace
{

constexpr double sampleRate = 44100.0;

// Runs the timed loop and adds the two columns, from the wall-clock time of
// the whole loop.
template <typename Block>
void timeBlocks (benchmark::State& state, int block, Block&& runOne)
{
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
        runOne();

    const double seconds = secondsSince (start);
    const auto n = (double) juce::jmax<juce::int64> (1, state.iterations());
    state.counters["us_per_block"] = 1.0e6 * seconds / n;
    state.counters["rt_pct"] = 100.0 * seconds / (n * block / sampleRate);
}

void warmUp (BenchRig& rig)
{
    rig.runBlocks ((int) (sampleRate / rig.blockSize()) + 1);
}

// The heaviest road with the four instruments loaded, playing held notes
// unless told otherwise, warmed up for a second; false (and the benchmark
// skipped) when they did not load.
bool prepareFullRoad (BenchRig& rig, benchmark::State& state, bool playing = true)
{
    if (! rig.loadInstruments())
    {
        state.SkipWithError ("the test instruments did not load");
        return false;
    }

    rig.setHeaviestRoad();
    if (playing)
        rig.startNotes();
    warmUp (rig);
    return true;
}

void Road_FourInstruments (benchmark::State& state)
{
    const int block = (int) state.range (0);
    BenchRig rig (sampleRate, block);

    if (! prepareFullRoad (rig, state))
        return;

    timeBlocks (state, block, [&rig] { rig.runBlock(); });
}

// The same road idle: an instrument in every layer, no note played. The
// effects and equalisers then work on silence, where their states sit at the
// offsets that guard them from denormal numbers; this case shows whether the
// road pays for that.
void Road_FourInstrumentsNoNotes (benchmark::State& state)
{
    const int block = (int) state.range (0);
    BenchRig rig (sampleRate, block);

    if (! prepareFullRoad (rig, state, false))
        return;

    timeBlocks (state, block, [&rig] { rig.runBlock(); });
}

void Road_InstrumentsAlone (benchmark::State& state)
{
    const int block = (int) state.range (0);
    BenchRig rig (sampleRate, block);

    if (! prepareFullRoad (rig, state))
        return;

    std::array<juce::AudioPluginInstance*, NUM_LAYERS> instruments {};
    std::array<juce::AudioBuffer<float>, NUM_LAYERS> buffers;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        instruments[(size_t) L] = rig.layer (L).hostedPlugin.get();
        const int channels = juce::jmax (2, instruments[(size_t) L]->getTotalNumOutputChannels());
        buffers[(size_t) L].setSize (channels, block);
    }

    juce::MidiBuffer none;

    timeBlocks (state, block, [&]
    {
        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            buffers[(size_t) L].clear();
            instruments[(size_t) L]->processBlock (buffers[(size_t) L], none);
        }
    });

    // Proof that they sound: the largest sample of the last blocks.
    float peak = 0.0f;
    for (auto& b : buffers)
        peak = juce::jmax (peak, b.getMagnitude (0, b.getNumSamples()));
    state.counters["peak"] = peak;
}

void Road_HostWithStandIns (benchmark::State& state)
{
    const int block = (int) state.range (0);
    BenchRig rig (sampleRate, block);

    // Levels well inside full scale, unequal so that the two sides differ.
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        auto fake = std::make_unique<FakeInstrument> (juce::StringArray {});
        fake->outputLevels = { 0.2f + 0.05f * (float) L, -0.15f };
        rig.layer (L).hostedPlugin = std::move (fake);
    }

    rig.setHeaviestRoad();
    warmUp (rig);

    timeBlocks (state, block, [&rig] { rig.runBlock(); });
}

void Road_HostEmptyLayers (benchmark::State& state)
{
    const int block = (int) state.range (0);
    BenchRig rig (sampleRate, block);

    rig.setHeaviestRoad();
    warmUp (rig);

    timeBlocks (state, block, [&rig] { rig.runBlock(); });
}

} // namespace

void configureRoad (benchmark::internal::Benchmark* b)
{
    reportFastestRepetition (b->ArgName ("block")->Arg (512)->Arg (64));
}

BENCHMARK (Road_FourInstruments)->Apply (configureRoad);
BENCHMARK (Road_FourInstrumentsNoNotes)->Apply (configureRoad);
BENCHMARK (Road_InstrumentsAlone)->Apply (configureRoad);
BENCHMARK (Road_HostWithStandIns)->Apply (configureRoad);
BENCHMARK (Road_HostEmptyLayers)->Apply (configureRoad);
