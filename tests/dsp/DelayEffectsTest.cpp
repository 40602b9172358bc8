#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/EffectUnitDriver.h"
#include "support/TestSignals.h"
#include "support/SignalMeasures.h"
#include "support/RowNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The delay types of the effect unit, heard through the unit itself (return at
// unity, wet only, centre pan): where an impulse comes back in samples for free
// and tempo-synced lengths at the common rates, the longest delay held inside
// the line at high rates, cross-feed and the sign of the repeats of the
// modulated lines, the comb filter's channel swap and its ring, and a unit that
// has run for longer than a 32-bit counter can count.

namespace delayEffectsTest
{

using namespace testing_support;

// Below this an output sample counts as silence (the unit adds 1e-15 offsets).
constexpr double silence = 1.0e-6;

// The band filter of the modulated lines smears an echo over a few samples
// (the low-pass at its widest setting still has a coefficient below 1 at
// 44.1 and 48 kHz); these many samples after it hold practically all of it.
constexpr int echoSpread = 8;

// The signed area of an echo starting near `at`: the band filter and the
// interpolation move the energy around but keep the sum, so this is the
// echo's gain.
double echoArea (const std::vector<float>& x, double at)
{
    double sum = 0.0;
    const int from = std::max (0, (int) std::floor (at) - 2);
    const int to = std::min ((int) x.size(), (int) std::ceil (at) + echoSpread);
    for (int i = from; i < to; ++i)
        sum += x[(size_t) i];
    return sum;
}

double rmsOf (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / (to - from));
}

// Parameter layouts. Feedback 0.5 is none on every delay type; LP 1 and HP 0
// open the band filter as far as it goes (and bypass the tape filter).
//   types 1, 3: Length, Sync, Feedback, LP, HP, Widen, Mod Amt, Mod Speed
//   types 2, 4: Left, Right, Sync, Feedback, CrossFeed, Feed Equal, LP, HP, Mod Amt, Mod Speed
//   type 5:     Freq 1, Feed 1, Mod Amt 1, Mod Spd 1, Freq 2, Feed 2, Mod Amt 2, Mod Spd 2
Params monoLayout (float length, bool sync, float widen = 0.0f, float feedback = 0.5f, float modAmount = 0.0f,
                   float modSpeed = 0.0f)
{
    return { length, sync ? 1.0f : 0.0f, feedback, 1.0f, 0.0f, widen, modAmount, modSpeed, 0.0f, 0.0f };
}

Params stereoLayout (float left, float right, bool sync, float feedback = 0.5f, float crossFeed = 0.5f,
                     bool feedEqual = false, float modAmount = 0.0f, float modSpeed = 0.0f)
{
    return { left, right, sync ? 1.0f : 0.0f, feedback, crossFeed, feedEqual ? 1.0f : 0.0f, 1.0f, 0.0f, modAmount, modSpeed };
}

Params combLayout (float freq1, float feed1, float freq2, float feed2)
{
    return { freq1, feed1, 0.0f, 0.0f, freq2, feed2, 0.0f, 0.0f, 0.0f, 0.0f };
}

bool isMonoLayout (int type)
{
    return type == fxMonoDelay || type == fxMonoTapeDelay;
}

// ---------------------------------------------------------------------------
// Where an impulse on both channels comes back.

struct EchoCase
{
    const char* name;
    int type;
    float sampleRate;
    double bpm;
    bool sync;
    float lengthL, lengthR; // lengthR: the "Right Delay" of types 2 and 4
    float widen;            // types 1 and 3
    double expectedL, expectedR; // samples from the impulse to its echo
};

Params paramsOf (const EchoCase& c)
{
    return isMonoLayout (c.type) ? monoLayout (c.lengthL, c.sync, c.widen)
                                 : stereoLayout (c.lengthL, c.lengthR, c.sync);
}

class DelayEffectsEcho : public ::testing::TestWithParam<EchoCase> {};

