// The modulation types of the effect unit: 11 "Flanger", 12 "Tape Flanger",
// 13 "Phaser", 14 "Ana. Phaser" and 15 "Ring-Mod".
//
// The flangers sweep a short delay with feedback and pan their output with the
// same LFO; the tape flanger plays the swept delay through the tape delay, so
// its sweep bends the pitch of what is on the tape. The phasers sweep a chain
// of all-pass sections (first order in 13, second order with a resonance in
// 14), delay their left output for width and pan with the LFO. The ring
// modulator multiplies the input with a carrier wave.

#include "dsp/TFX_Unit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tiny = 1.0e-15f;

constexpr int modLineMask = TFX_Unit::modLineSize - 1;
constexpr int auxMask = TFX_Unit::auxLineSize - 1;
constexpr int sineMask = TFX_Unit::sineTableSize - 1;
constexpr unsigned int phaseMask = 0xffffffu;

// Values written back into the flanger lines are held here.
constexpr float feedbackLimit = 100.0f;

// The longest flanger delay that the 16384-sample lines hold: the cubic read
// reaches one sample further back than the delay, and the slot about to be
// written still holds the sample of 16384 samples ago. The swept length is
// capped at 16383 samples, so only rates above about 327 kHz come near this.
constexpr float longestFlangerDelay = (float) (TFX_Unit::modLineSize - 1);

// A phaser's feedback passes the chain's output back with a gain of magnitude
// 1 at every frequency: at full "Feedback" the loop would ring for ever (and
// with a chain that passes DC unchanged it would sum DC without bound). Just
// below 1 it still rings hard but always decays.
constexpr float phaserFeedbackLimit = 0.99f;

constexpr float twoPi = 6.28318f;

// Held to ±100 on the way into a line, with the denormal guard added.
float limitFeedback (float x) noexcept
{
    if (x > feedbackLimit)
        return feedbackLimit;
    x += tiny;
    return x < -feedbackLimit ? -feedbackLimit : x;
}

// Left and right output gains of an LFO pan of depth 0..0.5.
void panGains (float depth, float s, float* gains) noexcept
{
    const float pm = depth * s + 0.5f;
    gains[0] = std::clamp (2.0f - 2.0f * pm, 0.0f, 1.0f);
    gains[1] = std::clamp (2.0f * pm, 0.0f, 1.0f);
}
} // namespace

void TFX_Unit::resetModulationState() noexcept
{
    flangerLength = 0.0f;
    flangerWidth = 0.0f;
    flangerFeedback = 0.0f;
    flangerPan = 0.0f;
    flangerPhase = 0;
    flangerInc = 0;
    flangerPanGain[0] = flangerPanGain[1] = 0.0f;

    phaserStages = 0;
    phaserPitch = 0.0f;
    phaserWidth = 0.0f;
    phaserFeedback = 0.0f;
    phaserQ = 0.0f;
    phaserPhase = 0;
    phaserInc = 0;
    phaserSpread = 0;
    phaserPan = 0.0f;
    phaserPanGain[0] = phaserPanGain[1] = 0.0f;
    phaserCoeff = 0.0f;
    std::fill (std::begin (phaserSectionCoeffs), std::end (phaserSectionCoeffs), 0.0f);
    for (auto& channel : phaserState)
        for (auto& section : channel)
            std::fill (std::begin (section), std::end (section), 0.0f);
    phaserLastOut[0] = phaserLastOut[1] = 0.0f;

    ringWave = 0;
    ringInc = 0.0;
    ringAmount = 0.0f;
    ringPhase = 0.0;
}

void TFX_Unit::mapModulation() noexcept
{
    switch (type)
    {
        case fxFlanger:
        case fxTapeFlanger:
        {
            flangerLength = std::min (16383.0f, 44.0f + 0.05f * sampleRate * params[0]);
            flangerWidth = 0.99f * params[1];
            flangerInc = lfoIncrementFor (params[2], params[3]);

            // -0.99 .. +0.99, none at the centre: both loops stay below unity
            // (the cubic read never amplifies), so every setting decays.
            const float feedback = 1.98f * params[4] - 0.99f + tiny;
            if (type == fxFlanger)
            {
                flangerFeedback = feedback;
            }
            else
            {
                tapeDelay.filterOn = false;
                tapeDelay.feedback[0] = tapeDelay.feedback[1] = feedback;
                tapeDelay.crossFeed[0] = tapeDelay.crossFeed[1] = 0.0f;
            }

            flangerPan = 0.5f * params[5];
            bandFilter.set (bandCorner (params[6], invSampleRate), bandCorner (params[7], invSampleRate));
            break;
        }

        case fxPhaser:
        case fxAnalogPhaser:
            phaserStages = (int) (7.99f * params[0] + 2.0f);
            phaserPitch = params[1];
            phaserFeedback = tiny - std::min (params[2], phaserFeedbackLimit);
            phaserWidth = 0.99f * params[3];
            phaserInc = lfoIncrementFor (params[4], params[5]);
            phaserSpread = std::min (65535, (int) (4.0f * std::exp2 (8.0f * params[6]) + 1.0f));
            phaserPan = 0.5f * params[7];
            if (type == fxAnalogPhaser)
                phaserQ = 0.9f * params[8] + 0.05f;
            break;

        case fxRingMod:
            ringWave = (int) (4.99f * params[0]);
            ringInc = 20.0 * std::exp2 (10.0 * (double) params[1]) / (double) sampleRate;
            ringAmount = params[2];
            break;

        default:
            break;
    }
}

