/*
 * Runs one effect unit: control values come in through setParameters(), audio through
 * processBlock() or its one-sample wrapper doFx(). setParameters() stores the return gains, resets
 * the unit when the type changes, and lets mapType() turn the clamped parameters into working
 * values. processBlock() either hands the buffers to a loop written for the type, or steps sample
 * by sample through runType() and mixOutput(), which meet in wetOutL and wetOutR. Delay lines and
 * tables are shared between types, so a type change has to clear what the new type will read.
 */
#include "dsp/TFX_Unit.h"

#include "dsp/FilterModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
// Added to inputs and outputs so that no filter or line of any type decays
// into denormal numbers, which are slow to compute.
constexpr float tiny = 1.0e-15f;

// Maps not-a-number to 0 and everything else into [0, 1].
float clamp01 (float v) noexcept
{
    // The test is written so that not-a-number fails it and gives 0; std::clamp would pass it
    // through.
    return v > 0.0f ? std::min (v, 1.0f) : 0.0f;
}
} // namespace

// Note lengths with triplet and dotted values interleaved, so neighbours are not in size order
// (32/3 stands before 12). Look entries up by index, not by a sorted search. Both ends hold 0.
const float TFX_Unit::PERIOD_ARRAY[32] {
    0.0f,         18.0f,        16.0f,        32.0f / 3.0f, 12.0f,        8.0f,         16.0f / 3.0f, 6.0f,
    4.0f,         8.0f / 3.0f,  3.0f,         2.0f,         4.0f / 3.0f,  1.5f,         1.0f,         2.0f / 3.0f,
    3.0f / 4.0f,  1.0f / 2.0f,  1.0f / 3.0f,  3.0f / 8.0f,  1.0f / 4.0f,  1.0f / 6.0f,  3.0f / 16.0f, 1.0f / 8.0f,
    1.0f / 12.0f, 3.0f / 32.0f, 1.0f / 16.0f, 1.0f / 24.0f, 3.0f / 64.0f, 1.0f / 32.0f, 1.0f / 48.0f, 0.0f,
};

// Entries 0 to 14 are PERIOD_ARRAY entries 30 down to 16; the closing 0 is no length, so do not
// divide by it.
const float TFX_Unit::DelayLenArray[16] {
    1.0f / 48.0f, 1.0f / 32.0f, 3.0f / 64.0f, 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f, 1.0f / 8.0f,
    3.0f / 16.0f, 1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,  1.0f / 3.0f,  1.0f / 2.0f,  3.0f / 4.0f,  0.0f,
};

// Runs roughly upwards from 1/64 to 64, with 1.0 at index 17 and 0 at both ends.
const float TFX_Unit::InvPeriodArray[36] {
    0.0f,         1.0f / 64.0f, 1.0f / 48.0f, 1.0f / 32.0f, 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f, 1.0f / 8.0f,
    3.0f / 16.0f, 1.0f / 6.0f,  1.0f / 4.0f,  3.0f / 8.0f,  1.0f / 3.0f,  1.0f / 2.0f,  3.0f / 4.0f,  2.0f / 3.0f,  1.0f,
    1.5f,         4.0f / 3.0f,  2.0f,         3.0f,         8.0f / 3.0f,  4.0f,         6.0f,         16.0f / 3.0f, 8.0f,
    12.0f,        32.0f / 3.0f, 16.0f,        24.0f,        64.0f / 3.0f, 32.0f,        48.0f,        64.0f,        0.0f,
};

const float TFX_Unit::CabGain[8] { 1.0f, 1.0f, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f, 1.0f, 1.0f / 3.0f, 1.0f / 3.0f };

float TFX_Unit::levelLaw (float v, float a, float b) noexcept
{
    return v < 0.001f ? 0.0f : std::pow (10.0f, (a * v - b) / 20.0f);
}