// The echo's peak lands within one sample of the exact delay: both engines
// interpolate between the two samples around a fractional delay (and the
// modulated lines' band filter tips the balance a little), so the peak is at
// the nearer of the two, or at the other one when the delay is close to half
// way. Before the echo there is nothing; after it there is nothing either,
// with the feedback at its centre.
TEST_P (DelayEffectsEcho, ImpulseComesBackAfterTheSetLength)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    select (*unit, c.type, paramsOf (c), c.bpm);

    const int length = (int) std::ceil (std::max (c.expectedL, c.expectedR)) + 64;
    const auto in = impulse (length);
    const auto out = run (*unit, in, in);

    const std::pair<const std::vector<float>*, double> channels[] { { &out.left, c.expectedL },
                                                                      { &out.right, c.expectedR } };
    for (const auto& [signal, expected] : channels)
    {
        SCOPED_TRACE (signal == &out.left ? "left" : "right");
        const auto& x = *signal;

        const int at = peakIndex (x);
        EXPECT_NEAR (at, expected, 1.0);
        EXPECT_GT (std::abs (x[(size_t) at]), 0.4);
        EXPECT_NEAR (echoArea (x, expected), 1.0, 0.01);

        EXPECT_LT (peakOf (x.data(), 0, (int) std::floor (expected) - 1), silence) << "before the echo";
        EXPECT_LT (peakOf (x.data(), (int) std::ceil (expected) + echoSpread, length), 2.0e-3) << "a repeat";
    }
}

// A free length v is 2^(12·v) ms of SR/1000 samples, a synced one
// DelayLenArray[int(14.99·v)] bars of SR·240/bpm samples. Both modulated
// types add one sample on the left; "Mono Delay" adds 4·2^(8·widen) more on the
// right, "Stereo Delay" 4 more. The tape heads run one sample longer than the
// length on each side, plus the widening on the right of "Mono Tape Delay".
const EchoCase echoCases[] {
    // Mono Delay
    { "Mono_1ms_44k", 1, 44100.0f, 120.0, false, 0.0f, 0.0f, 0.0f, 44.1 + 1, 44.1 + 5 },
    { "Mono_64ms_WidenHalf_44k", 1, 44100.0f, 120.0, false, 0.5f, 0.0f, 0.5f, 2822.4 + 1, 2822.4 + 1 + 64 },
    { "Mono_512ms_WidenFull_48k", 1, 48000.0f, 120.0, false, 0.75f, 0.0f, 1.0f, 24576 + 1, 24576 + 1 + 1024 },
    { "Mono_QuarterBar_120_44k", 1, 44100.0f, 120.0, true, 0.7f, 0.0f, 0.0f, 22050 + 1, 22050 + 5 },
    { "Mono_EighthBar_90_48k", 1, 48000.0f, 90.0, true, 0.5f, 0.0f, 0.0f, 16000 + 1, 16000 + 5 },
    { "Mono_ThirdBar_WidenQuarter_90_44k", 1, 44100.0f, 90.0, true, 0.81f, 0.0f, 0.25f, 39200 + 1, 39200 + 1 + 16 },

    // Stereo Delay
    { "Stereo_8ms_64ms_44k", 2, 44100.0f, 120.0, false, 0.25f, 0.5f, 0.0f, 352.8 + 1, 2822.4 + 5 },
    { "Stereo_512ms_16ms_48k", 2, 48000.0f, 120.0, false, 0.75f, 1.0f / 3.0f, 0.0f, 24576 + 1, 768 + 5 },
    { "Stereo_QuarterBar_ThreeQuarterBar_120_44k", 2, 44100.0f, 120.0, true, 0.7f, 0.95f, 0.0f, 22050 + 1, 66150 + 5 },
    { "Stereo_48thBar_16thBar_90_48k", 2, 48000.0f, 90.0, true, 0.0f, 0.3f, 0.0f, 128000.0 / 48 + 1, 8000 + 5 },

    // Mono Tape Delay
    { "MonoTape_1ms_44k", 3, 44100.0f, 120.0, false, 0.0f, 0.0f, 0.0f, 44.1 + 1, 44.1 + 1 + 4 },
    { "MonoTape_64ms_WidenHalf_48k", 3, 48000.0f, 120.0, false, 0.5f, 0.0f, 0.5f, 3072 + 1, 3072 + 1 + 64 },
    { "MonoTape_QuarterBar_WidenFull_120_44k", 3, 44100.0f, 120.0, true, 0.7f, 0.0f, 1.0f, 22050 + 1, 22050 + 1 + 1024 },
    { "MonoTape_EighthBar_90_48k", 3, 48000.0f, 90.0, true, 0.5f, 0.0f, 0.0f, 16000 + 1, 16000 + 1 + 4 },

    // Stereo Tape Delay
    { "StereoTape_8ms_64ms_44k", 4, 44100.0f, 120.0, false, 0.25f, 0.5f, 0.0f, 352.8 + 1, 2822.4 + 1 },
    { "StereoTape_512ms_16ms_48k", 4, 48000.0f, 120.0, false, 0.75f, 1.0f / 3.0f, 0.0f, 24576 + 1, 768 + 1 },
    { "StereoTape_QuarterBar_EighthBar_120_44k", 4, 44100.0f, 120.0, true, 0.7f, 0.5f, 0.0f, 22050 + 1, 11025 + 1 },
    { "StereoTape_48thBar_ThreeQuarterBar_90_48k", 4, 48000.0f, 90.0, true, 0.0f, 0.95f, 0.0f, 128000.0 / 48 + 1, 96000 + 1 },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsEcho, ::testing::ValuesIn (echoCases), rowName<EchoCase>);

