// The stereo and rhythm types of the effect unit: 23 "Widener", 24 "AutoPan", 25 "Tremelo" and 26 "Clampa".
//
// The widener delays the right channel by a few hundred samples that sweep
// slowly, then band-limits both channels. AutoPan and Tremelo share one set of
// LFO waves, moving a smoothed pan position or gain. Clampa is a 16-step gate
// with a pattern per channel, running free or following the host's song
// position.

#include "dsp/TFX_Unit.h"

#include "dsp/FourLanes.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace
{
constexpr float tiny = 1.0e-15f;
constexpr int auxMask = TFX_Unit::auxLineSize - 1;
constexpr int lfoPhaseMask = 0xffffff;

// A 16-bit step mask stored as a parameter value ((mask + 0.5)/65536 by the
// pattern editor) back into 16 open (1) or closed (0) steps.
void unpackPattern (float value, float* steps) noexcept
{
    const int mask = (int) (value * 65535.8984375f);
    for (int k = 0; k < TFX_Unit::clampaNumSteps; ++k)
        steps[k] = ((mask >> k) & 1) != 0 ? 1.0f : 0.0f;
}

// A step position reduced into [0, 16).
double wrapSteps (double pos) noexcept
{
    constexpr double n = TFX_Unit::clampaNumSteps;
    // Inside the range already (nearly every sample), the reduction below
    // subtracts floor (pos / n) * n = 0 and gives pos back unchanged.
    if (pos >= 0.0 && pos < n)
        return pos;
    pos -= std::floor (pos / n) * n;
    return pos < n ? pos : 0.0; // a tiny negative position rounds up to exactly 16
}
} // namespace

void TFX_Unit::resetWidthState() noexcept
{
    widenerMaxDelay = 0.0f;
    widenerWidth = 0.0f;
    widenerRate = 0.0f;
    widenerPhase = 0.0f;

    panDepth = panSmooth = 0.0f;
    panWave = panLfoIncrement = 0;
    panLfoPhase = 0;
    panPosition = 0.0f;

    tremoloDepth = tremoloSmooth = 0.0f;
    tremoloWave = tremoloLfoIncrement = 0;
    tremoloLfoPhase = 0;
    tremoloGain = 0.0f;

    clampaRate = 0.0;
    clampaMultiplier = 0.0f;
    clampaSmooth = 1.0f;
    clampaSmoothScale = 1.0f;
    clampaSwing = 0.5f;
    clampaSwingFirst = clampaSwingSecond = 1.0f;
    clampaSteps = clampaSync = clampaMode = 0;
    std::fill (std::begin (clampaPatternL), std::end (clampaPatternL), 0.0f);
    std::fill (std::begin (clampaPatternR), std::end (clampaPatternR), 0.0f);
    clampaPosition = 0.0;
    clampaGain[0] = clampaGain[1] = 0.0f;
    clampaHostBeats = 0.0;
    clampaBeatIncrement = 0.0;
}

void TFX_Unit::mapWidth() noexcept
{
    // AutoPan and Tremelo share their layout: Wave, Amount, Smooth, Speed, Sync.
    const auto lfoIncrement = [this] { return lfoIncrementFor (params[3], params[4]); };

    switch (type)
    {
        case fxWidener:
            widenerMaxDelay = std::min (65535.0f, 4.0f * std::exp2 (8.0f * params[0]) + 1.0f); // 5 .. 1025
            widenerWidth = params[1];
            widenerRate = std::exp2 (10.0f * params[2]) * invSampleRate * (55.0f / 2048.0f); // 0.027 .. 27.5 Hz
            bandFilter.set (bandCorner (params[3], invSampleRate), bandCorner (params[4], invSampleRate));
            break;

        case fxAutoPan:
            panDepth = 0.5f * params[1];
            panLfoIncrement = lfoIncrement();
            panWave = (int) (4.99f * params[0]);
            panSmooth = std::exp2 (-13.0f * params[2]);
            break;

        case fxTremolo:
            tremoloDepth = 0.5f * params[1];
            tremoloLfoIncrement = lfoIncrement();
            tremoloWave = (int) (4.99f * params[0]);
            tremoloSmooth = std::exp2 (-13.0f * params[2]);
            break;

        case fxClampa:
        {
            // Eight steps per beat at multiplier 1; multiplier 0 stops the gate.
            clampaMultiplier = InvPeriodArray[(int) (30.99f * params[0])];
            clampaSteps = clampaNumSteps;
            clampaRate = (2.0 * (double) tempo / 15.0) / (double) sampleRate * (double) clampaMultiplier;

            clampaSmooth = std::exp2 (12.0f - 20.0f * (1.0f - params[1])); // 2^-8 .. 2^12
            clampaSmoothScale = 1.0f / (clampaSmooth + 1.0f);

            // At a swing of 1 the second step of each pair never comes round,
            // so its factor is never used; it is held finite all the same.
            clampaSwing = 0.5f * params[4] + 0.5f;
            clampaSwingFirst = 0.5f / clampaSwing;
            clampaSwingSecond = 0.5f / std::max (1.0f - clampaSwing, 1.0e-6f);

            clampaSync = (int) (2.99f * params[3]); // off, on, auto
            clampaMode = (int) (2.99f * params[2]); // both, left only, right only

            unpackPattern (params[5], clampaPatternL);
            unpackPattern (params[6], clampaPatternR);

            // The song position at the start of this block; doWidth carries it
            // on by the tempo while the host plays, so the gate follows the
            // host within the block and is put back on its grid every block.
            clampaHostBeats = std::isfinite (hostBeats) ? hostBeats : 0.0;
            clampaBeatIncrement = (double) tempo / 60.0 / (double) sampleRate;
            break;
        }

        default:
            break;
    }
}

