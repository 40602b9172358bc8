// The dynamics types of the effect unit: 27 "Compressor" and 28 "Noise-Gate".
//
// The compressor follows each channel's peaks, smooths them into a level and
// takes a share of the level's overshoot above the threshold (in dB) off the
// gain; the output is the input of 256 samples earlier, so the gain has moved
// before a transient arrives. The noise gate opens each channel when its
// follower reaches the threshold, ramps up, holds, and ramps down once the
// follower has fallen below the threshold again. Neither links the channels.

#include "dsp/TFX_Unit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tiny = 1.0e-15f;
} // namespace

void TFX_Unit::resetDynamicsState() noexcept
{
    compThresholdDb = 0.0f;
    compThreshold = 1.0f;
    compSlope = 0.0f;
    compAttack = 0.0f;
    compRelease = 0.0f;
    compBoost = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        compPeak[c] = 0.0f;
        compLevel[c] = 0.0f;
        compGain[c] = 1.0f;
        std::fill (std::begin (compDelay[c]), std::end (compDelay[c]), 0.0f);
    }

    // The noise gate's fields are shared with the HQ reverb's gate and are put
    // back (closed, gain 0) by resetReverbState.
}

void TFX_Unit::mapDynamics() noexcept
{
    if (type == fxCompressor)
    {
        // Threshold −40..0 dB; ratio from none (1/128 of the overshoot taken
        // off) to a limiter (all of it); attack 1..128 ms and release
        // 1..1024 ms as detector time constants; post-boost −20..+20 dB.
        compThresholdDb = 40.0f * params[0] - 40.0f;
        compThreshold = std::pow (10.0f, compThresholdDb / 20.0f);
        compSlope = 1.0f / std::exp2 (7.0f * (1.0f - params[1]));
        compAttack = std::exp (-1000.0f / (std::exp2 (7.0f * params[2]) * sampleRate));
        compRelease = std::exp (-1000.0f / (std::exp2 (10.0f * params[3]) * sampleRate));
        compBoost = levelLaw (params[4], 40.0f, 20.0f);
    }
    else
    {
        // Threshold −40..0 dB (0 opens on anything); a rise from 0 to full
        // gain in 1..256 ms; hold 1 ms .. 16.4 s; a fall from full to 0 in
        // 1 ms .. 16.4 s.
        gateThreshold = levelLaw (params[0], 40.0f, 40.0f);
        gateAttackStep = 1000.0f / (std::exp2 (8.0f * params[1]) * sampleRate);
        gateHoldSamples = std::exp2 (14.0f * params[2]) / 1000.0f * sampleRate;
        gateDecayStep = 1000.0f / (std::exp2 (14.0f * params[3]) * sampleRate);
    }
}

void TFX_Unit::doCompressorBlock (float* left, float* right, int numSamples) noexcept
{
    // Three passes over each stretch: the level followers (serial chains,
    // and cheap), then the gains their levels call for (a logarithm and a
    // power each, which do not depend on each other, so that consecutive ones
    // overlap in the processor), then the smoothed gain on the delayed input.
    // Each sample's arithmetic is the one-sample step's, so the output is the
    // same.
    runAlongStretches (left, right, numSamples, [this] (const StretchBuffers& in, StretchBuffers& wet, int n)
    {
        StretchBuffers levels;
        const auto base = controlCounter;
        for (int c = 0; c < 2; ++c)
        {
            // The level follows the peak follower as it stood before each
            // sample, faster on the way up than down.
            float level = compLevel[c], peak = compPeak[c];
            for (int i = 0; i < n; ++i)
            {
                const float e = peak;
                const float k = e > level ? compAttack : compRelease;
                level = level * k + e * (1.0f - k);

                const float magnitude = std::abs (in[c][i]);
                peak = e < magnitude ? magnitude : 0.999f * e + 0.001f * magnitude + tiny;
                levels[c][i] = level;
            }
            compLevel[c] = level;
            compPeak[c] = peak;

            // compThreshold is at least 0.01, so the logarithm only ever sees
            // a positive level.
            for (int i = 0; i < n; ++i)
                levels[c][i] = levels[c][i] > compThreshold
                                   ? std::pow (10.0f, 0.05f * compSlope * (compThresholdDb - 20.0f * std::log10 (levels[c][i])))
                                   : 1.0f;

            // The input comes out of the look-ahead line as many samples late.
            float gain = compGain[c];
            for (int i = 0; i < n; ++i)
            {
                const auto at = (std::size_t) ((base + 1 + i) & (compLookAhead - 1));
                const float delayed = compDelay[c][at];
                compDelay[c][at] = in[c][i];
                gain = gain * compAttack + levels[c][i] * (1.0f - compAttack);
                wet[c][i] = compBoost * gain * delayed;
            }
            compGain[c] = gain;
        }
        controlCounter = base + n;
        writeCounter += n;
    });
}

void TFX_Unit::doDynamics (float inL, float inR) noexcept
{
    // The compressor runs along the block (doCompressorBlock).
    if (type != fxNoiseGate)
        return;

    const float in[2] { inL, inR };
    float out[2];
    for (int c = 0; c < 2; ++c)
    {
        runGate (c, std::abs (in[c]));
        out[c] = gateGain[c] * in[c];
    }

    wetOutL = out[0];
    wetOutR = out[1];
}
