// Effect type 6 "HQ Reverb": a stereo pre-delay, three comb-and-allpass
// reverbs of slightly different sizes in parallel, a delay of the right output
// for width and a gate on the result. The comb lengths drift on a very slow
// sine and the reverbs' input taps move on slow triangles, so the three never
// lock into one pattern.

#include "dsp/TFX_Unit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tiny = 1.0e-15f;
constexpr int preDelayMask = 65535; // the pre-delay uses the first 65536 positions of the delay lines
constexpr int auxMask = TFX_Unit::auxLineSize - 1;
constexpr int combLineSize = TBasicReverb::combLineSize;
constexpr int tapLineSize = TBasicReverb::tapLineSize;

// Sizes of the three reverbs relative to the first.
constexpr float reverbScale[TFX_Unit::numReverbs] { 1.0f, 1.1f, 0.9f };

// Input taps: times in ms at any rate, LFO steps per control sample, and how
// far each tap moves (it sweeps between 1 - depth and 1 of its time).
constexpr float tapTimeMs[4] { 4.278031826f, 17.37917137f, 63.0f, 41.22425461f };
constexpr float tapLfoStep[4] { 5.642177e-5f, 3.706845e-5f, 6.4e-5f, 4.573257e-5f };
constexpr float tapBase[4] { 0.949495f, 0.969697f, 0.969697f, 0.939394f };
constexpr float tapDepth[4] { 0.050505f, 0.030303f, 0.030303f, 0.060606f };

} // namespace

void TFX_Unit::resetReverbState() noexcept
{
    reverbDelay = 1;
    spreadDelay = 1;
    combLfoDepth = 0.002f;
    combLfoRate[0] = 0.0151973f * invSampleRate;
    combLfoRate[1] = 0.0154094f * invSampleRate;
    std::fill (std::begin (tapPhase), std::end (tapPhase), 0.0f);

    gateThreshold = 0.0f;
    gateAttackStep = 0.0f;
    gateHoldSamples = 0.0f;
    gateDecayStep = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        gateEnv[c] = 0.0f;
        gateGain[c] = 0.0f;
        gateHoldCount[c] = 0.0f;
        gateState[c] = 1; // closed
    }
}

void TFX_Unit::mapHqReverb() noexcept
{
    reverbDelay = std::min (65535, (int) (std::exp2 (10.0f * params[0]) / 2000.0f * sampleRate + 1.0f));

    // Comb drift. The phase is reduced to one cycle in double precision, so
    // that it stays exact however long the unit has been running.
    const double n = (double) controlCounter;
    const double twoPi = 6.283185307179586;
    auto drift = [&] (float rate)
    {
        const double cycles = n * (double) rate;
        return 1.0f + combLfoDepth * (float) std::sin (twoPi * (cycles - std::floor (cycles)));
    };
    const float f1 = drift (combLfoRate[0]);
    const float f2 = drift (combLfoRate[1]);

    const float feedback = 0.65f + 0.249579f * std::log10 (1.0f + 20.0f * params[1]); // 0.65 .. 0.98
    const float damp = 0.55f * params[3];
    const float lengthScale = std::exp2 (8.0f * params[2] - 6.0f); // 1/64 .. 4

    for (int r = 0; r < numReverbs; ++r)
    {
        auto& reverb = reverbs[r];

        for (int j = 0; j < TBasicReverb::numCombs; ++j)
            reverb.lengthFactor[j] = (j & 1) == 0 ? f1 : f2;

        reverb.feedback = feedback;
        reverb.damp = damp;
        reverb.damp2 = 1.0f - damp;

        const float rate = reverb.sampleRate;
        const float scale = lengthScale * rate / 44100.0f * reverbScale[r];

        for (int c = 0; c < 2; ++c)
        {
            for (int j = 0; j < TBasicReverb::numCombs; ++j)
            {
                const int length = (int) (scale * (float) TBasicReverb::combTuning (c, j) * reverb.lengthFactor[j] + 0.5f);
                reverb.combOffset[c][j] = combLineSize - std::clamp (length, 1, combLineSize - 1);
            }
        }

        // Tone: the low-pass opens fully above its range, the high-pass is
        // off below it.
        float a = 2.0f * std::min (0.3f, 20.0f * std::exp2 (10.0f * params[5]) / rate);
        if (a > 0.59f)
            a = 1.0f;
        float b = 2.0f * std::min (0.3f, 20.0f * std::exp2 (10.0f * params[6]) / rate);
        if (b < 0.01f)
            b = 0.0f;
        reverb.toneCoeff[0] = 1.0f - a;
        reverb.toneCoeff[1] = 1.0f - b;
        reverb.toneCoeff[2] = a;
        reverb.toneCoeff[3] = b;
    }

    spreadDelay = std::min (65535, (int) (std::exp2 (13.0f * std::sqrt (params[4])) - 1.0f)); // 0 .. 8191

    gateThreshold = levelLaw (params[7], 60.0f, 60.0f);
    gateAttackStep = 1.0f;
    gateHoldSamples = std::exp2 (14.0f * params[8]) / 1000.0f * sampleRate;
    gateDecayStep = 1000.0f / (std::exp2 (14.0f * params[9]) * sampleRate);
}