// A host that reports no tempo (0, negative, not a number) must not make a
// synced delay infinite or negative: it plays at 120 BPM, where a bar is
// 2·SR samples.
const EchoCase unusableTempoCases[] {
    { "Mono_Zero", 1, 44100.0f, 0.0, true, 0.7f, 0.0f, 0.0f, 22050 + 1, 22050 + 5 },
    { "Mono_Negative", 1, 48000.0f, -90.0, true, 0.5f, 0.0f, 0.0f, 12000 + 1, 12000 + 5 },
    { "Stereo_NotANumber", 2, 44100.0f, std::numeric_limits<double>::quiet_NaN(), true, 0.5f, 0.7f, 0.0f, 11025 + 1, 22050 + 5 },
    { "MonoTape_Negative", 3, 48000.0f, -120.0, true, 0.7f, 0.0f, 0.0f, 24000 + 1, 24000 + 1 + 4 },
    { "StereoTape_Zero", 4, 44100.0f, 0.0, true, 0.7f, 0.5f, 0.0f, 22050 + 1, 11025 + 1 },
    { "StereoTape_Negative", 4, 48000.0f, -1.0, true, 0.0f, 0.3f, 0.0f, 2000 + 1, 6000 + 1 },
};

INSTANTIATE_TEST_SUITE_P (DelayEffectsUnusableTempo, DelayEffectsEcho, ::testing::ValuesIn (unusableTempoCases), rowName<EchoCase>);

// ---------------------------------------------------------------------------
// The longest delay of the modulated lines.

struct LongestCase
{
    const char* name;
    int type;
    float sampleRate;
    double bpm;
    Params params;
};

class DelayEffectsLongest : public ::testing::TestWithParam<LongestCase> {};

// 4.096 s at 96 kHz and above, or a long synced length at a slow tempo, is
// longer than the 262144-sample line; the delay is held two samples short of
// it so that the interpolating read's second sample is still inside the line.
// Running under the address sanitizer checks that no read leaves the line.
TEST_P (DelayEffectsLongest, DelayIsHeldInsideTheLine)
{
    constexpr int held = 262142;
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    select (*unit, c.type, c.params, c.bpm);

    EXPECT_EQ (unit->monoDelay.delayTime[0], (float) held);
    EXPECT_EQ (unit->monoDelay.delayTime[1], (float) held);

    const int length = held + 64;
    const auto in = impulse (length);
    const auto out = run (*unit, in, in);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        EXPECT_NEAR (peakIndex (*x), held, 1);
        EXPECT_GT (peakOf (x->data(), held - 1, held + 2), 0.05); // heavily low-passed at 384 kHz
        EXPECT_LT (peakOf (x->data(), 0, held - 1), silence);
    }
}

const LongestCase longestCases[] {
    { "Mono_4096ms_96k", 1, 96000.0f, 120.0, monoLayout (1.0f, false) },
    { "Mono_4096ms_WidenFull_96k", 1, 96000.0f, 120.0, monoLayout (1.0f, false, 1.0f) },
    { "Mono_4096ms_384k", 1, 384000.0f, 120.0, monoLayout (1.0f, false) },
    { "Mono_ThreeQuarterBar_40_96k", 1, 96000.0f, 40.0, monoLayout (0.95f, true) },
    { "Stereo_4096ms_96k", 2, 96000.0f, 120.0, stereoLayout (1.0f, 1.0f, false) },
    { "Stereo_4096ms_384k", 2, 384000.0f, 120.0, stereoLayout (1.0f, 1.0f, false) },
    { "Stereo_ThreeQuarterBar_60_384k", 2, 384000.0f, 60.0, stereoLayout (0.95f, 0.95f, true) },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsLongest, ::testing::ValuesIn (longestCases), rowName<LongestCase>);