// The result is used as a divisor, so zero, negative, infinite and not-a-number tempos fall back
// to 120.
float TFX_Unit::usableTempo (double bpm) noexcept
{
    return bpm > 0.0 && std::isfinite (bpm) ? (float) bpm : 120.0f;
}

// Exponential over ten octaves. At 44100 Hz value 0 gives 2.55, cut to 2, and value 1 gives 2615;
// the cut makes the slowest rates coarse.
int TFX_Unit::freeRateIncrement (float value, float invRate) noexcept
{
    return (int) (std::exp2 (10.0 * (double) value) * (double) invRate * 112640.0);
}

// Same law as freeRateIncrement() with a constant 64 times as large, so truncation costs far less:
// value 0 at 44100 Hz gives 163.
int TFX_Unit::delayRateIncrement (float value, float invRate) noexcept
{
    return (int) (std::exp2 (10.0 * (double) value) * (double) invRate * 7208960.0);
}

int TFX_Unit::lfoIncrementFor (float speed, float sync) const noexcept
{
    return sync < 0.5f ? freeRateIncrement (speed, invSampleRate) : syncedRateIncrement (speed, sampleRate, tempo);
}

// Eleven octaves up from 20 Hz, as a fraction of the sample rate. v = 0.5 is about 905 Hz, or
// 0.0205 at 44100 Hz; v = 1 is 40960 Hz, or 0.93, which lies above half the rate.
float TFX_Unit::bandCorner (float v, float invRate) noexcept
{
    return 20.0f * std::exp2 (11.0f * v) * invRate;
}

// Bits 8 to 23 of the phase select the position, so a cycle is 2^24 units and higher bits wrap
// away harmlessly. The table needs 65536 entries and sets the range of wave 0; the computed waves
// run from -1 to 1. The triangle starts at its bottom: ph = 0 gives -1, 0.25 gives 0, 0.5 gives 1.
float TFX_Unit::lfoWave (int wave, unsigned int phase, const float* table) noexcept
{
    const unsigned int index = (phase >> 8) & 65535u;
    const float ph = (float) index * (1.0f / 65536.0f);
    switch (wave)
    {
        case 0: return table[index];
        case 1: return 1.0f - 2.0f * std::abs (1.0f - 2.0f * ph);
        case 2: return 2.0f * ph - 1.0f;
        case 3: return 1.0f - 2.0f * ph;
        case 4: return ph < 0.5f ? -1.0f : 1.0f;
        default: return 0.0f;
    }
}

// The added 1 keeps the division finite for a period of 0. A period of 1 at 44100 Hz and 120 bpm
// gives 4194303.75 / 44101, cut to 95.
int TFX_Unit::syncedRateIncrement (float value, float rate, float bpm) noexcept
{
    return (int) (4194303.75f / (periodFor (value) * 120.0f * rate / usableTempo (bpm) + 1.0f));
}

// monoDelay keeps raw pointers into three of these vectors, so they must be declared before it and
// never reallocated. Filling uniSineTable later in the body is fine because its storage stays put.
TFX_Unit::TFX_Unit()
    : sineTable ((size_t) sineTableSize),
      uniSineTable ((size_t) sineTableSize),
      delayLineL ((size_t) delayLineSize, 0.0f),
      delayLineR ((size_t) delayLineSize, 0.0f),
      modLineL ((size_t) modLineSize, 0.0f),
      modLineR ((size_t) modLineSize, 0.0f),
      ensembleLines ((size_t) numEnsembleLines * modLineSize, 0.0f),
      auxLine ((size_t) auxLineSize, 0.0f),
      combLines ((size_t) 4 * combHistorySize, 0.0f),
      monoDelay (uniSineTable.data(), delayLineL.data(), delayLineR.data())
{
    const float twoPi = 2.0f * 3.1415925f;
    for (int i = 0; i < sineTableSize; ++i)
    {
        sineTable[(size_t) i] = std::sin (twoPi * (float) i / (float) sineTableSize);
        uniSineTable[(size_t) i] = 0.5f + 0.5f * sineTable[(size_t) i];
    }

    // init() retunes the reverbs only when the rate changes, so they need a first tuning here.
    for (auto& reverb : reverbs)
        reverb.setSampleRate (44100.0f);
    tapeDelay.init (44100.0f);

    resetTypeState();
}

