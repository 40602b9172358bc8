// The delay types of the effect unit: 1 "Mono Delay", 2 "Stereo Delay",
// 3 "Mono Tape Delay", 4 "Stereo Tape Delay" and 5 "Comb Filter".

#include "dsp/TFX_Unit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tiny = 1.0e-15f;

// Longest set delay of the modulated lines: one short of the ring, so that the
// linear read's second sample is still inside it.
constexpr float longestLineDelay = 262142.0f;

// Longest delay of the tape heads, in samples.
constexpr double longestTapeDelay = 262143.0;

// Values fed back into the comb histories are held here.
constexpr float feedbackLimit = 100.0f;

// A comb feedback of full magnitude would ring for ever; held just below it,
// every setting decays.
constexpr float combFeedbackLimit = 0.999f;

constexpr int combPositionMask = (1 << 21) - 1;

// A comb delay of d/256 sample acts as ceil(d/256) whole samples. The longest
// is one short of the history ring: a full ring would read the slot this very
// sample has just written (low notes at rates above about 170 kHz).
constexpr float longestCombDelay = 256.0f * (float) (TFX_Unit::combHistorySize - 1);

// A free delay length: 2^(12·v) ms (1 ms .. 4.1 s).
float freeLengthMs (float v) noexcept
{
    return std::exp2 (12.0f * v);
}

float signOf (float x) noexcept
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

// A tape head's delay in samples for a length value: in bars of the tape's
// tempo when synchronised, else 2^(12·v) ms; one sample more either way.
float tapeDelaySamples (const TDelay& t, float v) noexcept
{
    return t.sync ? TFX_Unit::delayLengthFor (v) * t.samplesPerBar + 1.0f
                  : freeLengthMs (v) * t.samplesPerMs + 1.0f;
}
} // namespace

void TFX_Unit::mapMonoDelay() noexcept
{
    auto& d = monoDelay;
    const bool synced = params[1] > 0.5f;
    const float t = synced ? delayLengthFor (params[0]) * samplesPerBar
                           : freeLengthMs (params[0]) / 1000.0f * sampleRate;

    // The right line is 4 to 1024 samples longer.
    d.delayTime[0] = std::min (t + 1.0f, longestLineDelay);
    d.delayTime[1] = std::min (t + 1.0f + 4.0f * std::exp2 (8.0f * params[5]), longestLineDelay);

    // -0.99 .. +0.99; the centre gives no feedback.
    d.delayFeedback[0] = d.delayFeedback[1] = 1.98f * params[2] - 0.99f + tiny;
    d.crossFeed[0] = d.crossFeed[1] = 0.0f;
    d.crossFeedOn = false;

    d.bandFilter.set (bandCorner (params[3], invSampleRate), bandCorner (params[4], invSampleRate));
    d.modDepth = params[6] * params[6];
    d.lfoIncrement = delayRateIncrement (params[7], invSampleRate);
}

void TFX_Unit::mapStereoDelay() noexcept
{
    auto& d = monoDelay;
    const bool synced = params[2] > 0.5f;
    const float tL = synced ? delayLengthFor (params[0]) * samplesPerBar
                            : freeLengthMs (params[0]) / 1000.0f * sampleRate;
    const float tR = synced ? delayLengthFor (params[1]) * samplesPerBar
                            : freeLengthMs (params[1]) / 1000.0f * sampleRate;

    const float lengthL = std::min (tL + 1.0f, longestLineDelay);
    const float lengthR = std::min (tR + 5.0f, longestLineDelay);
    d.delayTime[0] = lengthL;
    d.delayTime[1] = lengthR;

    const float f = 1.98f * params[3] - 0.99f;
    const float c = 1.98f * params[4] - 0.99f;
    d.delayFeedback[0] = d.delayFeedback[1] = f + tiny;
    d.crossFeed[0] = d.crossFeed[1] = c;

    const bool equalise = params[5] > 0.5f;

    // "Feed Equal": no cross-feed; the shorter line gets the coefficient that
    // decays by as much per second as the longer line's.
    auto equaliseFeedback = [&]
    {
        d.crossFeed[0] = d.crossFeed[1] = 0.0f;
        d.crossFeedOn = false;
        const float l = std::log (std::abs (f) + 0.0001f);
        const float s = signOf (f);
        if (lengthL > lengthR)
            d.delayFeedback[1] = s * std::exp (l * lengthR / lengthL);
        else
            d.delayFeedback[0] = s * std::exp (l * lengthL / lengthR);
    };

    if (std::abs (c) < 0.03f)
    {
        d.crossFeed[0] = d.crossFeed[1] = 0.0f;
        d.crossFeedOn = false;
        if (equalise)
            equaliseFeedback();
    }
    else if (equalise)
    {
        equaliseFeedback();
    }
    else
    {
        // Feedback and cross-feed share one loop: scaled together, the loop
        // gain stays below 1.
        const float n = std::max (1.0f, std::abs (f) + std::abs (c) + 0.0001f);
        d.delayFeedback[0] = f / n;
        d.delayFeedback[1] = f / n + tiny;
        d.crossFeed[0] = -c / n;
        d.crossFeed[1] = tiny - c / n;
        d.crossFeedOn = true;

        if (std::abs (d.crossFeed[0]) < 0.02f)
        {
            d.crossFeed[0] = d.crossFeed[1] = 0.0f;
            d.crossFeedOn = false;
        }
    }

    d.bandFilter.set (bandCorner (params[6], invSampleRate), bandCorner (params[7], invSampleRate));
    d.modDepth = params[8] * params[8];
    d.lfoIncrement = delayRateIncrement (params[9], invSampleRate);
}

