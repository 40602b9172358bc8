#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include "BenchTiming.h"
#include "EffectUnitBench.h"
#include "dsp/AvxSupport.h"
#include "dsp/TFX_Unit.h"
#include "dsp/TParaEQ.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

using EffectUnitBench::centrePan;
using EffectUnitBench::filterParams;
using EffectUnitBench::Params;
using EffectUnitBench::sampleRate;
using EffectUnitBench::StereoBlock;
using EffectUnitBench::tempo;
using EffectUnitBench::unityVolume;
using EffectUnitBench::warmUpFrames;
using EffectUnitBench::wetAndDry;

constexpr int blockSizes[] { 512, 64 };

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

// The stock processor each type is set beside. The stand-ins are chosen for
// doing the same kind of work per sample (a swept delay, an all-pass chain, a
// carrier, a shaper, a short FIR, a detector, a swept filter), not for
// sounding alike.
enum class JuceModel
{
    none,
    reverb,     // juce::dsp::Reverb
    delayLine,  // juce::dsp::DelayLine with a filtered feedback loop, swept per block
    chorus,     // juce::dsp::Chorus
    phaser,     // juce::dsp::Phaser
    ringMod,    // sine carrier times the signal, blended with the dry
    autoPan,    // sine carrier moving the two channel gains against each other
    tremolo,    // sine carrier moving both channel gains together
    waveShaper, // juce::dsp::Gain into juce::dsp::WaveShaper (std::tanh)
    fir,        // juce::dsp::FIR::Filter, 64 taps per channel
    compressor, // juce::dsp::Compressor
    noiseGate,  // juce::dsp::NoiseGate
    svf,        // juce::dsp::StateVariableTPTFilter low-pass stages, swept per block
    ladder,     // juce::dsp::LadderFilter (then optional SVF stages), swept per block
    bandBank,   // four juce::dsp::IIR band-passes in parallel, recomputed per block
    gain,       // juce::dsp::Gain switched in steps
};

const char* juceModelName (JuceModel m)
{
    switch (m)
    {
        case JuceModel::none:       return "-";
        case JuceModel::reverb:     return "Reverb";
        case JuceModel::delayLine:  return "DelayLine";
        case JuceModel::chorus:     return "Chorus";
        case JuceModel::phaser:     return "Phaser";
        case JuceModel::ringMod:    return "SineCarrier(ring)";
        case JuceModel::autoPan:    return "SineCarrier(pan)";
        case JuceModel::tremolo:    return "SineCarrier(tremolo)";
        case JuceModel::waveShaper: return "WaveShaper(tanh)";
        case JuceModel::fir:        return "FIR64";
        case JuceModel::compressor: return "Compressor";
        case JuceModel::noiseGate:  return "NoiseGate";
        case JuceModel::svf:        return "StateVariableTPTFilter";
        case JuceModel::ladder:     return "LadderFilter";
        case JuceModel::bandBank:   return "IIR band-pass x4";
        case JuceModel::gain:       return "Gain";
    }
    return "?";
}

// What the stand-in is set to. Only the fields its model reads matter; the
// helpers below fill the ones each model uses.
struct JuceStandIn
{
    JuceModel model = JuceModel::none;
    float delayMs = 0.0f, feedback = 0.0f; // delay lines, chorus, comb
    float rateHz = 0.0f, depth = 0.0f;     // LFO or carrier; for filters the sweep in octaves
    float frequency = 0.0f;                // filter cutoff or phaser centre, Hz
    float resonance = 0.0f;                // SVF: Q; ladder: 0..1
    int svfStages = 0;                     // SVF low-passes in series
    float levelDb = 0.0f;                  // shaper drive, compressor/gate threshold
    float ratio = 1.0f, attackMs = 0.0f, releaseMs = 0.0f;
};

constexpr JuceStandIn noStandIn() { return {}; }
constexpr JuceStandIn reverbStandIn() { return { JuceModel::reverb }; }

constexpr JuceStandIn delayStandIn (float ms, float feedback)
{
    return { JuceModel::delayLine, ms, feedback };
}