// Also puts the tempo back to 120 and zeroes the gains and parameters, so setParameters() must
// follow before the unit sounds again.
void TFX_Unit::init (float sr) noexcept
{
    // A rate of 0 is never passed; treat anything unusable as the default
    // rate rather than divide by it.
    if (! (sr > 0.0f) || ! std::isfinite (sr))
        sr = 44100.0f;

    // Compare before sampleRate is overwritten below, or a new rate would never reach the reverbs.
    if (sr != sampleRate)
        for (auto& reverb : reverbs)
            reverb.setSampleRate (sr);

    sampleRate = sr;
    tempo = 120.0f;
    samplesPerBar = 2.0f * sr;
    invSampleRate = 1.0f / sr;
    // The counters are advanced before use, so -1 makes the first sample number 0.
    controlCounter = -1;
    writeCounter = -1;

    resetTypeState();
    clearLinesOfType();
}

void TFX_Unit::resetTypeState() noexcept
{
    outputGain = 0.0f;
    mix = 0.0f;
    panGainL = panGainR = 0.0f;
    wet = dry = 0.0f;
    wetOutL = wetOutR = 0.0f;
    std::fill (std::begin (params), std::end (params), 0.0f);

    lfoIncrement = 0;
    lfoPhase = 0;
    monoDelay.reset();

    bandFilter.reset();

    for (int c = 0; c < 2; ++c)
    {
        delayTime[c] = 0.0f;
        combDelay[c] = 1;
        combPos[c] = 0;
        combLfoInc[c] = 1;
        combLfoPhase[c] = 0;
        combFeedback[c] = 0.0f;
        combModDepth[c] = 0.0f;
        combGain[c] = 0.0f;
    }
    widen = 0.0f;
    modDepth = 0.0f;

    resetReverbState();
    resetChorusState();
    resetModulationState();
    resetDistortionState();
    resetWidthState();
    resetDynamicsState();
    resetFilterState();
}

// Clears just the buffers of the current type, so type must already be set. The others may hold
// old sound until their type is chosen. A new type with a line of its own needs a case here.
void TFX_Unit::clearLinesOfType() noexcept
{
    switch (type)
    {
        case fxMonoDelay:
        case fxStereoDelay:
            monoDelay.clearLineStart();
            break;

        case fxMonoTapeDelay:
        case fxStereoTapeDelay:
        case fxTapeChorus:
        case fxTapeFlanger:
            // This drops each ring to one record and sets the head speed to 0. The head then stays
            // at 0, short of the read distance, and the output is silent until a speed is set.
            tapeDelay.init (sampleRate);
            break;

        case fxCombFilter:
        case fxFilter:
            std::fill (combLines.begin(), combLines.end(), 0.0f);
            break;

        case fxChorus:
        case fxFlanger:
            std::fill (modLineL.begin(), modLineL.end(), 0.0f);
            std::fill (modLineR.begin(), modLineR.end(), 0.0f);
            break;

        case fxEnsemble:
            std::fill (ensembleLines.begin(), ensembleLines.end(), 0.0f);
            break;

        case fxHqReverb:
            for (auto& reverb : reverbs)
                reverb.clear();
            std::fill (auxLine.begin(), auxLine.end(), 0.0f);
            break;

        case fxPhaser:
        case fxAnalogPhaser:
        case fxWidener:
            std::fill (auxLine.begin(), auxLine.end(), 0.0f);
            break;

        default:
            break;
    }
}