// Full modulation lengthens the held delay by up to 12.5 %: the read delay
// then sits at the very end of the line. With heavy feedback and noise for
// longer than the line, every read and write stays inside it (the sanitizer
// build checks) and the loop stays bounded.
TEST (DelayEffectsLongestModulated, FullModulationAtTheLongestDelayStaysBounded)
{
    for (const int type : { fxMonoDelay, fxStereoDelay })
    {
        SCOPED_TRACE (type);
        auto unit = makeUnit (384000.0f);
        // Longest length, full inverting feedback (and full negative cross-feed
        // on the stereo type), full modulation at the fastest rate.
        const Params p = type == fxMonoDelay ? monoLayout (1.0f, false, 1.0f, 1.0f, 1.0f, 1.0f)
                                   : stereoLayout (1.0f, 1.0f, false, 1.0f, 0.0f, false, 1.0f, 1.0f);
        select (*unit, type, p);

        const int length = 2 * TFX_Unit::delayLineSize + 1000;
        const auto out = run (*unit, noise (length, 0.5f, 7u), noise (length, 0.5f, 8u));

        for (const auto* x : { &out.left, &out.right })
        {
            EXPECT_TRUE (allFinite (*x));
            EXPECT_LT (peakOf (x->data(), 0, length), 100.0);
            EXPECT_GT (peakOf (x->data(), 262142, length), 0.01); // it does echo
        }
    }
}

// ---------------------------------------------------------------------------
// Cross-feed and feedback of the modulated lines.

// Stereo Delay at 44.1 kHz: left 8 ms (352.8 + 1 samples), right 16 ms
// (705.6 + 5 samples).
constexpr double crossLeft = 352.8 + 1;
constexpr double crossRight = 705.6 + 5;

struct CrossCase
{
    const char* name;
    float crossFeed;
    bool feedEqual;
    double gain; // of the left echo into the right line
};

class DelayEffectsCrossFeed : public ::testing::TestWithParam<CrossCase> {};

// A left-only impulse comes back on the left after the left delay; whatever the
// cross-feed takes from that echo into the right line comes back on the right
// after the right delay on top, with the sign of the "CrossFeed" setting
// (1.98·v − 0.99). Near the centre, or with "Feed Equal" on, the right stays
// silent.
TEST_P (DelayEffectsCrossFeed, LeftEchoReachesTheRightLine)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    select (*unit, 2, stereoLayout (0.25f, 1.0f / 3.0f, false, 0.5f, c.crossFeed, c.feedEqual));

    const int length = 4000;
    const auto out = run (*unit, impulse (length), std::vector<float> ((size_t) length, 0.0f));

    EXPECT_NEAR (echoArea (out.left, crossLeft), 1.0, 0.01);
    EXPECT_NEAR (echoArea (out.right, crossLeft + crossRight), c.gain, 0.01);
    EXPECT_LT (peakOf (out.right.data(), 0, (int) (crossLeft + crossRight) - 1), silence);

    if (c.gain == 0.0)
        EXPECT_LT (peakOf (out.right.data(), 0, length), silence);
    else
        EXPECT_NEAR (peakIndex (out.right), crossLeft + crossRight, 2.0); // two interpolated passes
}

const CrossCase crossCases[] {
    { "FullInPhase", 0.99f, false, 1.98 * 0.99 - 0.99 },
    { "FullInverted", 0.01f, false, -(1.98 * 0.99 - 0.99) },
    { "JustOutsideTheDeadZone", 0.52f, false, 1.98 * 0.52 - 0.99 },
    { "InsideTheDeadZone", 0.51f, false, 0.0 },
    { "Centre", 0.5f, false, 0.0 },
    { "FeedEqualTurnsItOff", 0.99f, true, 0.0 },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsCrossFeed, ::testing::ValuesIn (crossCases), rowName<CrossCase>);