constexpr JuceStandIn chorusStandIn (float centreMs, float feedback, float rateHz, float depth)
{
    return { JuceModel::chorus, centreMs, feedback, rateHz, depth };
}

constexpr JuceStandIn phaserStandIn (float centreHz, float feedback, float rateHz, float depth)
{
    JuceStandIn s { JuceModel::phaser, 0.0f, feedback, rateHz, depth };
    s.frequency = centreHz;
    return s;
}

constexpr JuceStandIn carrierStandIn (JuceModel model, float hz, float depth)
{
    return { model, 0.0f, 0.0f, hz, depth };
}

constexpr JuceStandIn dynamicsStandIn (JuceModel model, float thresholdDb, float ratio, float attackMs, float releaseMs)
{
    JuceStandIn s { model };
    s.levelDb = thresholdDb;
    s.ratio = ratio;
    s.attackMs = attackMs;
    s.releaseMs = releaseMs;
    return s;
}

constexpr JuceStandIn shaperStandIn (float driveDb)
{
    JuceStandIn s { JuceModel::waveShaper };
    s.levelDb = driveDb;
    return s;
}

constexpr JuceStandIn filterStandIn (JuceModel model, float hz, float resonance, int svfStages,
                                     float lfoHz = 0.0f, float octaves = 0.0f)
{
    JuceStandIn s { model, 0.0f, 0.0f, lfoHz, octaves, hz, resonance, svfStages };
    return s;
}

struct FxCase
{
    int type;
    const char* name;
    Params params;
    JuceStandIn juce;
};

// The JUCE side of the filter cases: the same 1280 Hz swept by ±0.9 octave
// (depth 0.3 squared, times the ten octaves of the cutoff range) at 0.86 Hz.
constexpr float filterHz = 1280.0f;
constexpr float filterLfoHz = 0.86f;
constexpr float filterSweepOctaves = 0.9f;