void TFX_Unit::setTapeFilter (float lowPassValue, float highPassValue) noexcept
{
    auto& t = tapeDelay;

    // Fully open low-pass and closed high-pass: no filter at all.
    if (lowPassValue > 0.999f && highPassValue < 0.0001f)
    {
        t.filterOn = false;
        return;
    }

    const float low = 20.0f / t.sampleRate;
    t.filterOn = true;
    t.lpCoeff = 2.0f * std::clamp (20.0f * std::exp2 (10.0f * lowPassValue) / t.sampleRate, low, 0.2f);
    t.hpCoeff = 2.0f * std::clamp (20.0f * std::exp2 (10.0f * highPassValue) / t.sampleRate, low, 0.2f);
}

void TFX_Unit::mapMonoTapeDelay() noexcept
{
    auto& t = tapeDelay;
    t.sync = params[1] > 0.5f;
    t.samplesPerBar = t.sampleRate * 240.0f / tempo;

    delayTime[0] = delayTime[1] = params[0];
    widen = 4.0f * std::exp2 (8.0f * params[5]);

    // Below the centre there is no feedback: tape feedback is never negative.
    const float f = std::clamp (1.98f * params[2] - 0.99f, 0.0f, 1.0f);
    t.feedback[0] = t.feedback[1] = f + tiny;
    t.crossFeed[0] = t.crossFeed[1] = tiny;

    setTapeFilter (params[3], params[4]);
    modDepth = params[6] * params[6];
    lfoIncrement = delayRateIncrement (params[7], invSampleRate);
}

void TFX_Unit::mapStereoTapeDelay() noexcept
{
    auto& t = tapeDelay;
    t.sync = params[2] > 0.5f;
    t.samplesPerBar = t.sampleRate * 240.0f / tempo;

    const float dL = tapeDelaySamples (t, params[0]);
    const float dR = tapeDelaySamples (t, params[1]);
    t.headStep[0] = 100.0 / std::clamp ((double) dL, 1.0, longestTapeDelay);
    t.headStep[1] = 100.0 / std::clamp ((double) dR, 1.0, longestTapeDelay);

    delayTime[0] = params[0];
    delayTime[1] = params[1];
    widen = 0.0f;

    const float f = std::clamp (1.98f * params[3] - 0.99f, 0.0f, 1.0f);
    t.feedback[0] = t.feedback[1] = f;

    if (params[5] > 0.5f)
    {
        t.crossFeed[0] = t.crossFeed[1] = 0.0f;
        const float l = std::log (std::abs (f) + 0.0001f);
        const float s = f > tiny ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
        if (dL > dR)
            t.feedback[1] = s * std::exp (l * dR / (dL + 1.0f));
        else
            t.feedback[0] = s * std::exp (l * dL / (dR + 1.0f));
    }
    else
    {
        const float c = 1.98f * params[4] - 0.99f;
        const float n = std::max (1.0f, f + std::abs (c) + 0.0001f);
        t.feedback[0] = t.feedback[1] = f / n + tiny;
        t.crossFeed[0] = t.crossFeed[1] = c / n + tiny;
    }

    setTapeFilter (params[6], params[7]);
    modDepth = params[8] * params[8];
    lfoIncrement = delayRateIncrement (params[9], invSampleRate);
}