void TFX_Unit::setParameters (int newType, const float* newParams, float volume, float newMix, float pan,
                              double bpm) noexcept
{
    const float v = clamp01 (volume);
    outputGain = levelLaw (v, 80.0f, 60.0f);

    const float p = clamp01 (pan);
    // A balance law: the centre leaves both sides at 1 and turning lowers only the far side. p =
    // 0.25 gives left 1 and right 0.5.
    panGainL = std::min (1.0f, 2.0f - 2.0f * p);
    panGainR = std::min (1.0f, 2.0f * p);

    mix = newMix;

    // A new type starts from cleared state. init also zeroes the return
    // settings just stored, so the rest of this block is silent rather than
    // carrying a click from the old type's lines.
    if (newType != type)
    {
        // Must come before init(), which picks the lines to clear by type.
        type = newType;
        init (sampleRate);
    }

    if (type == fxNone)
        return;

    // Has to follow init(), which would overwrite the tempo and parameters. A bar is four beats:
    // 240 / 120 = 2 seconds, or 88200 samples at 44100 Hz.
    tempo = usableTempo (bpm);
    samplesPerBar = sampleRate * 240.0f / tempo;

    for (int k = 0; k < numParams; ++k)
        params[k] = clamp01 (newParams[k]);

    mapType();
}

void TFX_Unit::mapType() noexcept
{
    switch (type)
    {
        case fxMonoDelay: mapMonoDelay(); break;
        case fxStereoDelay: mapStereoDelay(); break;
        case fxMonoTapeDelay: mapMonoTapeDelay(); break;
        case fxStereoTapeDelay: mapStereoTapeDelay(); break;
        case fxCombFilter: mapCombFilter(); break;
        case fxHqReverb: mapHqReverb(); break;
        default:
            if (isChorusFamily (type))
                mapChorus();
            else if (isModulationFamily (type))
                mapModulation();
            else if (isDistortionFamily (type))
                mapDistortion();
            else if (isWidthFamily (type))
                mapWidth();
            else if (isDynamicsFamily (type))
                mapDynamics();
            else if (isFilterFamily (type))
                mapFilter();
            break;
    }
}

void TFX_Unit::runType (float inL, float inR) noexcept
{
    // The tape delays (3, 4), the HQ reverb (6), the ensemble (10), the ring
    // modulator (15), the amplifier (21), Clampa (26), the compressor (27),
    // the filter (29) and the wah delay (31) run along the block in
    // processBlock.
    switch (type)
    {
        case fxMonoDelay:
        case fxStereoDelay:
            monoDelay.process (inL, inR, writeCounter, controlCounter, wetOutL, wetOutR);
            break;

        case fxCombFilter: doCombFilter (inL, inR); break;

        // Types without a step keep their wet outputs (0 after init).
        default:
            if (isChorusFamily (type))
                doChorus (inL, inR);
            else if (isModulationFamily (type))
                doModulation (inL, inR);
            else if (isDistortionFamily (type))
                doDistortion (inL, inR);
            else if (isWidthFamily (type))
                doWidth (inL, inR);
            else if (isDynamicsFamily (type))
                doDynamics (inL, inR);
            else if (isFilterFamily (type))
                doFilter (inL, inR);
            break;
    }
}

void TFX_Unit::updateWetDry() noexcept
{
    // Mix 0 is dry only, 1 wet only, 0.5 both at full gain.
    const float m = clamp01 (mix);
    // For example, mix 0.25 gives wet 0.5 and dry 1, and mix 0.75 gives wet 1 and dry 0.5.
    wet = std::min (1.0f, 2.0f * m);
    dry = std::min (1.0f, 2.0f - 2.0f * m);
}

void TFX_Unit::doFx (float inL, float inR, float& outL, float& outR) noexcept
{
    float left = inL, right = inR;
    processBlock (&left, &right, 1);
    outL = left;
    outR = right;
}

