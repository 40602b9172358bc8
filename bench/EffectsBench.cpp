#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include "dsp/TFX_Unit.h"
#include "dsp/TParaEQ.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

// What the send-effect types and the parametric EQ cost per stereo sample,
// each next to the nearest stock JUCE processor doing similar work on the same
// signal, so that a type that is far off the usual price stands out.
//
// Every case runs on the same stereo white noise at -12 dBFS, in blocks of 512
// and of 64 frames. Parameters are set once per block, as the processor does,
// so the smaller block shows what the per-block mapping adds. Before timing,
// each case runs a second of audio so the delay lines and reverb tails are
// full and the timed blocks see steady-state work rather than empty lines.
//
// The "ns_per_sample" column is the time per stereo frame (both channels).

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int noiseFrames = 1 << 15; // a multiple of every block size used here
constexpr int warmUpFrames = 44100;
constexpr int blockSizes[] { 512, 64 };

// Return settings of the unit: volume 0.75 is 0 dB, mix 0.5 is full wet plus
// full dry, pan 0.5 is centre.
constexpr float unityVolume = 0.75f;
constexpr float wetAndDry = 0.5f;
constexpr float centrePan = 0.5f;
constexpr double tempo = 120.0;

struct Noise
{
    std::vector<float> left, right;
};

const Noise& noise()
{
    static const Noise n = []
    {
        // Fixed seed: every run and every case gets the same samples.
        std::mt19937 rng (20240601u);
        const float peak = std::pow (10.0f, -12.0f / 20.0f);
        std::uniform_real_distribution<float> dist (-peak, peak);

        Noise result;
        result.left.resize ((size_t) noiseFrames);
        result.right.resize ((size_t) noiseFrames);
        for (int i = 0; i < noiseFrames; ++i)
        {
            result.left[(size_t) i] = dist (rng);
            result.right[(size_t) i] = dist (rng);
        }
        return result;
    }();
    return n;
}

// A stereo block refilled from the noise before each call, processed in place.
class StereoBlock
{
public:
    explicit StereoBlock (int size) : frames (size), buffer (2, size) {}

    void refill() noexcept
    {
        const auto& n = noise();
        std::memcpy (buffer.getWritePointer (0), n.left.data() + offset, (size_t) frames * sizeof (float));
        std::memcpy (buffer.getWritePointer (1), n.right.data() + offset, (size_t) frames * sizeof (float));
        offset = (offset + frames) % noiseFrames;
    }

    const int frames;
    juce::AudioBuffer<float> buffer;

private:
    int offset = 0;
};

