#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "EffectUnitBench.h"
#include "dsp/FxType.h"
#include "dsp/TFX_Unit.h"
#include "params/ParameterText.h"

#include <chrono>
#include <cstdio>
#include <string>

// Every model of the filter engine (type 29) on silence and on noise, in
// blocks of 512 frames, with nothing around the unit: the caller sets no
// floating-point mode (neither does BenchMain.cpp), as a host or a test that
// calls the unit directly would not. Silence is an idle preset or an empty
// layer: after the first second the filters' states sit at the small offsets
// that keep them out of denormal numbers, and whatever those offsets meet on
// their way (cubes, products of products) may still fall below the normal
// range, which costs many times an ordinary operation unless flush-to-zero is
// on. A model that is slower on silence than on noise pays that price.
//
// Each case runs two units side by side, one fed silence and one fed the
// -12 dBFS noise of the effect benchmarks, a block of each in turn, so that
// both see the same load of the machine. Columns, per stereo frame:
// "silence_ns", "noise_ns" and their ratio "silence_per_noise".

namespace
{

using namespace EffectUnitBench;

constexpr int blockSize = 512;

// The model's menu text without spaces ("12 LP2" becomes "12LP2").
std::string modelName (int model)
{
    return ParameterText::effectParameterText (fxFilter, 0, filterParams (model)).removeCharacters (" ").toStdString();
}

// One block through the unit in place, parameters first, as the processor runs it.
void processUnit (TFX_Unit& unit, const Params& params, juce::AudioBuffer<float>& buffer)
{
    unit.setParameters (fxFilter, params.data(), unityVolume, wetAndDry, centrePan, tempo);
    unit.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
}

void FilterModel (benchmark::State& state, int model)
{
    const int frames = (int) state.range (0);
    const auto params = filterParams (model);

    auto quiet = makeUnit (fxFilter, params);
    auto loud = makeUnit (fxFilter, params);

    juce::AudioBuffer<float> silence (2, frames);
    StereoBlock noisy (frames);

    auto runSilence = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::clear (silence.getWritePointer (ch), frames);
        processUnit (*quiet, params, silence);
    };

    auto runNoise = [&]
    {
        noisy.refill();
        processUnit (*loud, params, noisy.buffer);
    };

    for (int done = 0; done < warmUpFrames; done += frames)
    {
        runSilence();
        runNoise();
    }

    double silenceSeconds = 0.0, noiseSeconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        runSilence();
        const auto middle = std::chrono::steady_clock::now();
        runNoise();
        noiseSeconds += secondsSince (middle);
        silenceSeconds += std::chrono::duration<double> (middle - start).count();

        benchmark::DoNotOptimize (silence.getReadPointer (0));
        benchmark::DoNotOptimize (noisy.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const double totalFrames = (double) juce::jmax<benchmark::IterationCount> (1, state.iterations()) * frames;
    state.counters["silence_ns"] = 1.0e9 * silenceSeconds / totalFrames;
    state.counters["noise_ns"] = 1.0e9 * noiseSeconds / totalFrames;
    state.counters["silence_per_noise"] = noiseSeconds > 0.0 ? silenceSeconds / noiseSeconds : 0.0;
}

[[maybe_unused]] const bool registered = []
{
    for (int model = 0; model < numFilterModels; ++model)
    {
        char prefix[24];
        std::snprintf (prefix, sizeof (prefix), "FilterModel/%02d_", model);
        const std::string name = prefix + modelName (model);

        reportFastestRepetition (benchmark::RegisterBenchmark (name.c_str(), [model] (benchmark::State& s)
                                                               { FilterModel (s, model); }))
            ->Arg (blockSize);
    }

    return true;
}();

} // namespace