// Feedback and cross-feed both at full (0.99 each) would make a loop gain of
// 1.98; both are divided by |f| + |c| + 0.0001 = 1.9801, so the second pass
// through each line carries just under half of the first, and the ring dies
// away instead of growing.
TEST (DelayEffectsCrossFeedLoop, FullFeedbackAndCrossFeedShareOneLoopBelowUnity)
{
    constexpr double share = 0.99 / 1.9801;
    auto unit = makeUnit (44100.0f);
    select (*unit, 2, stereoLayout (0.25f, 1.0f / 3.0f, false, 1.0f, 1.0f));

    const int second = 44100;
    const int length = 3 * second;
    const auto out = run (*unit, impulse (length), std::vector<float> ((size_t) length, 0.0f));

    // The left echo again through the left line (feedback inverts), and through
    // the right line (cross-feed keeps the sign).
    EXPECT_NEAR (echoArea (out.left, crossLeft), 1.0, 0.01);
    EXPECT_NEAR (echoArea (out.left, 2 * crossLeft), -share, 0.01);
    EXPECT_NEAR (echoArea (out.right, crossLeft + crossRight), share, 0.01);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        EXPECT_TRUE (allFinite (*x));
        EXPECT_LE (peakOf (x->data(), 0, length), 1.0);

        // Every quarter second quieter than the one before, until the ring is
        // gone well before two seconds.
        const int quarter = second / 4;
        double previous = rmsOf (*x, 0, quarter);
        for (int q = 1; q < 6; ++q)
        {
            const double now = rmsOf (*x, q * quarter, (q + 1) * quarter);
            EXPECT_LT (now, 0.5 * previous) << "quarter " << q;
            previous = now;
        }
        EXPECT_LT (peakOf (x->data(), 2 * second, length), 1.0e-9);
    }
}

struct FeedbackCase
{
    const char* name;
    int type;
    float feedback;
    double repeatGain; // each repeat over the one before
};

class DelayEffectsFeedback : public ::testing::TestWithParam<FeedbackCase> {};

// At 48 kHz and 120 BPM a 1/48 bar is 2000 samples: the left line delays by
// 2001, the right by 2005 on both modulated types. The feedback is subtracted
// from the line input, so the upper half of the knob inverts each repeat and
// the lower half keeps its sign: repeat k has the gain (−(1.98·v − 0.99))^k.
TEST_P (DelayEffectsFeedback, RepeatsFollowTheFeedbackSign)
{
    const auto& c = GetParam();
    auto unit = makeUnit (48000.0f);
    const Params p = c.type == fxMonoDelay ? monoLayout (0.0f, true, 0.0f, c.feedback)
                                 : stereoLayout (0.0f, 0.0f, true, c.feedback);
    select (*unit, c.type, p);

    const int length = 6 * 2005 + 100;
    const auto in = impulse (length);
    const auto out = run (*unit, in, in);

    const std::pair<const std::vector<float>*, double> channels[] { { &out.left, 2001.0 }, { &out.right, 2005.0 } };
    for (const auto& [x, delay] : channels)
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        double expected = 1.0;
        for (int k = 1; k <= 5; ++k, expected *= c.repeatGain)
            EXPECT_NEAR (echoArea (*x, k * delay), expected, 0.02) << "echo " << k;
    }
}

const FeedbackCase feedbackCases[] {
    { "Mono_FullUp_Inverts", 1, 1.0f, -0.99 },
    { "Mono_FullDown_KeepsSign", 1, 0.0f, 0.99 },
    { "Mono_Half_Inverts", 1, 0.75f, -0.495 },
    { "Mono_Centre_SingleEcho", 1, 0.5f, 0.0 },
    { "Stereo_FullUp_Inverts", 2, 1.0f, -0.99 },
    { "Stereo_FullDown_KeepsSign", 2, 0.0f, 0.99 },
    { "Stereo_Quarter_KeepsSign", 2, 0.25f, 0.495 },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsFeedback, ::testing::ValuesIn (feedbackCases), rowName<FeedbackCase>);

// ---------------------------------------------------------------------------
// Comb filter.

struct CombSwapCase
{
    const char* name;
    float sampleRate;
    float freq1, freq2;
    int delay1, delay2; // ceil(int(256·SR / (20·2^(10·freq) + 1)) / 256), at least ceil(513 / 256)
};

class DelayEffectsCombSwap : public ::testing::TestWithParam<CombSwapCase> {};