// Warms up, then times `process` on one block per iteration. The copy of the
// noise into the block is inside the timed loop on both sides of every
// comparison; it is a few hundred bytes per channel and well below the noise
// of the measurement.
template <typename Process>
void runBlocks (benchmark::State& state, Process&& process)
{
    StereoBlock block ((int) state.range (0));

    for (int done = 0; done < warmUpFrames; done += block.frames)
    {
        block.refill();
        process (block.buffer);
    }

    for (auto _ : state)
    {
        block.refill();
        process (block.buffer);
        benchmark::DoNotOptimize (block.buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const double frames = (double) state.iterations() * (double) block.frames;
    // Frames per second, inverted: seconds per frame, which the console table
    // prints with its SI prefix (e.g. "12.3ns").
    state.counters["ns_per_sample"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

//==============================================================================
// Send-effect types.

enum class JuceModel
{
    none,
    reverb,
    delayLine,
};

// The stock stand-in for a delay-based type: one linear-interpolating line per
// channel with a one-pole low-pass in a feedback loop, the delay swept by a
// slow sine once per block, and the wet signal added to the dry.
struct DelayModel
{
    float delayMs;
    float feedback;
};

struct FxCase
{
    int type;
    const char* name;
    float params[TFX_Unit::numParams];
    JuceModel model;
    DelayModel delay;
};

// Plain parameter values of the delays: length 0.686 is 2^(12·0.686) ≈ 300 ms,
// feedback 0.8535 is 0.7, filter corners 0.8 / 0.2 about 9 kHz / 90 Hz,
// modulation depth 0.3 at rate 0.3 (a few Hz).
const FxCase fxCases[] {
    { 0, "None", {}, JuceModel::none, {} },
    { 1, "MonoDelay", { 0.686f, 0.0f, 0.8535f, 0.8f, 0.2f, 0.5f, 0.3f, 0.3f, 0.0f, 0.0f },
      JuceModel::delayLine, { 300.0f, 0.7f } },
    { 2, "StereoDelay", { 0.686f, 0.7f, 0.0f, 0.8535f, 0.6f, 0.0f, 0.8f, 0.2f, 0.3f, 0.3f },
      JuceModel::delayLine, { 300.0f, 0.7f } },
    { 3, "MonoTapeDelay", { 0.686f, 0.0f, 0.8535f, 0.8f, 0.2f, 0.5f, 0.3f, 0.3f, 0.0f, 0.0f },
      JuceModel::delayLine, { 300.0f, 0.7f } },
    { 4, "StereoTapeDelay", { 0.686f, 0.7f, 0.0f, 0.8535f, 0.6f, 0.0f, 0.8f, 0.2f, 0.3f, 0.3f },
      JuceModel::delayLine, { 300.0f, 0.7f } },
    // Combs at about 640 and 880 Hz, strong feedback, light tempo-synced sweep.
    { 5, "CombFilter", { 0.5f, 0.85f, 0.3f, 0.5f, 0.55f, 0.8f, 0.3f, 0.6f, 0.0f, 0.0f },
      JuceModel::delayLine, { 1.56f, 0.9f } },
    // Pre-delay 0.3, length 0.75, size 0.8, damping 0.3, spread 0.5, low-pass
    // 0.8, high-pass 0.1, gate off.
    { 6, "HQReverb", { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.0f, 0.5f, 0.5f },
      JuceModel::reverb, {} },
};

void runUnit (benchmark::State& state, const FxCase& c)
{
    // About 15 MB of lines and tables: built once per run, outside the timing.
    auto unit = std::make_unique<TFX_Unit>();
    unit->init ((float) sampleRate);

    // The first call with a new type resets the unit and leaves its return
    // silent for that block; get that out of the way first.
    unit->setParameters (c.type, c.params, unityVolume, wetAndDry, centrePan, tempo);

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        unit->setParameters (c.type, c.params, unityVolume, wetAndDry, centrePan, tempo);

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const int n = buffer.getNumSamples();
        for (int i = 0; i < n; ++i)
            unit->doFx (left[i], right[i], left[i], right[i]);
    });
}

void runJuceReverb (benchmark::State& state, const FxCase&)
{
    juce::dsp::Reverb reverb;
    reverb.prepare ({ sampleRate, (juce::uint32) state.range (0), 2 });

    juce::dsp::Reverb::Parameters p;
    p.roomSize = 0.8f;
    p.damping = 0.3f;
    p.wetLevel = 1.0f;
    p.dryLevel = 1.0f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        reverb.setParameters (p);
        juce::dsp::AudioBlock<float> block (buffer);
        reverb.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void runJuceDelay (benchmark::State& state, const FxCase& c)
{
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    // Same ring length as the unit's lines.
    Line line (TMonoDelay::lineSize - 1);
    line.prepare ({ sampleRate, (juce::uint32) state.range (0), 2 });

    const float baseDelay = c.delay.delayMs * 0.001f * (float) sampleRate;
    const float feedback = c.delay.feedback;
    const float lowPassCoeff = 0.2f;
    const float modDepth = 0.3f;
    const double lfoStep = juce::MathConstants<double>::twoPi * 3.4 / sampleRate * (double) state.range (0);
    double lfoPhase = 0.0;
    float lowPass[2] {};

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        // Up to 12.5 % longer at full depth, as the unit's delays sweep.
        const float sweep = 0.5f + 0.5f * (float) std::sin (lfoPhase);
        lfoPhase = std::fmod (lfoPhase + lfoStep, juce::MathConstants<double>::twoPi);
        line.setDelay (baseDelay * (1.0f + modDepth * 0.125f * sweep));

        const int n = buffer.getNumSamples();
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            float filtered = lowPass[ch];
            for (int i = 0; i < n; ++i)
            {
                const float x = data[i];
                const float y = line.popSample (ch);
                filtered += lowPassCoeff * (y - filtered);
                line.pushSample (ch, x + feedback * filtered);
                data[i] = x + y;
            }
            lowPass[ch] = filtered;
        }
    });
}

//==============================================================================
// Parametric EQ.

struct BandSetting
{
    float gain, frequency, width;
};

// Plain values: +8 dB at 160 Hz, -8 dB at 640 Hz, +4 dB at 2560 Hz, all Q 1.
constexpr BandSetting bands[TParaEQ::numBands] {
    { 0.7f, 0.3f, 0.4f },
    { 0.3f, 0.5f, 0.4f },
    { 0.6f, 0.7f, 0.4f },
};

// Ladder corners: low-pass 0.8 is 5120 Hz, high-pass 0.2 is 80 Hz.
constexpr float lowPassValue = 0.8f;
constexpr float highPassValue = 0.2f;

float plainToHz (float v) { return 20.0f * std::pow (2.0f, 10.0f * v); }
float bandGainFactor (float v) { return juce::Decibels::decibelsToGain (40.0f * v - 20.0f); }
float bandQ (float v) { return std::pow (2.0f, 4.0f - 10.0f * v); }