void TFX_Unit::doTapeDelayBlock (float* left, float* right, int numSamples) noexcept
{
    auto& t = tapeDelay;

    runAlongStretches (left, right, numSamples, [this, &t] (const StretchBuffers& in, StretchBuffers& wet, int n)
    {
        // Sample i of the stretch counts controlCounter up to base + i + 1.
        const auto base = controlCounter;
        for (int i = 0; i < n;)
        {
            controlCounter = base + i + 1;
            if (isControlSample())
            {
                // The LFO lengthens the delay by up to 12.5 %; the head speed
                // follows.
                const float m = 1.0f + modDepth * 0.125f * advanceUniLfo (lfoPhase, lfoIncrement);

                const float dL = tapeDelaySamples (t, delayTime[0]);
                const float dR = tapeDelaySamples (t, delayTime[1]);
                t.headStep[0] = 100.0 / std::clamp ((double) (m * dL), 1.0, longestTapeDelay);
                t.headStep[1] = 100.0 / std::clamp ((double) (m * (dR + widen)), 1.0, longestTapeDelay);
            }

            // The tape runs at these speeds up to the next control sample.
            const int untilControl = (int) ((controlInterval - 1) - (controlCounter & (controlInterval - 1)));
            const int end = std::min (n, i + 1 + untilControl);
            t.processBlock (in[0] + i, in[1] + i, wet[0] + i, wet[1] + i, end - i);
            i = end;
        }
        controlCounter = base + n;
        writeCounter += n;
    });
}

void TFX_Unit::mapCombFilter() noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        const float freq = params[4 * k];
        const float feed = params[4 * k + 1];
        const float amount = params[4 * k + 2];
        const float speed = params[4 * k + 3];

        const float hz = 20.0f * std::exp2 (10.0f * freq) + 1.0f;
        combDelay[k] = (int) std::clamp (256.0f * sampleRate / hz, 513.0f, longestCombDelay);

        // 0.5 is no feedback; 0 and 1 are (just short of) full negative and
        // positive feedback.
        const float x = feed - 0.5f;
        const float magnitude = std::min (std::pow (2.0f * std::abs (x), 0.25f), combFeedbackLimit);
        combFeedback[k] = signOf (x) * magnitude;

        combModDepth[k] = std::sqrt (amount);

        // The comb LFOs always run in tempo.
        combLfoInc[k] = syncedRateIncrement (speed, sampleRate, tempo);
    }
}

void TFX_Unit::doCombFilter (float inL, float inR) noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        const float u = advanceUniLfo (combLfoPhase[k], combLfoInc[k]);
        combGain[k] = combFeedback[k] * ((1.0f - combModDepth[k]) + combModDepth[k] * u);
    }

    combPos[0] = (combPos[0] + 256) & combPositionMask;
    combPos[1] = (combPos[1] + 256) & combPositionMask;

    // A position in 1/256 sample addresses element floor(x / 256) of a
    // history; masking to 21 bits first wraps negative positions the same way.
    auto element = [] (int position) { return (std::size_t) ((position & combPositionMask) >> 8); };

    float* inHistoryL = combLines.data();
    float* inHistoryR = inHistoryL + combHistorySize;
    float* outHistoryL = inHistoryR + combHistorySize;
    float* outHistoryR = outHistoryL + combHistorySize;

    const int p = combPos[0];
    const auto at = element (p);
    const auto readA = element (p - combDelay[0]);
    const auto readB = element (p - combDelay[1]);

    // The two combs feed each other across the channels: the left output is
    // built from the right histories, the right output from the left ones.
    inHistoryL[at] = inL;
    const float y1 = std::clamp (inHistoryR[readA] + combGain[0] * outHistoryR[readA], -feedbackLimit, feedbackLimit) + tiny;
    inHistoryR[at] = inR;
    const float y2 = std::clamp (inHistoryL[readB] + combGain[1] * outHistoryL[readB], -feedbackLimit, feedbackLimit) + tiny;
    outHistoryL[at] = y1;
    outHistoryR[at] = y2;

    wetOutL = y1 + tiny;
    wetOutR = y2 + tiny;
}
