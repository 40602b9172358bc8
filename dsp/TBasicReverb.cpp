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
    processBlock (&inL, &inR, &tapOffset[0], &tapOffset[1], &outL, &outR, 1);
}

namespace
{
// Runs five combs of one channel along a block. Five at a time because each
// comb's damping state is a chain of dependent operations; five independent
// chains keep the processor busy while each waits for its own. sum[i] gets
// the combs' outputs added in comb order.
struct CombRun
{
    float* lines;
    int pos;           // write position before the block
    const int* offset; // read offsets of the five combs
    float* state;      // damping states of the five combs
    float fb, d, d2;

    void run (const float* evenInput, const float* oddInput, float* sum, int n) const noexcept
    {
        constexpr auto stride = (std::size_t) TBasicReverb::combLineStride;
        float* const l0 = lines;
        float* const l1 = lines + stride;
        float* const l2 = lines + 2 * stride;
        float* const l3 = lines + 3 * stride;
        float* const l4 = lines + 4 * stride;
        const int o0 = offset[0], o1 = offset[1], o2 = offset[2], o3 = offset[3], o4 = offset[4];
        float s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3], s4 = state[4];

        // The five combs take even, odd, even, odd, even inputs when the group
        // starts on an even comb; a group starting on an odd comb passes its
        // inputs swapped.
        for (int i = 0; i < n; ++i)
        {
            const int p = (pos + 1 + i) & combMask;
            const float y0 = l0[(p + o0) & combMask];
            const float y1 = l1[(p + o1) & combMask];
            const float y2 = l2[(p + o2) & combMask];
            const float y3 = l3[(p + o3) & combMask];
            const float y4 = l4[(p + o4) & combMask];
            const float even = evenInput[i], odd = oddInput[i];

            s0 = s0 * d + y0 * d2 + denormalGuard;
            s1 = s1 * d + y1 * d2 + denormalGuard;
            s2 = s2 * d + y2 * d2 + denormalGuard;
            s3 = s3 * d + y3 * d2 + denormalGuard;
            s4 = s4 * d + y4 * d2 + denormalGuard;

            l0[p] = s0 * fb + even + denormalGuard;
            l1[p] = s1 * fb + odd + denormalGuard;
            l2[p] = s2 * fb + even + denormalGuard;
            l3[p] = s3 * fb + odd + denormalGuard;
            l4[p] = s4 * fb + even + denormalGuard;

            float total = sum[i];
            total += y0;
            total += y1;
            total += y2;
            total += y3;
            total += y4;
            sum[i] = total;
        }

        state[0] = s0;
        state[1] = s1;
        state[2] = s2;
        state[3] = s3;
        state[4] = s4;
    }
};

static_assert (TBasicReverb::numCombs == 10, "the combs run in two groups of five");
} // namespace

void TBasicReverb::processBlock (const float* inL, const float* inR, const int* tapOffsetsL, const int* tapOffsetsR,
                                 float* outL, float* outR, int n) noexcept
{
    n = std::clamp (n, 0, maxBlock);

    // Pre-delay: both tap lines record the left input.
    float tap[2][maxBlock];
    const int* const tapOffsets[2] { tapOffsetsL, tapOffsetsR };
    for (int c = 0; c < 2; ++c)
    {
        float* const line = tapLine[c].data();
        int p = tapPos[c];
        for (int i = 0; i < n; ++i)
        {
            p = (p + 1) & tapMask;
            line[p] = inL[i];
            tap[c][i] = line[(p + tapOffsets[c][i]) & tapMask];
        }
        tapPos[c] = p;
    }

    // Left combs take the dry input on even combs and the tap on odd ones; the
    // right combs the other way round.
    const float* const evenInput[2] { inL, tap[1] };
    const float* const oddInput[2] { tap[0], inR };
    float* const out[2] { outL, outR };

    for (int c = 0; c < 2; ++c)
    {
        float sum[maxBlock];
        std::fill_n (sum, n, 0.0f);

        for (int first = 0; first < numCombs; first += 5)
        {
            const CombRun group { combLine (c * numCombs + first), combPos, &combOffset[c][first],
                                  &combFilter[c][first], feedback, damp, damp2 };
            if (first % 2 == 0)
                group.run (evenInput[c], oddInput[c], sum, n);
            else
                group.run (oddInput[c], evenInput[c], sum, n);
        }

        // A low-pass followed by the subtraction of a lower low-pass.
        const float oneMinusA = toneCoeff[0], oneMinusB = toneCoeff[1], a = toneCoeff[2], b = toneCoeff[3];
        // With the high-pass off (b = 0) the second state would only gather
        // the guard offsets, an integrator creeping towards a DC offset over
        // minutes; it stays at 0 instead, which is no denormal either.
        const float guard2 = b != 0.0f ? denormalGuard : 0.0f;
        float s1 = toneState[c][0];
        float s2 = toneState[c][1];
        Allpass* const chain = allpass + c * 4;

        for (int i = 0; i < n; ++i)
        {
            s1 = a * (sum[i] + denormalGuard) + oneMinusA * s1 + denormalGuard;
            s2 = b * s1 + oneMinusB * s2 + guard2;
            float x = s1 - s2;

            for (int k = 0; k < 4; ++k)
            {
                auto& ap = chain[k];
                if (++ap.pos >= ap.length)
                    ap.pos = 0;
                const float o = ap.line[(size_t) ap.pos];
                ap.line[(size_t) ap.pos] = ap.feedback * o + x + denormalGuard;
                x = o - x;
            }

            out[c][i] = x * outputGain;
        }

        toneState[c][0] = s1;
        toneState[c][1] = s2;
    }

    combPos = (combPos + n) & combMask;
}
