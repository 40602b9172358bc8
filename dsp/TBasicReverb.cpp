#include "dsp/TBasicReverb.h"

#include <algorithm>

namespace
{
// Freeverb's tunings at 44100 Hz, with two more combs per channel. The right
// channel is the left one spread by 23 samples, which decorrelates the two.
constexpr int leftCombTuning[TBasicReverb::numCombs] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 1680, 1046 };
constexpr int leftAllpassTuning[4] { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

// Added to the comb and filter states and to the lines so that a dying tail
// never reaches denormal numbers, which are slow to compute.
constexpr float denormalGuard = 1.0e-10f;

constexpr float outputGain = 0.025f;

constexpr int combMask = TBasicReverb::combLineSize - 1;
constexpr int tapMask = TBasicReverb::tapLineSize - 1;

static_assert ((TBasicReverb::combLineSize & combMask) == 0, "comb lines wrap by mask");
static_assert ((TBasicReverb::tapLineSize & tapMask) == 0, "tap lines wrap by mask");
} // namespace

TBasicReverb::TBasicReverb()
    : combLines ((size_t) 2 * numCombs * combLineStride, 0.0f)
{
    for (auto& a : allpass)
        a.line.assign ((size_t) allpassLineSize, 0.0f);

    for (auto& line : tapLine)
        line.assign ((size_t) tapLineSize, 0.0f);
}

int TBasicReverb::combTuning (int channel, int comb) noexcept
{
    return leftCombTuning[comb] + channel * stereoSpread;
}

void TBasicReverb::setSampleRate (float sr)
{
    if (sr == 0.0f || sr == sampleRate)
        return;

    sampleRate = sr;
    const float k = sr / 44100.0f;
    std::fill (std::begin (lengthFactor), std::end (lengthFactor), 1.0f);

    for (int c = 0; c < 2; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
        {
            const int tuning = combTuning (c, j);
            combOffset[c][j] = combLineSize - (int) (k * (float) tuning + 0.5f);
        }

        for (int i = 0; i < 4; ++i)
        {
            auto& a = allpass[c * 4 + i];
            const int tuning = leftAllpassTuning[i] + c * stereoSpread;
            a.length = std::clamp ((int) (k * (float) tuning + 0.5f), 1, allpassLineSize - 1);
            a.pos = 0;
            a.feedback = 0.5f;
        }
    }

    clear();
}

void TBasicReverb::clear() noexcept
{
    for (auto& channel : combFilter)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& channel : toneState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& a : allpass)
        std::fill (a.line.begin(), a.line.end(), 0.0f);
    std::fill (combLines.begin(), combLines.end(), 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        tapPos[c] = 0;
        std::fill (tapLine[c].begin(), tapLine[c].end(), 0.0f);
    }
}

void TBasicReverb::process (float inL, float inR, float& outL, float& outR) noexcept
{
    // Pre-delay: both tap lines record the left input.
    float tap[2];
    for (int c = 0; c < 2; ++c)
    {
        tapPos[c] = (tapPos[c] + 1) & tapMask;
        tapLine[c][(size_t) tapPos[c]] = inL;
        tap[c] = tapLine[c][(size_t) ((tapPos[c] + tapOffset[c]) & tapMask)];
    }

    combPos = (combPos + 1) & combMask;

    // Left combs take the dry input on even combs and the tap on odd ones; the
    // right combs the other way round.
    const float evenInput[2] { inL, tap[1] };
    const float oddInput[2] { tap[0], inR };
    float x[2];

    const float fb = feedback, d = damp, d2 = damp2;
    const int pos = combPos;

    for (int c = 0; c < 2; ++c)
    {
        // All reads first, then the filters, then all writes: the loads of the
        // ten lines are independent and overlap, instead of each waiting for
        // the store before it (the compiler cannot prove the lines and the
        // states apart).
        float* const lines = combLine (c * numCombs);
        float y[numCombs], recorded[numCombs];

        for (int j = 0; j < numCombs; ++j)
            y[j] = lines[(std::size_t) j * combLineStride + (std::size_t) ((pos + combOffset[c][j]) & combMask)];

        float sum = 0.0f;
        for (int j = 0; j < numCombs; ++j)
        {
            const float state = combFilter[c][j] * d + y[j] * d2 + denormalGuard;
            combFilter[c][j] = state;
            recorded[j] = state * fb + ((j & 1) == 0 ? evenInput[c] : oddInput[c]) + denormalGuard;
            sum += y[j];
        }

        for (int j = 0; j < numCombs; ++j)
            lines[(std::size_t) j * combLineStride + (std::size_t) pos] = recorded[j];

        sum += denormalGuard;

        // A low-pass followed by the subtraction of a lower low-pass.
        const float oneMinusA = toneCoeff[0], oneMinusB = toneCoeff[1], a = toneCoeff[2], b = toneCoeff[3];
        float& s1 = toneState[c][0];
        float& s2 = toneState[c][1];
        s1 = a * sum + oneMinusA * s1 + denormalGuard;
        // With the high-pass off (b = 0) the second state would only gather
        // the guard offsets, an integrator creeping towards a DC offset over
        // minutes; it stays at 0 instead, which is no denormal either.
        s2 = b * s1 + oneMinusB * s2 + (b != 0.0f ? denormalGuard : 0.0f);
        x[c] = s1 - s2;

        for (int i = 0; i < 4; ++i)
        {
            auto& ap = allpass[c * 4 + i];
            if (++ap.pos >= ap.length)
                ap.pos = 0;
            const float o = ap.line[(size_t) ap.pos];
            ap.line[(size_t) ap.pos] = ap.feedback * o + x[c] + denormalGuard;
            x[c] = o - x[c];
        }
    }

    outL = x[0] * outputGain;
    outR = x[1] * outputGain;
}
