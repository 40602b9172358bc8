#include <gtest/gtest.h>

#include "dsp/AvxSupport.h"
#include "dsp/TBasicReverb.h"
#include "support/PlainKernels.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The comb-and-allpass reverb: comb and allpass lengths at several rates, the
// routing of the inputs and of the pre-delay tap, a tail that decays and stays
// finite, left and right tails that differ, the denormal guard, and a retune
// that clears only when the rate really changes; the block form against the
// one-sample form.

namespace tBasicReverbTest
{

using namespace testing_support;

// Tone settings (1 - a, 1 - b, a, b): a = 1, b = 0 passes the comb sum as it is.
void setPlainTone (TBasicReverb& r)
{
    r.toneCoeff[0] = 0.0f;
    r.toneCoeff[1] = 1.0f;
    r.toneCoeff[2] = 1.0f;
    r.toneCoeff[3] = 0.0f;
}

// A band-limited tone as the owner would set it: low-pass a, lower low-pass b.
void setBandTone (TBasicReverb& r, float a = 0.6f, float b = 0.005f)
{
    r.toneCoeff[0] = 1.0f - a;
    r.toneCoeff[1] = 1.0f - b;
    r.toneCoeff[2] = a;
    r.toneCoeff[3] = b;
}

std::unique_ptr<TBasicReverb> makeReverb (float sampleRate, float feedback, float damp)
{
    auto r = std::make_unique<TBasicReverb>();
    r->setSampleRate (sampleRate);
    r->feedback = feedback;
    r->damp = damp;
    r->damp2 = 1.0f - damp;
    setPlainTone (*r);
    return r;
}

Stereo run (TBasicReverb& r, const std::vector<float>& inL, const std::vector<float>& inR)
{
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (size_t n = 0; n < inL.size(); ++n)
        r.process (inL[n], inR[n], out.left[n], out.right[n]);
    return out;
}

// First index whose magnitude exceeds a threshold far above the denormal guard.
int firstArrival (const std::vector<float>& x, float threshold = 1.0e-6f)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (std::abs (x[n]) > threshold)
            return (int) n;
    return -1;
}

double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += (double) x[n] * x[n];
    return sum;
}

//==============================================================================
struct TuningCase
{
    float sampleRate;
    int firstLeftComb;  // left comb 0, tuned 1116 at 44100 Hz
    int shortestLeft;   // left comb 9, 1046: the first echo of a left impulse on the left
    int shortestRight;  // right comb 0, 1139: the first echo of a left impulse on the right
    int firstAllpass;   // left allpass 0, 556
    int lastAllpass;    // right allpass 3, 248
};

class TBasicReverbTuning : public ::testing::TestWithParam<TuningCase>
{
};

TEST_P (TBasicReverbTuning, CombAndAllpassLengthsScaleWithTheRate)
{
    const auto t = GetParam();
    const auto r = makeReverb (t.sampleRate, 0.0f, 0.0f);

    EXPECT_EQ (TBasicReverb::combLineSize - r->combOffset[0][0], t.firstLeftComb);
    EXPECT_EQ (r->allpass[0].length, t.firstAllpass);
    EXPECT_EQ (r->allpass[7].length, t.lastAllpass);
    for (float f : r->lengthFactor)
        EXPECT_EQ (f, 1.0f);

    // A left impulse with the taps reading the current sample: on the left the
    // shortest comb answers first, and through four sign-flipping allpasses it
    // arrives at the output gain of 0.025. On the right only the even combs
    // hear the left input (through the tap), so the right's comb 0 is first.
    const auto length = (size_t) t.shortestRight + 10;
    const auto out = run (*r, impulse (length), std::vector<float> (length, 0.0f));

    ASSERT_EQ (firstArrival (out.left), t.shortestLeft);
    EXPECT_NEAR (out.left[(size_t) t.shortestLeft], 0.025f, 1.0e-6f);
    ASSERT_EQ (firstArrival (out.right), t.shortestRight);
    EXPECT_NEAR (out.right[(size_t) t.shortestRight], 0.025f, 1.0e-6f);
}

// 22050 Hz puts 1139 / 2 exactly on a half, which rounds up.
INSTANTIATE_TEST_SUITE_P (TBasicReverbRates,
                          TBasicReverbTuning,
                          ::testing::Values (TuningCase { 22050.0f, 558, 523, 570, 278, 124 },
                                             TuningCase { 32000.0f, 810, 759, 826, 403, 180 },
                                             TuningCase { 44100.0f, 1116, 1046, 1139, 556, 248 },
                                             TuningCase { 48000.0f, 1215, 1139, 1240, 605, 270 },
                                             TuningCase { 96000.0f, 2429, 2277, 2479, 1210, 540 },
                                             TuningCase { 192000.0f, 4859, 4554, 4959, 2421, 1080 }));