void TFX_Unit::processBlock (float* left, float* right, int numSamples) noexcept
{
    // A unit is as fast on silence as on sound whoever calls it (the
    // processor's block sets the same mode; tests and benchmarks call units
    // directly): denormal numbers off while it runs, the caller's mode back
    // afterwards.
    const juce::ScopedNoDenormals noDenormals;
    updateWetDry();

    // Types with a loop of their own along the block; the rest step sample
    // by sample below.
    switch (type)
    {
        // These branches return before the loop below, so the two counters are not advanced here
        // for them.
        case fxMonoTapeDelay:
        case fxStereoTapeDelay: doTapeDelayBlock (left, right, numSamples); return;
        case fxHqReverb: doHqReverbBlock (left, right, numSamples); return;
        case fxEnsemble: doEnsembleBlock (left, right, numSamples); return;
        case fxRingMod: doRingModBlock (left, right, numSamples); return;
        case fxAmpSim: doAmpBlock (left, right, numSamples); return;
        case fxClampa: doClampaBlock (left, right, numSamples); return;
        case fxCompressor: doCompressorBlock (left, right, numSamples); return;
        case fxFilter:
            if (filterModel == filterRingMod)
                doFilterRingBlock (left, right, numSamples);
            else
                doFilterBlock (left, right, numSamples);
            return;
        case fxWahWahDelay: doWahDelayBlock (left, right, numSamples); return;
        default: break;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i] + tiny;
        const float inR = right[i] + tiny;

        ++controlCounter;
        ++writeCounter;

        runType (inL, inR);
        // The outputs overwrite the buffers in place, which works because inL and inR are copies.
        mixOutput (inL, inR, left[i], right[i]);
    }
}

// Four-point cubic interpolation that passes through the samples: t = 0 gives y0 and t towards 1
// approaches y1. It can overshoot, as samples 0, 1, 1, 0 give 1.125 halfway. r must not be
// negative, since the cast rounds towards zero; the mask wraps the neighbours and needs a
// power-of-two line size.
float TFX_Unit::cubicRead (const float* line, float r) noexcept
{
    constexpr int mask = modLineSize - 1;
    const int i = (int) r;
    const float t = r - (float) i;
    const float ym1 = line[(i - 1) & mask];
    const float y0 = line[i & mask];
    const float y1 = line[(i + 1) & mask];
    const float y2 = line[(i + 2) & mask];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

// Advances the gate of channel c by one step and leaves the result in gateGain[c]. The level
// should be a magnitude, since the follower compares it directly.
void TFX_Unit::runGate (int c, float level) noexcept
{
    enum
    {
        closed = 1,
        opening = 2,
        holding = 3,
        closing = 4,
    };

    // A peak follower with a slow release; the gate opens at the threshold,
    // holds, then closes along a ramp unless the level comes back.
    float& env = gateEnv[c];
    // Rises at once and falls by a ten-thousandth of the difference per call, so it halves in
    // about 6900 calls once the input stops.
    env = env < level ? level : 0.9999f * env + 0.0001f * level + tiny;

    float& gain = gateGain[c];
    int& state = gateState[c];
    switch (state)
    {
        case closed:
            if (env >= gateThreshold)
                state = opening;
            break;

        // The ramp runs to full gain even if the level drops meanwhile.
        case opening:
            gain += gateAttackStep;
            if (gain >= 1.0f)
            {
                gain = 1.0f;
                state = holding;
                gateHoldCount[c] = gateHoldSamples;
            }
            break;

        case holding:
            // The count is not restarted by new peaks. Once it has run out, the gate closes on the
            // first call with the follower below the threshold.
            gateHoldCount[c] -= 1.0f;
            if (gateHoldCount[c] < 0.0f && env < gateThreshold)
                state = closing;
            break;

        case closing:
            gain -= gateDecayStep;
            // Reopening continues from the present gain, so there is no jump. If the gain reaches
            // 0 in this same call, closed wins and the next call can open it again.
            if (env > gateThreshold)
                state = opening;
            if (gain <= 0.0f)
            {
                gain = 0.0f;
                state = closed;
            }
            break;

        default:
            break;
    }
}