// Plain parameter values of the delays: length 0.686 is 2^(12·0.686) ≈ 300 ms,
// feedback 0.8535 is 0.7, filter corners 0.8 / 0.2 about 9 kHz / 90 Hz,
// modulation depth 0.3 at rate 0.3 (a few Hz).
//
// Elsewhere: free LFO speeds s run at 0.0067·2^(10·s) Hz (0.7 ≈ 0.86 Hz),
// band corners 0.9 / 0.1 are about 19 kHz / 43 Hz, and synced lengths 0.5 are
// an eighth of a bar (250 ms at 120 BPM).
const FxCase fxCases[] {
    { 0, "None", {}, noStandIn() },
    { 1, "MonoDelay", { 0.686f, 0.0f, 0.8535f, 0.8f, 0.2f, 0.5f, 0.3f, 0.3f, 0.0f, 0.0f },
      delayStandIn (300.0f, 0.7f) },
    { 2, "StereoDelay", { 0.686f, 0.7f, 0.0f, 0.8535f, 0.6f, 0.0f, 0.8f, 0.2f, 0.3f, 0.3f },
      delayStandIn (300.0f, 0.7f) },
    { 3, "MonoTapeDelay", { 0.686f, 0.0f, 0.8535f, 0.8f, 0.2f, 0.5f, 0.3f, 0.3f, 0.0f, 0.0f },
      delayStandIn (300.0f, 0.7f) },
    { 4, "StereoTapeDelay", { 0.686f, 0.7f, 0.0f, 0.8535f, 0.6f, 0.0f, 0.8f, 0.2f, 0.3f, 0.3f },
      delayStandIn (300.0f, 0.7f) },
    // Combs at about 640 and 880 Hz, strong feedback, light tempo-synced sweep.
    { 5, "CombFilter", { 0.5f, 0.85f, 0.3f, 0.5f, 0.55f, 0.8f, 0.3f, 0.6f, 0.0f, 0.0f },
      delayStandIn (1.56f, 0.9f) },
    // Pre-delay 0.3, length 0.75, size 0.8, damping 0.3, spread 0.5, low-pass
    // 0.8, high-pass 0.1, gate off.
    { 6, "HQReverb", { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.0f, 0.5f, 0.5f }, reverbStandIn() },

    // Choruses: 15 ms longest delay, half-depth sweep at 0.86 Hz, the right
    // LFO 1.6 times faster, about 22 samples of widening.
    { 7, "Chorus", { 0.3f, 0.5f, 0.7f, 0.0f, 0.2f, 0.3f, 0.9f, 0.1f, 0.0f, 0.0f },
      chorusStandIn (10.0f, 0.0f, 0.86f, 0.5f) },
    { 8, "TapeChorus", { 0.3f, 0.5f, 0.7f, 0.0f, 0.2f, 0.3f, 0.9f, 0.1f, 0.0f, 0.0f },
      chorusStandIn (10.0f, 0.0f, 0.86f, 0.5f) },
    // The same chorus into a 250 ms echo, feedback 0.4, echo at half level.
    { 9, "ChorusDelay", { 0.3f, 0.5f, 0.7f, 0.0f, 0.2f, 0.5f, 0.4f, 0.5f, 0.0f, 0.0f },
      chorusStandIn (10.0f, 0.4f, 0.86f, 0.5f) },
    // Six voices per side, feedback 0.2, ensemble spread 0.5, stereo spread 0.8.
    { 10, "Ensemble", { 0.3f, 0.5f, 0.7f, 0.0f, 0.2f, 0.5f, 0.8f, 0.9f, 0.1f, 0.0f },
      chorusStandIn (10.0f, 0.2f, 0.86f, 0.5f) },
    // Flangers: about 6 ms swept at 0.43 Hz, depth 0.7, feedback +0.5, LFO pan 0.25.
    { 11, "Flanger", { 0.1f, 0.7f, 0.6f, 0.0f, 0.75f, 0.5f, 0.9f, 0.1f, 0.0f, 0.0f },
      chorusStandIn (3.0f, 0.5f, 0.43f, 0.7f) },
    { 12, "TapeFlanger", { 0.1f, 0.7f, 0.6f, 0.0f, 0.75f, 0.5f, 0.9f, 0.1f, 0.0f, 0.0f },
      chorusStandIn (3.0f, 0.5f, 0.43f, 0.7f) },
    // Phasers: six sections (JUCE's count), mid pitch, feedback 0.5, depth 0.7
    // at 0.43 Hz, a short left/right spread, LFO pan 0.25, (14) Q about 0.5.
    { 13, "Phaser", { 0.75f, 0.5f, 0.5f, 0.7f, 0.6f, 0.0f, 0.2f, 0.5f, 0.5f, 0.0f },
      phaserStandIn (1000.0f, 0.5f, 0.43f, 0.7f) },
    { 14, "Phaser2", { 0.75f, 0.5f, 0.5f, 0.7f, 0.6f, 0.0f, 0.2f, 0.5f, 0.5f, 0.0f },
      phaserStandIn (1000.0f, 0.5f, 0.43f, 0.7f) },
    // Sine carrier at 640 Hz, amount 0.8.
    { 15, "RingModulator", { 0.0f, 0.5f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      carrierStandIn (JuceModel::ringMod, 640.0f, 0.8f) },

    // Distortions, all around +6 to +24 dB of drive into their shapers.
    // Drive 15, symmetric, mid tone and emphasis, -10 dB after.
    { 16, "Distort", { 0.5f, 0.5f, 0.5f, 0.6f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f }, shaperStandIn (24.0f) },
    // Shape 3, +6 dB in, tone filters at 5 kHz and 80 Hz, -6 dB out.
    { 17, "MultiDistort", { 0.3f, 0.6f, 0.5f, 0.5f, 0.5f, 0.8f, 0.2f, 0.4f, 0.0f, 0.0f }, shaperStandIn (6.0f) },
    // About 170 levels, each value held for 4 samples, cutoff 0.7.
    { 18, "LowFi", { 0.6f, 0.4f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, shaperStandIn (0.0f) },
    // Both half-waves shaped by 3, no rectifying, cutoff 0.7 swept a little in tempo.
    { 19, "Waveshaper", { 0.5f, 0.5f, 0.0f, 0.7f, 0.3f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f }, shaperStandIn (12.0f) },
    // +6 dB into a symmetric clip at half scale, tone 5 kHz, wide band, 0 dB out.
    { 20, "Clipper", { 0.6f, 0.8f, 0.1f, 0.5f, 0.9f, 0.1f, 0.5f, 0.0f, 0.0f, 0.0f }, shaperStandIn (6.0f) },
    // Amplifier model 2, drive about 8, flat shelves, 0 dB out.
    { 21, "AmpSim", { 0.5f, 0.4f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      filterStandIn (JuceModel::fir, 5000.0f, 0.0f, 0) },
    // Cabinet model 1, light drive, flat shelves.
    { 22, "Cabinet", { 0.4f, 0.3f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      filterStandIn (JuceModel::fir, 5000.0f, 0.0f, 0) },

    // Right channel through a 38-sample delay swept by half at 0.86 Hz.
    { 23, "Widener", { 0.4f, 0.5f, 0.5f, 0.9f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, delayStandIn (0.86f, 0.0f) },
    // Sine, amount 0.8, mid smoothing, 0.86 Hz free.
    { 24, "AutoPan", { 0.0f, 0.8f, 0.5f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      carrierStandIn (JuceModel::autoPan, 0.86f, 0.8f) },
    // Sine, amount 0.6, mid smoothing, 2.4 Hz free.
    { 25, "Tremolo", { 0.0f, 0.6f, 0.5f, 0.85f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      carrierStandIn (JuceModel::tremolo, 2.4f, 0.6f) },
    // Sixteenths (multiplier 1/2), mid smoothing, both channels, no sync or
    // swing, alternating patterns 0xaaaa left and 0x5555 right.
    { 26, "Clampa", { 0.4679f, 0.5f, 0.0f, 0.0f, 0.0f, 0.66667f, 0.33334f, 0.0f, 0.0f, 0.0f },
      carrierStandIn (JuceModel::gain, 8.0f, 1.0f) },

    // -16 dB threshold, 2:1, 4.3 ms attack, 128 ms release, +4 dB after.
    { 27, "Compressor", { 0.6f, 0.857f, 0.3f, 0.7f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      dynamicsStandIn (JuceModel::compressor, -16.0f, 2.0f, 4.3f, 128.0f) },
    // -30 dB threshold, 4 ms rise, 128 ms hold, 340 ms fall.
    { 28, "NoiseGate", { 0.25f, 0.25f, 0.5f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      dynamicsStandIn (JuceModel::noiseGate, -30.0f, 10.0f, 4.0f, 340.0f) },

    // The filter engine, one case per kind of model (every model, on silence
    // and on noise: FilterModelBench.cpp).
    { 29, "Filter_12LP_SVF", filterParams (3),
      filterStandIn (JuceModel::svf, filterHz, 1.4f, 1, filterLfoHz, filterSweepOctaves) },
    { 29, "Filter_12LP2_Biquad", filterParams (7),
      filterStandIn (JuceModel::svf, filterHz, 1.4f, 1, filterLfoHz, filterSweepOctaves) },
    { 29, "Filter_24LP_BiquadSVF", filterParams (13),
      filterStandIn (JuceModel::svf, filterHz, 1.4f, 2, filterLfoHz, filterSweepOctaves) },
    { 29, "Filter_24LP2_Ladder", filterParams (17),
      filterStandIn (JuceModel::ladder, filterHz, 0.5f, 0, filterLfoHz, filterSweepOctaves) },
    { 29, "Filter_36LP_BiquadLadder", filterParams (21),
      filterStandIn (JuceModel::ladder, filterHz, 0.5f, 1, filterLfoHz, filterSweepOctaves) },
    // The comb's delay is one period of the cutoff; feedback 0.5^(1/4).
    { 29, "Filter_Comb", filterParams (23), delayStandIn (1000.0f / filterHz, 0.84f) },
    { 29, "Filter_Vowel", filterParams (25),
      filterStandIn (JuceModel::bandBank, filterHz, 5.0f, 0, filterLfoHz, filterSweepOctaves) },
    { 29, "Filter_Ring", filterParams (28), carrierStandIn (JuceModel::ringMod, filterHz, 0.5f) },

    // Band below 160 Hz, +9 dB into a drive of about 3, 0 dB out.
    { 30, "Bass", { 0.4f, 0.3f, 0.3f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
      filterStandIn (JuceModel::svf, 160.0f, 0.7071f, 1) },
    // Sine sweep 0.3..0.7 at 0.86 Hz, resonance 0.6, into a 250 ms echo with
    // feedback 0.4 at half level.
    { 31, "WahWahDelay", { 0.3f, 0.7f, 0.0f, 0.5f, 0.7f, 0.0f, 0.6f, 0.5f, 0.4f, 0.5f },
      delayStandIn (250.0f, 0.4f) },
    // Low-pass from 0.3 to 0.8, amount 0.5, Q 0.6, mid smoothing; the stand-in
    // sweeps by an LFO instead of the level.
    { 32, "AutoWah", { 0.0f, 0.3f, 0.8f, 0.5f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f },
      filterStandIn (JuceModel::svf, filterHz, 2.5f, 1, 2.0f, 2.0f) },
};

std::unique_ptr<TFX_Unit> makeUnit (const FxCase& c)
{
    return EffectUnitBench::makeUnit (c.type, c.params);
}

// One block through a unit, as the host does: parameters, then the block in
// place in the unit's send buffer. The unit's return is added to `out`.
void processUnit (TFX_Unit& unit, const FxCase& c, const juce::AudioBuffer<float>& in,
                  juce::AudioBuffer<float>& send, juce::AudioBuffer<float>& out, int n)
{
    unit.setParameters (c.type, c.params.data(), unityVolume, wetAndDry, centrePan, tempo);
    for (int ch = 0; ch < 2; ++ch)
        send.copyFrom (ch, 0, in, ch, 0, n);
    unit.processBlock (send.getWritePointer (0), send.getWritePointer (1), n);
    for (int ch = 0; ch < 2; ++ch)
        out.addFrom (ch, 0, send, ch, 0, n);
}

// The units of `cases` all fed the same send and summed, as the host runs its
// four sends; with a single case this is one unit on its own.
void runUnits (benchmark::State& state, std::vector<const FxCase*> cases)
{
    std::vector<std::unique_ptr<TFX_Unit>> units;
    for (const auto* c : cases)
        units.push_back (makeUnit (*c));

    juce::AudioBuffer<float> sum (2, (int) state.range (0));
    juce::AudioBuffer<float> send (2, (int) state.range (0));

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();
        sum.clear();
        for (size_t u = 0; u < units.size(); ++u)
            processUnit (*units[u], *cases[u], buffer, send, sum, n);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, sum, ch, 0, n);
    });
}

juce::dsp::ProcessSpec stereoSpec (const benchmark::State& state)
{
    return { sampleRate, (juce::uint32) state.range (0), 2 };
}

// A slow sine read once per block, 0..1, for the stand-ins whose unit moves a
// delay or a cutoff with an LFO.
class BlockLfo
{
public:
    BlockLfo (float hz, const benchmark::State& state)
        : step (juce::MathConstants<double>::twoPi * (double) hz / sampleRate * (double) state.range (0)) {}

    float next() noexcept
    {
        const float value = 0.5f + 0.5f * (float) std::sin (phase);
        phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
        return value;
    }

private:
    double step, phase = 0.0;
};

// Any stock processor with prepare/process over the whole stereo block;
// `setParameters` runs before every block.
template <typename Processor, typename SetParameters>
void runJuceProcessor (benchmark::State& state, Processor& processor, SetParameters&& setParameters)
{
    processor.prepare (stereoSpec (state));
    setParameters();

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        setParameters();
        juce::dsp::AudioBlock<float> block (buffer);
        processor.process (juce::dsp::ProcessContextReplacing<float> (block));
    });
}

void runJuceReverb (benchmark::State& state)
{
    juce::dsp::Reverb reverb;

    juce::dsp::Reverb::Parameters p;
    p.roomSize = 0.8f;
    p.damping = 0.3f;
    p.wetLevel = 1.0f;
    p.dryLevel = 1.0f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;

    runJuceProcessor (state, reverb, [&] { reverb.setParameters (p); });
}

void runJuceDelay (benchmark::State& state, const JuceStandIn& s)
{
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    // Same ring length as the unit's lines.
    Line line (TMonoDelay::lineSize - 1);
    line.prepare (stereoSpec (state));

    const float baseDelay = s.delayMs * 0.001f * (float) sampleRate;
    const float feedback = s.feedback;
    const float lowPassCoeff = 0.2f;
    const float modDepth = 0.3f;
    BlockLfo lfo (3.4f, state);
    float lowPass[2] {};

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        // Up to 12.5 % longer at full depth, as the unit's delays sweep.
        line.setDelay (baseDelay * (1.0f + modDepth * 0.125f * lfo.next()));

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

// A sine carrier (JUCE's oscillator on a 128-point table) setting the two
// channel gains sample by sample: ring modulation, tremolo or auto-pan.
void runJuceCarrier (benchmark::State& state, const JuceStandIn& s)
{
    juce::dsp::Oscillator<float> carrier ([] (float x) { return std::sin (x); }, 128);
    carrier.prepare ({ sampleRate, (juce::uint32) state.range (0), 1 });
    const float d = s.depth;

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        carrier.setFrequency (s.rateHz);

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const int n = buffer.getNumSamples();
        for (int i = 0; i < n; ++i)
        {
            const float wave = carrier.processSample (0.0f);
            float gainL, gainR;
            switch (s.model)
            {
                case JuceModel::ringMod: gainL = gainR = 1.0f - d + d * wave; break;
                case JuceModel::autoPan:
                    gainL = 1.0f - d * (0.5f + 0.5f * wave);
                    gainR = 1.0f - d * (0.5f - 0.5f * wave);
                    break;
                default: gainL = gainR = 1.0f - d * (0.5f + 0.5f * wave); break;
            }
            left[i] *= gainL;
            right[i] *= gainR;
        }
    });
}

// A ladder (if the model has one) and then `svfStages` state-variable
// low-passes, all on the same cutoff, moved by the LFO once per block.
void runJuceFilter (benchmark::State& state, const JuceStandIn& s)
{
    const bool withLadder = s.model == JuceModel::ladder;
    juce::dsp::LadderFilter<float> ladder;
    std::array<juce::dsp::StateVariableTPTFilter<float>, 2> svfs;
    jassert (s.svfStages <= (int) svfs.size());

    ladder.prepare (stereoSpec (state));
    ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
    ladder.setResonance (s.resonance);
    ladder.setDrive (1.0f);
    for (auto& svf : svfs)
    {
        svf.prepare (stereoSpec (state));
        svf.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        svf.setResonance (s.resonance);
    }

    BlockLfo lfo (s.rateHz, state);

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        const float hz = s.frequency * std::exp2 (s.depth * (2.0f * lfo.next() - 1.0f));
        juce::dsp::AudioBlock<float> block (buffer);
        const juce::dsp::ProcessContextReplacing<float> context (block);

        if (withLadder)
        {
            ladder.setCutoffFrequencyHz (hz);
            ladder.process (context);
        }
        for (int k = 0; k < s.svfStages; ++k)
        {
            svfs[(size_t) k].setCutoffFrequency (hz);
            svfs[(size_t) k].process (context);
        }
    });
}

// Four band-passes at the formants of an "a" on each channel, summed,
// their coefficients worked out again every block as the LFO moves them.
void runJuceBandBank (benchmark::State& state, const JuceStandIn& s)
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    constexpr float formants[4] { 800.0f, 1150.0f, 2900.0f, 3900.0f };

    std::array<Coefficients::Ptr, 4> coefficients;
    std::array<std::array<Filter, 4>, 2> bands;
    const float scale = s.frequency / 1000.0f;
    for (size_t m = 0; m < 4; ++m)
    {
        coefficients[m] = new Coefficients (ArrayCoefficients::makeBandPass (sampleRate, formants[m] * scale, s.resonance));
        for (auto& channel : bands)
        {
            channel[m].coefficients = coefficients[m];
            channel[m].prepare ({ sampleRate, (juce::uint32) state.range (0), 1 });
        }
    }

    BlockLfo lfo (s.rateHz, state);

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        const float shift = scale * std::exp2 (s.depth * (2.0f * lfo.next() - 1.0f));
        for (size_t m = 0; m < 4; ++m)
            *coefficients[m] = ArrayCoefficients::makeBandPass (sampleRate, formants[m] * shift, s.resonance);

        const int n = buffer.getNumSamples();
        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto* data = buffer.getWritePointer ((int) ch);
            auto& bank = bands[ch];
            for (int i = 0; i < n; ++i)
            {
                const float x = data[i];
                data[i] = bank[0].processSample (x) + bank[1].processSample (x) + bank[2].processSample (x)
                          + bank[3].processSample (x);
            }
        }
    });
}

