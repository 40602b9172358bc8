// The chorus types of the effect unit: 7 "Chorus", 8 "Tape Chorus", 9 "Chorus / Delay" and 10 "Ensemble".

#include "dsp/TFX_Unit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tiny = 1.0e-15f;

constexpr int modMask = TFX_Unit::modLineSize - 1;
constexpr int delayMask = TFX_Unit::delayLineSize - 1;

// The longest swept delay of the 16384-sample lines: the cubic read at this
// delay still finds its oldest neighbour unwritten by this sample.
constexpr float longestSweep = (float) (TFX_Unit::modLineSize - 1);

// Longest echo: one short of the ring, so that the linear read's second sample
// is still inside it.
constexpr float longestEcho = 262142.0f;

// A feedback of 1 would repeat for ever (and, with anything else in the loop,
// grow); held just below it, every setting dies away.
constexpr float feedbackLimit = 0.999f;

// Values written into the feedback lines are held here.
constexpr float recordLimit = 100.0f;

// Starting phases of the ensemble LFOs: 0, 1/6, .. 5/6 of a cycle.
constexpr unsigned int ensembleStartPhase[TFX_Unit::numEnsembleVoices] { 0u,        2796202u,  5592405u,
                                                                         8388607u,  11184810u, 13981012u };

float clampRecord (float x) noexcept
{
    return std::clamp (x, -recordLimit, recordLimit);
}
} // namespace

void TFX_Unit::resetChorusState() noexcept
{
    chorusLength = 0.0f;
    chorusWidth = 0.0f;
    chorusWiden = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        chorusPhase[c] = 0;
        chorusInc[c] = 0;
    }

    echoDelay = 0.0f;
    echoFeedback = 0.0f;
    echoVolume = 1.0f;
    echoTarget = 0.0f;
    echoTime = 0.0f;

    for (int v = 0; v < numEnsembleVoices; ++v)
    {
        ensembleLength[v] = 0.0f;
        ensembleDepth[v] = 0.0f;
        ensembleBase[v] = 0.0f;
        ensembleInc[v] = 0;
        ensemblePhase[v] = ensembleStartPhase[v];
        ensemblePanL[v] = 1.0f;
        ensemblePanR[v] = 1.0f;
    }
    ensembleFeedback = 0.0f;
    ensembleGain = 1.0f;
}

void TFX_Unit::mapChorus() noexcept
{
    const bool synced = params[3] >= 0.5f;

    if (type == fxEnsemble)
    {
        const float shortest = 1.0f + 0.05f * sampleRate * params[0];
        const float width = 0.99f * params[1];
        const float e = -2.0f * (1.0f - params[5]);
        const float spread = params[6];

        ensembleGain = 0.5f;
        ensembleFeedback = std::min (params[4], feedbackLimit);

        const int syncedInc = syncedRateIncrement (params[2], sampleRate, tempo);
        const double freeRate = std::exp2 (10.0 * (double) params[2]) * 112640.0 * (double) invSampleRate;

        for (int v = 0; v < numEnsembleVoices; ++v)
        {
            // Each further voice shorter, slower and shallower, unless
            // "Ensemble" is at 1, where all six are alike.
            const float x = (float) v * e;
            ensembleLength[v] = std::min (longestSweep, std::exp2 (x / 5.0f) * shortest);

            const float k = std::exp2 (x / 5.3f);
            ensembleInc[v] = synced ? (int) (k * (float) syncedInc) : (int) ((double) k * freeRate);

            const float y = std::exp2 (x / 8.3f) * width;
            ensembleDepth[v] = y * ensembleLength[v];
            ensembleBase[v] = (1.0f - y) * ensembleLength[v];

            // Voices 0 and 3 lean right, 2 and 5 left, 1 and 4 stay central.
            float g = 0.5f;
            if (v == 0 || v == 3)
                g = 0.5f + 0.5f * spread;
            else if (v == 2 || v == 5)
                g = 0.5f - 0.5f * spread;
            ensemblePanL[v] = std::min (1.0f, 2.0f - 2.0f * g);
            ensemblePanR[v] = std::min (1.0f, 2.0f * g);
        }

        bandFilter.set (bandCorner (params[7], invSampleRate), bandCorner (params[8], invSampleRate));
        return;
    }

    const float length = 1.0f + 0.05f * sampleRate * params[0];
    chorusWidth = 0.99f * params[1];

    const int inc = lfoIncrementFor (params[2], params[3]);
    chorusInc[0] = inc;
    chorusInc[1] = (int) ((double) inc * (double) (1.0f + 3.0f * params[4]));

    if (type == fxChorusDelay)
    {
        chorusLength = std::min (longestSweep, length);
        echoDelay = std::min (longestEcho, samplesPerBar * delayLengthFor (params[5]) + 1.0f);
        echoFeedback = std::min (params[6], feedbackLimit);
        echoVolume = params[7];
        return;
    }

    chorusWiden = 4.0f * std::exp2 (8.0f * params[5]) + 1.0f;

    if (type == fxChorus)
    {
        // Above about 300 kHz the longest sweep plus the widening would pass
        // the end of the line; the sweep gives way so the right channel keeps
        // its extra delay.
        chorusLength = std::min (longestSweep - chorusWiden, length);
    }
    else
    {
        // The tape holds far longer delays than these.
        chorusLength = length;
        tapeDelay.filterOn = false;
        for (int c = 0; c < 2; ++c)
            tapeDelay.feedback[c] = tapeDelay.crossFeed[c] = 0.0f;
    }

    bandFilter.set (bandCorner (params[6], invSampleRate), bandCorner (params[7], invSampleRate));
}