void TFX_Unit::updateReverbTaps() noexcept
{
    float sweep[4];
    for (int i = 0; i < 4; ++i)
    {
        float p = tapPhase[i] + tapLfoStep[i];
        p -= std::floor (p);
        tapPhase[i] = p;
        sweep[i] = 1.0f - std::abs (2.0f * p - 1.0f); // triangle 0..1
    }

    // At rates above about 260 kHz the longest tap would reach past its line;
    // it is held one sample inside.
    auto offsetFor = [this, &sweep] (int i)
    {
        const float time = sampleRate / 1000.0f * tapTimeMs[i];
        const int delay = (int) (time * (tapBase[i] + tapDepth[i] * sweep[i]) + 1.0f);
        return tapLineSize - std::clamp (delay, 1, tapLineSize - 1);
    };

    reverbs[0].tapOffset[0] = offsetFor (0);
    reverbs[0].tapOffset[1] = offsetFor (1);
    for (int r = 1; r < numReverbs; ++r)
    {
        reverbs[r].tapOffset[0] = offsetFor (2);
        reverbs[r].tapOffset[1] = offsetFor (3);
    }
}

void TFX_Unit::doHqReverbBlock (float* left, float* right, int numSamples) noexcept
{
    constexpr int chunk = TBasicReverb::maxBlock;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        float* const blockL = left + start;
        float* const blockR = right + start;

        // First pass: the counters, the tap movement and the pre-delay, sample
        // by sample; each reverb gets the tap offsets of every sample.
        float delayedL[chunk], delayedR[chunk];
        int tapOffsets[numReverbs][2][chunk];
        const std::int64_t firstWrite = writeCounter + 1;

        for (int i = 0; i < n; ++i)
        {
            ++controlCounter;
            ++writeCounter;

            if (isControlSample())
                updateReverbTaps();

            for (int r = 0; r < numReverbs; ++r)
                for (int c = 0; c < 2; ++c)
                    tapOffsets[r][c][i] = reverbs[r].tapOffset[c];

            const std::int64_t w = writeCounter;
            delayLineL[(std::size_t) (w & preDelayMask)] = blockL[i] + tiny;
            delayLineR[(std::size_t) (w & preDelayMask)] = blockR[i] + tiny;

            // Nothing older than init has been written: it reads as silence.
            float dL = 0.0f, dR = 0.0f;
            const std::int64_t j = w - reverbDelay;
            if (j >= 0)
            {
                dL = delayLineL[(std::size_t) (j & preDelayMask)];
                dR = delayLineR[(std::size_t) (j & preDelayMask)];
            }
            delayedL[i] = dL;
            delayedR[i] = dR;
        }

        // The three reverbs along the chunk.
        float sumL[chunk], sumR[chunk];
        std::fill_n (sumL, n, 0.0f);
        std::fill_n (sumR, n, 0.0f);
        for (int r = 0; r < numReverbs; ++r)
        {
            float outL[chunk], outR[chunk];
            reverbs[r].processBlock (delayedL, delayedR, tapOffsets[r][0], tapOffsets[r][1], outL, outR, n);
            for (int i = 0; i < n; ++i)
            {
                sumL[i] += outL[i];
                sumR[i] += outR[i];
            }
        }

        // Last pass: the right output's spread, the gate and the unit's mix.
        for (int i = 0; i < n; ++i)
        {
            const std::int64_t w = firstWrite + i;
            const float yL = 0.577f * sumL[i] + tiny;
            const float yR = 0.577f * sumR[i] + tiny;

            auxLine[(std::size_t) (w & auxMask)] = yR;
            const float spreadR = auxLine[(std::size_t) ((w - spreadDelay) & auxMask)];

            runGate (0, std::max (std::abs (yL), std::abs (spreadR)));

            wetOutL = gateGain[0] * yL;
            wetOutR = gateGain[0] * spreadR;
            mixOutput (blockL[i] + tiny, blockR[i] + tiny, blockL[i], blockR[i]);
        }
    }
}