void runJuce (benchmark::State& state, const JuceStandIn& s)
{
    // Names the stand-in in the console table's label column.
    state.SetLabel (juceModelName (s.model));

    switch (s.model)
    {
        case JuceModel::none: return;
        case JuceModel::reverb: runJuceReverb (state); return;
        case JuceModel::delayLine: runJuceDelay (state, s); return;
        case JuceModel::ringMod:
        case JuceModel::autoPan:
        case JuceModel::tremolo: runJuceCarrier (state, s); return;
        case JuceModel::svf:
        case JuceModel::ladder: runJuceFilter (state, s); return;
        case JuceModel::bandBank: runJuceBandBank (state, s); return;

        case JuceModel::chorus:
        {
            juce::dsp::Chorus<float> chorus;
            runJuceProcessor (state, chorus, [&]
            {
                chorus.setRate (s.rateHz);
                chorus.setDepth (s.depth);
                chorus.setCentreDelay (s.delayMs);
                chorus.setFeedback (s.feedback);
                chorus.setMix (0.5f);
            });
            return;
        }

        case JuceModel::phaser:
        {
            juce::dsp::Phaser<float> phaser;
            runJuceProcessor (state, phaser, [&]
            {
                phaser.setRate (s.rateHz);
                phaser.setDepth (s.depth);
                phaser.setCentreFrequency (s.frequency);
                phaser.setFeedback (s.feedback);
                phaser.setMix (0.5f);
            });
            return;
        }

        case JuceModel::waveShaper:
        {
            juce::dsp::ProcessorChain<juce::dsp::Gain<float>, juce::dsp::WaveShaper<float>> shaper;
            shaper.get<1>().functionToUse = [] (float x) { return std::tanh (x); };
            runJuceProcessor (state, shaper, [&] { shaper.get<0>().setGainDecibels (s.levelDb); });
            return;
        }

        case JuceModel::fir:
        {
            using Fir = juce::dsp::ProcessorDuplicator<juce::dsp::FIR::Filter<float>, juce::dsp::FIR::Coefficients<float>>;
            Fir fir;
            // Order 63: 64 taps.
            fir.state = juce::dsp::FilterDesign<float>::designFIRLowpassWindowMethod (
                s.frequency, sampleRate, 63, juce::dsp::WindowingFunction<float>::hamming);
            runJuceProcessor (state, fir, [] {});
            return;
        }

        case JuceModel::compressor:
        case JuceModel::noiseGate:
        {
            // Both take the same four settings.
            auto run = [&] (auto& dynamics)
            {
                runJuceProcessor (state, dynamics, [&]
                {
                    dynamics.setThreshold (s.levelDb);
                    dynamics.setRatio (s.ratio);
                    dynamics.setAttack (s.attackMs);
                    dynamics.setRelease (s.releaseMs);
                });
            };
            if (s.model == JuceModel::compressor)
            {
                juce::dsp::Compressor<float> compressor;
                run (compressor);
            }
            else
            {
                juce::dsp::NoiseGate<float> gate;
                run (gate);
            }
            return;
        }

        case JuceModel::gain:
        {
            // Open and nearly shut on alternate steps of rateHz, ramped over 5 ms.
            juce::dsp::Gain<float> gain;
            gain.setRampDurationSeconds (0.005);
            std::int64_t frames = 0;
            runJuceProcessor (state, gain, [&]
            {
                const auto step = (std::int64_t) ((double) frames * s.rateHz / sampleRate);
                gain.setGainLinear ((step & 1) == 0 ? 1.0f : 1.0f - s.depth);
                frames += state.range (0);
            });
            return;
        }
    }
}