void TFX_Unit::doModulation (float inL, float inR) noexcept
{
    switch (type)
    {
        case fxFlanger: doFlanger (inL, inR); break;
        case fxTapeFlanger: doTapeFlanger (inL, inR); break;
        case fxPhaser: doPhaser (inL, inR); break;
        case fxAnalogPhaser: doAnalogPhaser (inL, inR); break;
        default: break;
    }
}

//==============================================================================
// The flangers (11, 12).

float TFX_Unit::advanceFlangerSweep (float& panSine) noexcept
{
    const float u = advanceUniLfo (flangerPhase, flangerInc);
    panSine = sineTable[(size_t) ((flangerPhase >> 8) & sineMask)];
    const float w = flangerWidth;
    return (u * w + 1.0f - w) * flangerLength + 10.0f;
}

void TFX_Unit::finishFlanger (float yL, float yR, float panSine) noexcept
{
    if (isControlSample())
        panGains (flangerPan, panSine, flangerPanGain);

    bandFilter.run (yL, yR);
    wetOutL = flangerPanGain[0] * yL;
    wetOutR = flangerPanGain[1] * yR;
}

void TFX_Unit::doFlanger (float inL, float inR) noexcept
{
    float panSine;
    const float delay = std::min (advanceFlangerSweep (panSine), longestFlangerDelay);

    const int p = (int) (controlCounter & modLineMask);
    float r = (float) p - delay;
    if (r < 0.0f)
        r += (float) modLineSize;
    const float yL = cubicRead (modLineL.data(), r);
    const float yR = cubicRead (modLineR.data(), r);

    // Feedback crosses the channels and is subtracted.
    modLineR[(size_t) p] = limitFeedback (inR - flangerFeedback * yL);
    modLineL[(size_t) p] = limitFeedback (inL - flangerFeedback * yR);

    finishFlanger (yL, yR, panSine);
}

void TFX_Unit::doTapeFlanger (float inL, float inR) noexcept
{
    // The sweep sets the tape's speed.
    float panSine;
    const float delay = advanceFlangerSweep (panSine);
    tapeDelay.headStep[0] = tapeDelay.headStep[1] = 100.0 / (double) delay;

    float yL, yR;
    tapeDelay.process (inL, inR, yL, yR);

    finishFlanger (yL, yR, panSine);
}

//==============================================================================
// The phasers (13, 14).

int TFX_Unit::phaserSections() const noexcept
{
    return std::clamp (phaserStages - 1, 0, maxPhaserSections);
}

void TFX_Unit::finishPhaser (float outL, float outR) noexcept
{
    // The left output comes late, for width.
    const auto at = (size_t) (controlCounter & auxMask);
    auxLine[at] = outL;
    const float left = auxLine[(size_t) ((controlCounter - phaserSpread) & auxMask)];

    wetOutL = phaserPanGain[0] * left;
    wetOutR = phaserPanGain[1] * outR;
}

void TFX_Unit::doPhaser (float inL, float inR) noexcept
{
    // First-order all-passes, their corner moved every sample.
    const int sections = phaserSections();
    const float in[2] { inL, inR };
    float out[2];

    const float u = advanceUniLfo (phaserPhase, phaserInc);
    const float s = sineTable[(size_t) ((phaserPhase >> 8) & sineMask)];
    const float c = 15.0f * std::exp2 (11.0f * phaserPitch * (1.0f + phaserWidth * u)) * invSampleRate;
    phaserCoeff = (1.0f - c) / (1.0f + c) + tiny;
    panGains (phaserPan, s, phaserPanGain);

    const float a = phaserCoeff;
    for (int ch = 0; ch < 2; ++ch)
    {
        float x = in[ch] - phaserFeedback * phaserLastOut[ch] + tiny;
        for (int k = 0; k < sections; ++k)
        {
            float* m = phaserState[ch][k];
            const float y = a * (x + m[2]) - m[0] + tiny;
            m[0] = x;
            m[2] = y;
            x = y;
        }
        // The sweep moves the corners every sample, and with strong feedback
        // that can pump the loop past any bound; what goes round again is
        // held, as in the analog phaser.
        phaserLastOut[ch] = std::clamp (x, -feedbackLimit, feedbackLimit);
        out[ch] = x;
    }

    finishPhaser (out[0], out[1]);
}