// With "Feed" at its centre there is no feedback: the left output is the right
// input delayed by comb 1, the right output the left input delayed by comb 2,
// sample for sample.
TEST_P (DelayEffectsCombSwap, EachOutputIsTheOtherInputDelayed)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    select (*unit, 5, combLayout (c.freq1, 0.5f, c.freq2, 0.5f));

    const int length = 3 * std::max (c.delay1, c.delay2) + 100;
    const auto inL = noise (length, 1.0f, 1u);
    const auto inR = noise (length, 1.0f, 2u);
    const auto out = run (*unit, inL, inR);

    EXPECT_LT (peakOf (out.left.data(), 0, c.delay1), silence);
    EXPECT_LT (peakOf (out.right.data(), 0, c.delay2), silence);

    double worstL = 0.0, worstR = 0.0;
    for (int n = c.delay1; n < length; ++n)
        worstL = std::max (worstL, (double) std::abs (out.left[(size_t) n] - inR[(size_t) (n - c.delay1)]));
    for (int n = c.delay2; n < length; ++n)
        worstR = std::max (worstR, (double) std::abs (out.right[(size_t) n] - inL[(size_t) (n - c.delay2)]));
    EXPECT_LT (worstL, 1.0e-6);
    EXPECT_LT (worstR, 1.0e-6);
}

const CombSwapCase combSwapCases[] {
    // 256·44100/21 = 537600, exactly 2100 samples; 256·44100/641 = 17612 → 68.8 → 69.
    { "Lowest_Middle_44k", 44100.0f, 0.0f, 0.5f, 2100, 69 },
    // 256·48000/21 = 585142 → 2285.7 → 2286; 256·48000/20481 = 599 → 3.
    { "Lowest_Highest_48k", 48000.0f, 0.0f, 1.0f, 2286, 3 },
    // 256·22050/20481 = 275 is below the 513 floor → 3 samples; 49456 → 194.
    { "FloorAt22k", 22050.0f, 1.0f, 0.25f, 3, 194 },
    // 6786 → 27; 38340 → 150.
    { "Upper_Middle_96k", 96000.0f, 0.75f, 0.5f, 27, 150 },
    // Low notes at high rates reach the end of the history: held one sample
    // short of it, so that neither comb reads the slot it has just written.
    { "HeldInsideTheHistoryAt192k", 192000.0f, 0.0f, 0.0f, 8191, 8191 },
    { "HeldInsideTheHistoryAt384k", 384000.0f, 0.01f, 0.0f, 8191, 8191 },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsCombSwap, ::testing::ValuesIn (combSwapCases), rowName<CombSwapCase>);

// Comb "Freq" 0.5 at 44.1 kHz: 69 samples each way.
constexpr int combDelay = 69;

struct CombRingCase
{
    const char* name;
    float feed1, feed2;
    double gain1, gain2; // each comb's feedback: sign(x)·(2·|x|)^(1/4), x = feed − 0.5, magnitude held at 0.999
};

class DelayEffectsCombRing : public ::testing::TestWithParam<CombRingCase> {};

// A right-only impulse comes out on the left after comb 1 (gain 1), then
// through comb 2's feedback on the right (gain2), then back through comb 1's
// on the left (gain1·gain2). At the ends of the "Feed" knob the magnitude is
// held at 0.999, so a full ring loses 0.2 % per round trip instead of ringing
// for ever.
TEST_P (DelayEffectsCombRing, RoundTripCarriesBothFeedbacks)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    select (*unit, 5, combLayout (0.5f, c.feed1, 0.5f, c.feed2));

    const int length = 4 * combDelay;
    const auto out = run (*unit, std::vector<float> ((size_t) length, 0.0f), impulse (length));

    EXPECT_NEAR (out.left[combDelay], 1.0, 1.0e-6);
    EXPECT_NEAR (out.right[2 * combDelay], c.gain2, 1.0e-5);
    EXPECT_NEAR (out.left[3 * combDelay], c.gain1 * c.gain2, 1.0e-5);
    EXPECT_LT (peakOf (out.right.data(), 0, 2 * combDelay), silence);
}

const CombRingCase combRingCases[] {
    { "BothFullPositive", 1.0f, 1.0f, 0.999, 0.999 },
    { "BothFullNegative", 0.0f, 0.0f, -0.999, -0.999 },
    { "OppositeSigns", 0.0f, 1.0f, -0.999, 0.999 },
    { "QuarterPower", 0.75f, 1.0f, 0.840896, 0.999 }, // 0.5^(1/4)
    { "SecondWithout", 1.0f, 0.5f, 0.999, 0.0 },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsCombRing, ::testing::ValuesIn (combRingCases), rowName<CombRingCase>);

struct CombDecayCase
{
    const char* name;
    float freq, feed1, feed2;
};