void runParaEQ (benchmark::State& state, bool bandsOn, bool laddersOn)
{
    TParaEQ eq;
    eq.prepare ((float) sampleRate);
    eq.enabled = true;

    auto setAll = [&]
    {
        for (int b = 0; b < TParaEQ::numBands; ++b)
            eq.setParameters (b, bandsOn, bands[b].gain, bands[b].frequency, bands[b].width);
        eq.setPassFilters (laddersOn, lowPassValue, laddersOn, highPassValue);
    };
    setAll();

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        setAll();

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const int n = buffer.getNumSamples();
        for (int i = 0; i < n; ++i)
            eq.process (left[i], right[i]);
    });
}

void runJuceEQ (benchmark::State& state, bool bandsOn, bool laddersOn)
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) state.range (0), 2 };
    const juce::dsp::ProcessSpec monoSpec { sampleRate, (juce::uint32) state.range (0), 1 };

    // One coefficient set per band, shared by both channels' filters.
    auto makeBand = [] (const BandSetting& s)
    {
        return ArrayCoefficients::makePeakFilter (sampleRate, plainToHz (s.frequency), bandQ (s.width),
                                                  bandGainFactor (s.gain));
    };

    std::array<Coefficients::Ptr, TParaEQ::numBands> coefficients;
    std::array<std::array<Filter, 2>, TParaEQ::numBands> peaks;
    for (int b = 0; b < TParaEQ::numBands; ++b)
    {
        coefficients[(size_t) b] = new Coefficients (makeBand (bands[b]));
        for (auto& f : peaks[(size_t) b])
        {
            f.coefficients = coefficients[(size_t) b];
            f.prepare (monoSpec);
        }
    }

    juce::dsp::LadderFilter<float> lowPass, highPass;
    lowPass.prepare (spec);
    highPass.prepare (spec);
    lowPass.setMode (juce::dsp::LadderFilterMode::LPF24);
    highPass.setMode (juce::dsp::LadderFilterMode::HPF24);
    for (auto* ladder : { &lowPass, &highPass })
    {
        ladder->setResonance (0.0f);
        ladder->setDrive (1.0f);
    }

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);

        if (bandsOn)
        {
            // Recomputed in place every block, as the EQ above does; no allocation.
            for (int b = 0; b < TParaEQ::numBands; ++b)
                *coefficients[(size_t) b] = makeBand (bands[b]);

            for (size_t ch = 0; ch < 2; ++ch)
            {
                auto channel = block.getSingleChannelBlock (ch);
                for (auto& band : peaks)
                    band[ch].process (juce::dsp::ProcessContextReplacing<float> (channel));
            }
        }

        if (laddersOn)
        {
            lowPass.setCutoffFrequencyHz (plainToHz (lowPassValue));
            highPass.setCutoffFrequencyHz (plainToHz (highPassValue));
            lowPass.process (juce::dsp::ProcessContextReplacing<float> (block));
            highPass.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    });
}

struct EqCase
{
    const char* name;
    bool bandsOn, laddersOn;
};

constexpr EqCase eqCases[] {
    { "Bands", true, false },
    { "Ladders", false, true },
    { "BandsAndLadders", true, true },
};

//==============================================================================
// Registration: ours and JUCE's next to each other for each block size, so
// the console table reads as pairs.

// With --benchmark_repetitions, the fastest repetition is the one least
// disturbed by whatever else the machine was doing; report it beside the mean.
void configure (benchmark::internal::Benchmark* b, int blockSize)
{
    b->Arg (blockSize)->ComputeStatistics ("min", [] (const std::vector<double>& v)
    {
        return *std::min_element (v.begin(), v.end());
    });
}

[[maybe_unused]] const bool registered = []
{
    for (const auto& c : fxCases)
    {
        char prefix[16];
        std::snprintf (prefix, sizeof (prefix), "Fx/%02d_", c.type);
        const std::string name = prefix + std::string (c.name);

        for (int blockSize : blockSizes)
        {
            configure (benchmark::RegisterBenchmark (name.c_str(), [&c] (benchmark::State& s) { runUnit (s, c); }),
                       blockSize);

            if (c.model == JuceModel::reverb)
                configure (benchmark::RegisterBenchmark ((name + "_juce").c_str(),
                                                         [&c] (benchmark::State& s) { runJuceReverb (s, c); }),
                           blockSize);
            else if (c.model == JuceModel::delayLine)
                configure (benchmark::RegisterBenchmark ((name + "_juce").c_str(),
                                                         [&c] (benchmark::State& s) { runJuceDelay (s, c); }),
                           blockSize);
        }
    }

    for (const auto& c : eqCases)
    {
        const std::string name = std::string ("Eq/") + c.name;

        for (int blockSize : blockSizes)
        {
            configure (benchmark::RegisterBenchmark (name.c_str(),
                                                     [&c] (benchmark::State& s) { runParaEQ (s, c.bandsOn, c.laddersOn); }),
                       blockSize);
            configure (benchmark::RegisterBenchmark ((name + "_juce").c_str(),
                                                     [&c] (benchmark::State& s) { runJuceEQ (s, c.bandsOn, c.laddersOn); }),
                       blockSize);
        }
    }

    return true;
}();

} // namespace