void TFX_Unit::doAnalogPhaser (float inL, float inR) noexcept
{
    // Second-order all-passes with a resonance, their coefficients worked out
    // every fourth sample.
    const int sections = phaserSections();
    const float in[2] { inL, inR };
    float out[2];

    if ((controlCounter & 3) == 0)
    {
        phaserPhase = (phaserPhase + 4u * (unsigned int) phaserInc) & phaseMask;
        const float s = sineTable[(size_t) ((phaserPhase >> 8) & sineMask)];
        const float f = 15.0f * std::exp2 (10.0f * phaserPitch * (0.5f + 0.45f * phaserWidth * s));
        const float omega = twoPi * f * invSampleRate;
        const float alpha = std::sin (omega) / (2.0f * phaserQ);
        const float norm = 1.0f / (1.0f + alpha);
        const float b0 = (1.0f - alpha) * norm;
        const float b1 = -2.0f * std::cos (omega) * norm;
        phaserSectionCoeffs[0] = b0;
        phaserSectionCoeffs[1] = b1;
        phaserSectionCoeffs[2] = 1.0f;
        phaserSectionCoeffs[3] = b1;
        phaserSectionCoeffs[4] = b0;
        panGains (phaserPan, s, phaserPanGain);
    }

    const float* q = phaserSectionCoeffs;
    for (int ch = 0; ch < 2; ++ch)
    {
        float x = in[ch] - phaserFeedback * phaserLastOut[ch] + tiny;
        for (int k = 0; k < sections; ++k)
        {
            float* m = phaserState[ch][k];
            float y = q[0] * x + q[1] * m[0] + q[2] * m[1] - q[3] * m[2] - q[4] * m[3] + tiny;
            y = std::clamp (y, -feedbackLimit, feedbackLimit);
            m[1] = m[0];
            m[0] = x;
            m[3] = m[2];
            m[2] = y;
            x = y;
        }
        phaserLastOut[ch] = x;
        out[ch] = x;
    }

    finishPhaser (out[0], out[1]);
}

//==============================================================================
// The ring modulator (15).

namespace
{
// x − floor(x). The phase lies in [0, 2) after a step below a whole cycle, so
// the floor is 0 or 1 and a comparison finds it; the floor itself (slow, and
// on the phase's serial chain) is left for other values. Each way subtracts
// the same whole number, so the result is the same.
double fractionalPart (double x) noexcept
{
    if (x > 0.0 && x < 1.0)
        return x;
    if (x >= 1.0 && x < 2.0)
        return x - 1.0;
    return x - std::floor (x);
}
} // namespace

void TFX_Unit::doRingModBlock (float* left, float* right, int numSamples) noexcept
{
    // Three passes over each stretch: the phase (a serial chain, and cheap),
    // then the carrier, whose values do not depend on each other so that
    // consecutive sines overlap in the processor, then the outputs. Each
    // sample's arithmetic is the one-sample step's, so the output is the same.
    constexpr int chunk = 64;
    float phis[chunk], carriers[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);

        // Wrapped every sample, in double precision: the carrier keeps its
        // pitch and phase however long the unit runs.
        for (int i = 0; i < n; ++i)
        {
            ringPhase = fractionalPart (ringPhase + ringInc);
            phis[i] = (float) ringPhase;
        }

        switch (ringWave)
        {
            case 0:
                for (int i = 0; i < n; ++i)
                    carriers[i] = std::sin (twoPi * phis[i]);
                break;
            case 1:
                for (int i = 0; i < n; ++i)
                    carriers[i] = 2.0f * phis[i] - 1.0f;
                break;
            case 2:
                for (int i = 0; i < n; ++i)
                {
                    const float v = 2.0f * phis[i] - 1.0f;
                    carriers[i] = v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f);
                }
                break;
            case 3:
                for (int i = 0; i < n; ++i)
                    carriers[i] = 1.0f - 2.0f * std::abs (1.0f - 2.0f * phis[i]);
                break;
            default: break;
        }

        controlCounter += n;
        writeCounter += n;
        const bool carrierless = ringWave < 0 || ringWave > 3;
        const auto mix = outputMix();
        float wetL = wetOutL, wetR = wetOutR;
        for (int i = 0; i < n; ++i)
        {
            const float inL = left[start + i] + tiny;
            const float inR = right[start + i] + tiny;
            if (carrierless)
            {
                // No carrier: the two input channels multiply each other.
                wetL = wetR = 2.0f * inL * inR;
            }
            else
            {
                const float m = carriers[i] * ringAmount + (1.0f - ringAmount);
                wetL = inL * m;
                wetR = inR * m;
            }
            mix.apply (inL, inR, wetL, wetR, left[start + i], right[start + i]);
        }
        wetOutL = wetL;
        wetOutR = wetR;
    }
}