// The four-unit worst case: the four most expensive distinct types as timed
// here (reverb, amplifier, cabinet, ensemble), one on each unit, all running
// at once on the same send.
constexpr int worstCaseTypes[] { fxHqReverb, fxAmpSim, fxCabinet, fxEnsemble };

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
        eq.processBlock (left, right, buffer.getNumSamples());
    });
}

// Four EQs with every band and both ladders on, filtered together as the host
// filters its layers; ns_per_sample counts one stereo sample of all four.
// Without avx the plain version runs even where the processor has AVX; with
// it, a processor without AVX runs the plain version too, and the label says
// which version ran.
void runParaEQGroup (benchmark::State& state, bool avx)
{
    AvxSupport::allow (avx);
    if (AvxSupport::inUse())
        state.SetLabel ("AVX");
    else
        state.SetLabel (avx ? "plain, no AVX on this processor" : "plain");
    constexpr int count = TParaEQ::maxGroup;
    std::array<TParaEQ, count> eqs;
    for (auto& eq : eqs)
    {
        eq.prepare ((float) sampleRate);
        eq.enabled = true;
    }

    std::array<juce::AudioBuffer<float>, count - 1> others;
    for (auto& b : others)
        b.setSize (2, (int) state.range (0));

    runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
    {
        TParaEQ* group[count];
        float* left[count];
        float* right[count];
        for (int e = 0; e < count; ++e)
        {
            auto& eq = eqs[(size_t) e];
            for (int b = 0; b < TParaEQ::numBands; ++b)
                eq.setParameters (b, true, bands[b].gain, bands[b].frequency, bands[b].width);
            eq.setPassFilters (true, lowPassValue, true, highPassValue);

            auto& io = e == 0 ? buffer : others[(size_t) e - 1];
            if (e > 0)
                for (int ch = 0; ch < 2; ++ch)
                    io.copyFrom (ch, 0, buffer, ch, 0, buffer.getNumSamples());
            group[e] = &eq;
            left[e] = io.getWritePointer (0);
            right[e] = io.getWritePointer (1);
        }
        TParaEQ::processGroup (group, left, right, count, buffer.getNumSamples());
    });

    AvxSupport::allow (true);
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