//==============================================================================
struct TapCase
{
    int tapOffset;
    int tapDelay;
};

class TBasicReverbTap : public ::testing::TestWithParam<TapCase>
{
};

TEST_P (TBasicReverbTap, TapDelaysTheLeftInputIntoAlternateCombs)
{
    // All combs set to the same delay, so that only the tap separates them:
    // a left impulse reaches the right combs only through the tap (even combs),
    // while a right impulse reaches the right's odd combs directly and never
    // the left channel, whose tap also records the left input.
    const auto [offset, tapDelay] = GetParam();
    const int combDelay = 500;

    auto leftOnly = makeReverb (44100.0f, 0.0f, 0.0f);
    auto rightOnly = makeReverb (44100.0f, 0.0f, 0.0f);
    for (auto* r : { leftOnly.get(), rightOnly.get() })
    {
        for (auto& channel : r->combOffset)
            for (auto& o : channel)
                o = TBasicReverb::combLineSize - combDelay;
        r->tapOffset[0] = r->tapOffset[1] = offset;
    }

    const size_t length = 4000;
    const std::vector<float> silence (length, 0.0f);

    const auto fromLeft = run (*leftOnly, impulse (length), silence);
    EXPECT_EQ (firstArrival (fromLeft.left), combDelay);
    EXPECT_EQ (firstArrival (fromLeft.right), combDelay + tapDelay);
    // Five even combs on the right hear the tap: 5 x 0.025.
    EXPECT_NEAR (fromLeft.right[(size_t) (combDelay + tapDelay)], 0.125f, 1.0e-6f);
    if (tapDelay > 0)
    {
        // On the left the even combs arrive first and the odd ones a tap later.
        EXPECT_NEAR (fromLeft.left[(size_t) combDelay], 0.125f, 1.0e-6f);
        EXPECT_NEAR (fromLeft.left[(size_t) (combDelay + tapDelay)], 0.125f, 1.0e-3f);
    }

    const auto fromRight = run (*rightOnly, silence, impulse (length));
    EXPECT_EQ (firstArrival (fromRight.right), combDelay);
    EXPECT_NEAR (fromRight.right[(size_t) combDelay], 0.125f, 1.0e-6f);
    EXPECT_EQ (firstArrival (fromRight.left), -1);
}

INSTANTIATE_TEST_SUITE_P (TBasicReverbTaps,
                          TBasicReverbTap,
                          ::testing::Values (TapCase { 0, 0 },
                                             TapCase { TBasicReverb::tapLineSize - 100, 100 },
                                             TapCase { TBasicReverb::tapLineSize - 1000, 1000 },
                                             TapCase { TBasicReverb::tapLineSize - 1, 1 }));

//==============================================================================
TEST (TBasicReverb, TailGrowsWithFeedbackAndDecays)
{
    // Without feedback each comb echoes once and only the allpasses ring on;
    // with feedback the tail lasts longer the higher the gain, yet dies away.
    const size_t length = 44100 * 6;
    const std::vector<float> silence (length, 0.0f);

    double previousLate = -1.0;
    for (float g : { 0.0f, 0.5f, 0.8f, 0.9f })
    {
        auto r = makeReverb (44100.0f, g, 0.2f);
        setBandTone (*r);
        const auto out = run (*r, impulse (length), impulse (length));

        const double early = energy (out.left, 0, 22050);
        const double late = energy (out.left, 22050, 44100);
        const double last = energy (out.left, length - 22050, length);

        EXPECT_GT (early, 0.0) << g;
        EXPECT_GT (late, previousLate) << g;
        EXPECT_LT (last, early * 1.0e-8) << g;
        previousLate = late;

        for (size_t n = 0; n < length; ++n)
            ASSERT_TRUE (std::isfinite (out.left[n]) && std::isfinite (out.right[n])) << g << " " << n;
    }
}

TEST (TBasicReverb, LoudSustainedInputStaysFinite)
{
    auto r = makeReverb (48000.0f, 0.98f, 0.05f);
    setBandTone (*r, 0.9f, 0.001f);

    const auto inL = noise (48000 * 5, 1.0f, 1u);
    auto inR = noise (48000 * 5, 1.0f, 2u);
    for (auto& v : inR)
        v *= 10.0f;
    const auto out = run (*r, inL, inR);

    float peak = 0.0f;
    for (size_t n = 0; n < out.left.size(); ++n)
    {
        ASSERT_TRUE (std::isfinite (out.left[n]) && std::isfinite (out.right[n])) << n;
        peak = std::max ({ peak, std::abs (out.left[n]), std::abs (out.right[n]) });
    }
    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (peak, 1000.0f);
}