void TFX_Unit::doWidth (float inL, float inR) noexcept
{
    switch (type)
    {
        case fxWidener:
        {
            widenerPhase += widenerRate;
            widenerPhase -= std::floor (widenerPhase);
            const float tri = std::abs (2.0f * widenerPhase - 1.0f);
            const float d = widenerMaxDelay * (1.0f - widenerWidth * tri);

            const std::int64_t c = controlCounter;
            auxLine[(size_t) (c & auxMask)] = inR;
            const int whole = (int) d;
            const float a = auxLine[(size_t) ((c - whole) & auxMask)];
            const float b = auxLine[(size_t) ((c - (int) (d + 1.0f)) & auxMask)];

            float left = inL;
            float right = a + (b - a) * (d - (float) whole);
            bandFilter.run (left, right);
            wetOutL = left;
            wetOutR = right;
            break;
        }

        case fxAutoPan:
        {
            panLfoPhase = (panLfoPhase + (unsigned int) panLfoIncrement) & (unsigned int) lfoPhaseMask;
            const float target = 0.5f + panDepth * TFX_Unit::lfoWave (panWave, panLfoPhase, sineTable.data());
            panPosition = (1.0f - panSmooth) * panPosition + panSmooth * target;
            const float gL = std::clamp (2.0f - 2.0f * panPosition, 0.0f, 1.0f);
            const float gR = std::clamp (2.0f * panPosition, 0.0f, 1.0f);
            wetOutL = gL * inL;
            wetOutR = gR * inR;
            break;
        }

        case fxTremolo:
        {
            tremoloLfoPhase = (tremoloLfoPhase + (unsigned int) tremoloLfoIncrement) & (unsigned int) lfoPhaseMask;
            const float target = tremoloDepth * TFX_Unit::lfoWave (tremoloWave, tremoloLfoPhase, sineTable.data())
                               + (1.0f - tremoloDepth);
            tremoloGain = (1.0f - tremoloSmooth) * tremoloGain + tremoloSmooth * target;
            wetOutL = tremoloGain * inL;
            wetOutR = tremoloGain * inR;
            break;
        }

        default:
            break;
    }
}

// Folded into the block loop below: called out of line it costs more than
// its work.
inline __attribute__ ((always_inline)) double TFX_Unit::clampaPositionAfter (double position, double& hostBeats) const noexcept
{
    const double hostSteps = 8.0 * (double) clampaMultiplier * hostBeats;
    switch (clampaSync)
    {
        case 0: position += clampaRate; break;
        case 1: position = std::trunc (hostSteps); break;
        default: position = hostPlaying ? hostSteps : position + clampaRate; break;
    }

    if (hostPlaying)
        hostBeats += clampaBeatIncrement;

    return wrapSteps (position);
}

int TFX_Unit::clampaStepAt (double position) const noexcept
{
    // Swing: within each pair of steps the first lasts clampaSwing of the
    // pair (0.5 even, 1 the whole pair). The step before it is folded into
    // the sixteen, which grows with the position: base + 0, 1 or 2.
    const int base = (int) (0.5 * position) * 2;
    const double e = (position - base) * 0.5;
    const double shifted = e < (double) clampaSwing ? e * (double) clampaSwingFirst
                                                    : (e - (double) clampaSwing) * (double) clampaSwingSecond + 0.5;
    return (int) (2.0 * shifted + base);
}