void configure (benchmark::internal::Benchmark* b, int blockSize)
{
    reportFastestRepetition (b->Arg (blockSize));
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
            configure (benchmark::RegisterBenchmark (name.c_str(), [&c] (benchmark::State& s) { runUnits (s, { &c }); }),
                       blockSize);

            if (c.juce.model != JuceModel::none)
                configure (benchmark::RegisterBenchmark ((name + "_juce").c_str(),
                                                         [&c] (benchmark::State& s) { runJuce (s, c.juce); }),
                           blockSize);
        }
    }

    {
        // The first case of each chosen type.
        std::vector<const FxCase*> worst;
        std::string name = "Fx/FourUnits";
        for (int type : worstCaseTypes)
        {
            const auto* c = std::find_if (std::begin (fxCases), std::end (fxCases),
                                          [type] (const FxCase& x) { return x.type == type; });
            worst.push_back (c);
            name += "_" + std::string (c->name);
        }

        for (int blockSize : blockSizes)
            configure (benchmark::RegisterBenchmark (name.c_str(), [worst] (benchmark::State& s) { runUnits (s, worst); }),
                       blockSize);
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

    for (int blockSize : blockSizes)
    {
        configure (benchmark::RegisterBenchmark ("Eq/FourTogether_BandsAndLadders",
                                                 [] (benchmark::State& s) { runParaEQGroup (s, true); }),
                   blockSize);
        configure (benchmark::RegisterBenchmark ("Eq/FourTogether_BandsAndLadders_plain",
                                                 [] (benchmark::State& s) { runParaEQGroup (s, false); }),
                   blockSize);
    }

    return true;
}();

} // namespace