TEST (TBasicReverb, LeftAndRightTailsAreDecorrelated)
{
    // The same signal on both inputs: the spread tunings give two different tails.
    auto r = makeReverb (44100.0f, 0.84f, 0.2f);
    setBandTone (*r);

    const size_t length = 44100 * 3;
    auto in = noise (length, 1.0f, 7u);
    std::fill (in.begin() + 4410, in.end(), 0.0f);
    const auto out = run (*r, in, in);

    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t n = 8820; n < length; ++n)
    {
        lr += (double) out.left[n] * out.right[n];
        ll += (double) out.left[n] * out.left[n];
        rr += (double) out.right[n] * out.right[n];
    }
    ASSERT_GT (ll, 0.0);
    ASSERT_GT (rr, 0.0);
    EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.3);
}

TEST (TBasicReverb, SilenceAfterATailHoldsNoDenormals)
{
    // Long silence after a loud burst: every state, line and output settles on
    // the guard's small offsets, never in the slow denormal range.
    auto r = makeReverb (44100.0f, 0.84f, 0.5f);
    setBandTone (*r);

    const size_t length = 44100 * 30;
    auto in = noise (length, 1.0f, 3u);
    std::fill (in.begin() + 2000, in.end(), 0.0f);
    const auto out = run (*r, in, in);

    auto normalOrZero = [] (float v) { return std::isfinite (v) && std::fpclassify (v) != FP_SUBNORMAL; };

    for (size_t n = length - 44100; n < length; ++n)
    {
        ASSERT_TRUE (normalOrZero (out.left[n]) && normalOrZero (out.right[n])) << n;
        ASSERT_LT (std::abs (out.left[n]), 1.0e-6f) << n;
    }
    for (auto& channel : r->combFilter)
        for (float v : channel)
            EXPECT_TRUE (normalOrZero (v));
    for (auto& channel : r->toneState)
        for (float v : channel)
            EXPECT_TRUE (normalOrZero (v));
    for (float v : r->combLines)
        ASSERT_TRUE (normalOrZero (v));
    for (auto& a : r->allpass)
        for (int i = 0; i < a.length; ++i)
            ASSERT_TRUE (normalOrZero (a.line[(size_t) i]));
}

TEST (TBasicReverb, RetuningClearsOnlyWhenTheRateChanges)
{
    const size_t length = 6000;
    const auto in = impulse (length);
    const std::vector<float> silence (length, 0.0f);

    auto reference = makeReverb (44100.0f, 0.84f, 0.2f);
    auto same = makeReverb (44100.0f, 0.84f, 0.2f);
    auto zero = makeReverb (44100.0f, 0.84f, 0.2f);
    auto changed = makeReverb (44100.0f, 0.84f, 0.2f);
    for (auto* r : { reference.get(), same.get(), zero.get(), changed.get() })
    {
        r->lengthFactor[3] = 1.5f; // owner's setting: only a real retune resets it
        run (*r, in, in);
    }

    same->setSampleRate (44100.0f);
    zero->setSampleRate (0.0f);
    changed->setSampleRate (48000.0f);

    const auto expected = run (*reference, silence, silence);
    EXPECT_GT (energy (expected.left, 0, length), 1.0e-4);
    for (auto* r : { same.get(), zero.get() })
    {
        EXPECT_EQ (r->lengthFactor[3], 1.5f);
        const auto out = run (*r, silence, silence);
        EXPECT_EQ (out.left, expected.left);
        EXPECT_EQ (out.right, expected.right);
    }

    EXPECT_EQ (changed->sampleRate, 48000.0f);
    EXPECT_EQ (changed->lengthFactor[3], 1.0f);
    const auto cleared = run (*changed, silence, silence);
    EXPECT_EQ (firstArrival (cleared.left), -1);
    EXPECT_EQ (firstArrival (cleared.right), -1);
}

//==============================================================================
// processBlock must give exactly what process() gives sample by sample, however
// the blocks fall on the lines' wrap points: the block form steps four samples
// at a time, four combs to a vector, in stretches cut where a line wraps. The
// samples one by one go through the plain version, the blocks through the AVX
// one where the processor has it, so the two versions are held to the same
// bits as well.
struct BlockCase
{
    const char* name;
    void (*setLines) (TBasicReverb&);
};