void TFX_Unit::doClampaBlock (float* left, float* right, int numSamples) noexcept
{
    // Three passes over each stretch: the step of every sample, then each
    // channel's smoothed gain, then the outputs. The smoothing is a serial
    // chain, so it runs on its own; and once a gain stops changing within one
    // step (the next smoothing step would give the same value
    // again, and so would every step after it) it is held without the
    // arithmetic. Every value is the one the sample-by-sample step gives.
    constexpr int chunk = 64;
    static_assert (chunk % 4 == 0);
    double positions[chunk];
    int steps[chunk];
    float gains[2][chunk];
    const float* const patterns[2] { clampaPatternL, clampaPatternR };

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);

        // The position and the song position in locals, where they stay in
        // registers for the whole stretch.
        double position = clampaPosition, hostBeats = clampaHostBeats;
        bool rising = true;
        if (clampaSync == 0 || (clampaSync == 2 && ! hostPlaying))
        {
            // Running free: the song position only counts on.
            for (int i = 0; i < n; ++i)
            {
                const double next = wrapSteps (position + clampaRate);
                rising = rising && next >= position;
                positions[i] = position = next;
            }
            if (hostPlaying)
                for (int i = 0; i < n; ++i)
                    hostBeats += clampaBeatIncrement;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const double next = clampaPositionAfter (position, hostBeats);
                rising = rising && next >= position;
                positions[i] = position = next;
            }
        }
        clampaPosition = position;
        clampaHostBeats = hostBeats;

        // The step never falls while the position rises (each operation of
        // clampaStepAt keeps the order of its inputs), so a stretch that
        // rises from one step and ends on the same step stays on it.
        const int firstStep = clampaStepAt (positions[0]);
        const bool oneStep = rising && clampaStepAt (positions[n - 1]) == firstStep;
        if (! oneStep)
            for (int i = 0; i < n; ++i)
                steps[i] = clampaStepAt (positions[i]) & (clampaNumSteps - 1);
        auto stepOf = [&, only = firstStep & (clampaNumSteps - 1)] (int i) { return oneStep ? only : steps[i]; };

        for (int c = 0; c < 2; ++c)
        {
            float g = clampaGain[c];
            int heldStep = -1;
            bool settled = false;
            for (int i = 0; i < n; ++i)
            {
                if (settled && oneStep)
                {
                    // The rest of the stretch holds g (written four at a
                    // time, up to the whole four past the end: chunk is a
                    // multiple of four).
                    for (; (i & 3) != 0 && i < n; ++i)
                        gains[c][i] = g;
                    for (; i < n; i += 4)
                        storeFour (gains[c] + i, FourLanes {} + g);
                    break;
                }

                // A new step is worked out even where its target is the same
                // as the last one's (which gives the same value again).
                const int step = stepOf (i);
                if (! settled || step != heldStep)
                {
                    const float target = patterns[c][step] + tiny;
                    const float next = (clampaSmooth * g + target) * clampaSmoothScale + tiny;
                    settled = next == g;
                    heldStep = step;
                    g = next;
                }
                gains[c][i] = g;
            }
            clampaGain[c] = g;
        }

        controlCounter += n;
        writeCounter += n;
        const bool gateLeft = clampaMode == 0 || clampaMode == 1;
        const bool gateRight = clampaMode == 0 || clampaMode == 2;
        const auto mix = outputMix();
        float wetL = wetOutL, wetR = wetOutR;
        auto gate = [&] (auto inL, auto inR, auto gainL, auto gainR, auto& outL, auto& outR)
        {
            const auto wL = gateLeft ? gainL * inL + tiny : inL + tiny;
            const auto wR = gateRight ? gainR * inR + tiny : inR + tiny;
            mix.apply (inL, inR, wL, wR, outL, outR);
            return std::make_pair (wL, wR);
        };

        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            float* const l = left + start + i;
            float* const r = right + start + i;
            FourLanes outL, outR;
            const auto [wL, wR] = gate (loadFour (l) + tiny, loadFour (r) + tiny, loadFour (gains[0] + i),
                                        loadFour (gains[1] + i), outL, outR);
            storeFour (l, outL);
            storeFour (r, outR);
            wetL = wL[3];
            wetR = wR[3];
        }
        for (; i < n; ++i)
            std::tie (wetL, wetR) = gate (left[start + i] + tiny, right[start + i] + tiny, gains[0][i], gains[1][i],
                                          left[start + i], right[start + i]);
        wetOutL = wetL;
        wetOutR = wetR;
    }
}