class DelayEffectsCombDecay : public ::testing::TestWithParam<CombDecayCase> {};

// A loud noise burst drives the ring against its ±100 hold; once the input
// stops, the ring keeps dying away second by second, and nothing gets out of
// range on the way.
TEST_P (DelayEffectsCombDecay, RingDiesAwayAfterTheInputStops)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    select (*unit, 5, combLayout (c.freq, c.feed1, c.freq, c.feed2));

    const int second = 44100;
    const int burst = second / 10;
    const int length = 4 * second;
    auto inL = noise (length, 20.0f, 3u);
    auto inR = noise (length, 20.0f, 4u);
    std::fill (inL.begin() + burst, inL.end(), 0.0f);
    std::fill (inR.begin() + burst, inR.end(), 0.0f);
    const auto out = run (*unit, inL, inR);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        EXPECT_TRUE (allFinite (*x));
        const double peak = peakOf (x->data(), 0, length);
        EXPECT_GT (peak, 99.0) << "the burst should drive the ring to its hold";
        EXPECT_LE (peak, 100.0 + 1.0e-3);

        const double early = rmsOf (*x, second / 2, second);
        const double middle = rmsOf (*x, 2 * second, 5 * second / 2);
        const double late = rmsOf (*x, 7 * second / 2, 4 * second);
        EXPECT_LT (middle, 0.5 * early);
        EXPECT_LT (late, 0.5 * middle);
    }
}

const CombDecayCase combDecayCases[] {
    { "Shortest_FullPositive", 1.0f, 1.0f, 1.0f },
    { "Shortest_FullNegative", 1.0f, 0.0f, 0.0f },
    { "Middle_FullPositive", 0.5f, 1.0f, 1.0f },
    { "Middle_OppositeSigns", 0.5f, 0.0f, 1.0f },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsCombDecay, ::testing::ValuesIn (combDecayCases), rowName<CombDecayCase>);

// ---------------------------------------------------------------------------
// A unit that has been running for a long time.

struct LongRunCase
{
    const char* name;
    int type;
    std::int64_t counter; // the unit's sample counters, as if it had run that long
};

class DelayEffectsLongRun : public ::testing::TestWithParam<LongRunCase> {};

// The lines tell "not written since the reset" from the write counter; a
// counter that wrapped at 2^31 would look like the start again and silence
// the unit after about 13.5 hours at 44.1 kHz. The counters jump ahead, a few
// control periods of silence follow (as in a unit that has been running all
// along), then an impulse: 64 ms at 44.1 kHz later, 2823.4 samples, it comes
// back on the left, and 4 samples after that on the right.
TEST_P (DelayEffectsLongRun, EchoStillArrivesAfterTheCounterPasses32Bits)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    select (*unit, c.type, monoLayout (0.5f, false));
    unit->writeCounter = c.counter;
    unit->controlCounter = c.counter;

    const int leadIn = 3 * TFX_Unit::controlInterval;
    run (*unit, std::vector<float> (leadIn, 0.0f), std::vector<float> (leadIn, 0.0f));

    constexpr double expected = 2822.4 + 1;
    const int length = 3000;
    const auto in = impulse (length);
    const auto out = run (*unit, in, in);

    EXPECT_NEAR (peakIndex (out.left), expected, 1.0);
    EXPECT_NEAR (peakIndex (out.right), expected + 4, 1.0);
    EXPECT_NEAR (echoArea (out.left, expected), 1.0, 0.01);
    EXPECT_NEAR (echoArea (out.right, expected + 4), 1.0, 0.01);
    EXPECT_LT (peakOf (out.left.data(), 0, (int) expected - 1), silence);
}

const LongRunCase longRunCases[] {
    { "Mono_CrossingTwoTo31", 1, (std::int64_t (1) << 31) - 1000 },
    { "Mono_PastTwoTo31", 1, (std::int64_t (1) << 31) + 5 },
    { "Mono_ThreeQuartersOfTwoTo32", 1, std::int64_t (3) << 30 },
    { "Mono_PastTwoTo32", 1, (std::int64_t (1) << 32) + 7 },
    { "MonoTape_PastTwoTo31", 3, (std::int64_t (1) << 31) + 5 },
};

INSTANTIATE_TEST_SUITE_P (DelayEffects, DelayEffectsLongRun, ::testing::ValuesIn (longRunCases), rowName<LongRunCase>);

} // namespace delayEffectsTest