void keepTunedCombs (TBasicReverb&) {}

// Too short for four samples at a time: the block takes the one-sample steps.
void oneShortComb (TBasicReverb& r)
{
    r.combOffset[1][9] = TBasicReverb::combLineSize - 2;
}

// Nearly whole lines, every one a different length, so that the reads wrap at
// twenty different points and cut blocks into odd stretches.
void longCombs (TBasicReverb& r)
{
    for (int c = 0; c < 2; ++c)
        for (int j = 0; j < TBasicReverb::numCombs; ++j)
            r.combOffset[c][j] = 1 + 37 * (c * TBasicReverb::numCombs + j);
}

// Allpass lines of a few samples, shorter than a vector of samples and all
// different, so that each block breaks into many stretches between their
// wraps, most of them too short for more than one sample at a time.
void shortAllpasses (TBasicReverb& r)
{
    const int lengths[8] { 3, 7, 13, 29, 1, 5, 11, 2 };
    for (int k = 0; k < 8; ++k)
    {
        r.allpass[k].length = lengths[k];
        r.allpass[k].pos = k % 2;
    }
}

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class TBasicReverbBlocks : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P (TBasicReverbBlocks, MatchSampleBySampleBitForBit)
{
    auto bySample = makeReverb (44100.0f, 0.84f, 0.3f);
    auto byBlock = makeReverb (44100.0f, 0.84f, 0.3f);
    for (auto* r : { bySample.get(), byBlock.get() })
    {
        setBandTone (*r);
        GetParam().setLines (*r);
    }

    // Long enough for every line to wrap three times; tap offsets that move.
    const size_t length = 3 * TBasicReverb::combLineSize + 500;
    const auto inL = noise (length, 0.5f, 5u);
    const auto inR = noise (length, 0.5f, 6u);
    std::vector<int> tapL (length), tapR (length);
    for (size_t n = 0; n < length; ++n)
    {
        tapL[n] = TBasicReverb::tapLineSize - 1 - (int) (n / 7 % 3000);
        tapR[n] = TBasicReverb::tapLineSize - 200 - (int) (n / 5 % 2000);
    }

    Stereo expected { std::vector<float> (length), std::vector<float> (length) };
    auto plain = std::make_unique<PlainKernels>();
    for (size_t n = 0; n < length; ++n)
    {
        bySample->tapOffset[0] = tapL[n];
        bySample->tapOffset[1] = tapR[n];
        bySample->process (inL[n], inR[n], expected.left[n], expected.right[n]);
    }

    plain.reset();
    SCOPED_TRACE (AvxSupport::inUse() ? "blocks in the AVX version" : "blocks in the plain version");

    // Sizes round four and round the longest block, taken in turn.
    const int sizes[] { 1, 2, 3, 4, 5, 7, 64, 255, 256, 257, 1000 };
    Stereo got { std::vector<float> (length), std::vector<float> (length) };
    for (size_t n = 0, k = 0; n < length; ++k)
    {
        const int size = (int) std::min ((size_t) sizes[k % std::size (sizes)], length - n);
        byBlock->processBlock (inL.data() + n, inR.data() + n, tapL.data() + n, tapR.data() + n,
                               got.left.data() + n, got.right.data() + n, size);
        n += (size_t) size;
    }

    auto bits = [] (float x) { std::uint32_t b; std::memcpy (&b, &x, sizeof b); return b; };
    for (size_t n = 0; n < length; ++n)
    {
        // The first difference says most; the rest would repeat it.
        if (bits (got.left[n]) != bits (expected.left[n]) || bits (got.right[n]) != bits (expected.right[n]))
        {
            ADD_FAILURE() << "first difference at sample " << n;
            break;
        }
    }
    EXPECT_GT (energy (expected.left, length / 2, length), 1.0e-3);
    EXPECT_EQ (0, std::memcmp (byBlock->combFilter, bySample->combFilter, sizeof byBlock->combFilter));
    EXPECT_EQ (0, std::memcmp (byBlock->toneState, bySample->toneState, sizeof byBlock->toneState));
}

INSTANTIATE_TEST_SUITE_P (TBasicReverbBlockCases,
                          TBasicReverbBlocks,
                          ::testing::Values (BlockCase { "TunedCombs", keepTunedCombs },
                                             BlockCase { "OneShortComb", oneShortComb },
                                             BlockCase { "LongCombs", longCombs },
                                             BlockCase { "ShortAllpasses", shortAllpasses }),
                          [] (const ::testing::TestParamInfo<BlockCase>& info) { return std::string (info.param.name); });

} // namespace tBasicReverbTest