float TFX_Unit::chorusSweep (int channel) noexcept
{
    const float u = advanceUniLfo (chorusPhase[channel], chorusInc[channel]);
    return (u * chorusWidth + 1.0f - chorusWidth) * chorusLength;
}

void TFX_Unit::doChorus (float inL, float inR) noexcept
{
    // The ensemble (10) runs along the block in processBlock.
    const float mL = chorusSweep (0);
    const float mR = chorusSweep (1) + chorusWiden;

    if (type == fxTapeChorus)
    {
        // The sweep sets the tape's speed: the delay can never reach 0 (the
        // sweep keeps at least 1 % of a length of at least 1 sample).
        tapeDelay.headStep[0] = 100.0 / (double) mL;
        tapeDelay.headStep[1] = 100.0 / (double) mR;

        float tL, tR;
        tapeDelay.process (inL, inR, tL, tR);
        bandFilter.run (tL, tR);
        wetOutL = tL;
        wetOutR = tR;
        return;
    }

    const int p = (int) (controlCounter & modMask);
    float rL = (float) p - mL;
    float rR = (float) p - mR;
    if (rL < 0.0f)
        rL += (float) modLineSize;
    if (rR < 0.0f)
        rR += (float) modLineSize;

    wetOutL = cubicRead (modLineL.data(), rL);
    wetOutR = cubicRead (modLineR.data(), rR);

    if (type == fxChorus)
    {
        // The line holds the band-limited input; nothing is fed back.
        bandFilter.run (inL, inR);
        modLineL[(size_t) p] = inL;
        modLineR[(size_t) p] = inR;
        return;
    }

    modLineL[(size_t) p] = inL;
    modLineR[(size_t) p] = inR;
    doChorusEcho();
}

void TFX_Unit::doChorusEcho() noexcept
{
    if (isControlSample())
    {
        // Small changes of the echo time glide; a change by more than a
        // factor of two (such as the first setting) jumps.
        echoTarget = std::min (262143.0f, echoDelay);
        echoTime = 0.99f * echoTime + 0.00999999f * echoTarget + tiny;
        if (2.0f * echoTime < echoTarget || 0.5f * echoTime > echoTarget)
            echoTime = echoTarget;
    }

    const float eL = TMonoDelay::readLinear (delayLineL.data(), writeCounter, echoTime);
    const float eR = TMonoDelay::readLinear (delayLineR.data(), writeCounter, echoTime);

    // The echo repeats the chorus output.
    const auto at = (size_t) (writeCounter & delayMask);
    delayLineL[at] = clampRecord (echoFeedback * eL + wetOutL);
    delayLineR[at] = clampRecord (echoFeedback * eR + wetOutR);

    wetOutL += echoVolume * eL;
    wetOutR += echoVolume * eR;
}

void TFX_Unit::doEnsembleBlock (float* left, float* right, int numSamples) noexcept
{
    constexpr int chunk = 256;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        float* const blockL = left + start;
        float* const blockR = right + start;
        const std::int64_t firstWrite = writeCounter + 1;
        controlCounter += n;
        writeCounter += n;

        // Each voice along the chunk in turn, its LFO and lines in registers;
        // the sums take the voices in order, as sample by sample.
        float sumL[chunk], sumR[chunk];
        std::fill_n (sumL, n, 0.0f);
        std::fill_n (sumR, n, 0.0f);

        for (int v = 0; v < numEnsembleVoices; ++v)
        {
            float* const lineL = ensembleLines.data() + (size_t) v * modLineSize;
            float* const lineR = ensembleLines.data() + (size_t) (v + numEnsembleVoices) * modLineSize;
            unsigned int phase = ensemblePhase[v];
            const int increment = ensembleInc[v];
            const float depth = ensembleDepth[v], base = ensembleBase[v];
            const float panL = ensemblePanL[v], panR = ensemblePanR[v];
            const float feedback = ensembleFeedback;

            for (int i = 0; i < n; ++i)
            {
                const std::int64_t w = firstWrite + i;
                const float d = depth * advanceUniLfo (phase, increment) + base;

                const float yL = TMonoDelay::readLinear (lineL, w, d, modMask);
                const float yR = TMonoDelay::readLinear (lineR, w, d, modMask);

                const auto at = (size_t) (w & modMask);
                lineL[at] = clampRecord (blockL[i] + tiny - feedback * yL);
                lineR[at] = clampRecord (blockR[i] + tiny - feedback * yR);

                sumL[i] += panL * yL;
                sumR[i] += panR * yR;
            }

            ensemblePhase[v] = phase;
        }

        for (int i = 0; i < n; ++i)
        {
            float l = sumL[i], r = sumR[i];
            bandFilter.run (l, r);
            wetOutL = ensembleGain * l;
            wetOutR = ensembleGain * r;
            mixOutput (blockL[i] + tiny, blockR[i] + tiny, blockL[i], blockR[i]);
        }
    }
}
