#include <gtest/gtest.h>

#include "dsp/TDelay.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ios>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The tape delay: where an impulse comes out for a given head speed, feedback
// and cross-feed, the limit on recorded values, the pitch bend when the delay
// changes under recorded material, and the silent first pass after init.

namespace tDelayTest
{

using testing_support::impulse;
using testing_support::Stereo;

// A delay of `delaySamples` on both channels, freshly initialised.
std::unique_ptr<TDelay> makeDelay (double delaySamples, int maxDelaySamples = TDelay::defaultMaxDelaySamples)
{
    auto delay = std::make_unique<TDelay> (maxDelaySamples);
    delay->init (44100.0f);
    delay->headStep[0] = delay->headStep[1] = 100.0 / delaySamples;
    return delay;
}

Stereo run (TDelay& delay, const std::vector<float>& inL, const std::vector<float>& inR)
{
    Stereo out;
    out.left.resize (inL.size());
    out.right.resize (inL.size());
    for (size_t n = 0; n < inL.size(); ++n)
        delay.process (inL[n], inR[n], out.left[n], out.right[n]);
    return out;
}

// Indices whose magnitude exceeds a threshold far above the denormal guard.
std::vector<int> peaks (const std::vector<float>& x, float threshold = 1.0e-6f)
{
    std::vector<int> result;
    for (size_t n = 0; n < x.size(); ++n)
        if (std::abs (x[n]) > threshold)
            result.push_back ((int) n);
    return result;
}

//==============================================================================
struct ArrivalCase
{
    double delaySamples;
};

class TDelayArrival : public ::testing::TestWithParam<ArrivalCase>
{
};

TEST_P (TDelayArrival, ImpulseComesOutOnceAfterTheDelay)
{
    const auto d = GetParam().delaySamples;
    const auto delay = makeDelay (d);
    const auto length = (size_t) d * 3 + 10;

    // Different signals on the two channels: they must not mix without cross-feed.
    const auto out = run (*delay, impulse (length, 1.0f), impulse (length, -0.5f));

    // The head position accumulates rounding over a long delay, which moves
    // the read point by a few millionths of a sample.
    const int expected = (int) d;
    ASSERT_EQ (peaks (out.left, 1.0e-4f), std::vector<int> { expected });
    ASSERT_EQ (peaks (out.right, 1.0e-4f), std::vector<int> { expected });
    EXPECT_NEAR (out.left[(size_t) expected], 1.0f, 1.0e-5f);
    EXPECT_NEAR (out.right[(size_t) expected], -0.5f, 1.0e-5f);
}

// Steps that are exact in binary and steps that are not (100/1000, 100/3) and
// accumulate rounding in the head position; the shortest delay that plays (3:
// the read needs three records behind the head) and the longest one.
INSTANTIATE_TEST_SUITE_P (TDelayDelays,
                          TDelayArrival,
                          ::testing::Values (ArrivalCase { 3 },
                                             ArrivalCase { 7 },
                                             ArrivalCase { 100 },
                                             ArrivalCase { 800 },
                                             ArrivalCase { 1000 },
                                             ArrivalCase { 1024 },
                                             ArrivalCase { 4410.0 },
                                             ArrivalCase { 262143 }));

TEST (TDelay, ConstantDelayReturnsTheRecordingExactly)
{
    // A constant delay reads each record where it was written: no interpolation
    // error even for a step that is not exact in binary.
    const int d = 1000;
    const auto delay = makeDelay (d);

    std::vector<float> inL (6000), inR (6000);
    for (size_t n = 0; n < inL.size(); ++n)
    {
        inL[n] = std::sin (0.013f * (float) n);
        inR[n] = std::cos (0.029f * (float) n) * 0.25f;
    }
    const auto out = run (*delay, inL, inR);

    for (size_t n = 0; n <= (size_t) d; ++n)
        ASSERT_EQ (out.left[n], 0.0f) << n;

    for (size_t n = d + 1; n < inL.size(); ++n)
    {
        ASSERT_NEAR (out.left[n], inL[n - d], 1.0e-6f) << n;
        ASSERT_NEAR (out.right[n], inR[n - d], 1.0e-6f) << n;
    }
}

TEST (TDelay, DelayBelowOneSampleIsSilent)
{
    // A head step beyond the read distance passes the newest record at once.
    for (double step : { 100.5, 150.0, 1000.0 })
    {
        auto delay = std::make_unique<TDelay>();
        delay->init (48000.0f);
        delay->headStep[0] = delay->headStep[1] = step;

        std::vector<float> loud (500);
        for (size_t n = 0; n < loud.size(); ++n)
            loud[n] = (n % 2 == 0) ? 0.9f : -0.7f;

        const auto out = run (*delay, loud, loud);
        EXPECT_TRUE (peaks (out.left, 0.0f).empty()) << step;
        EXPECT_TRUE (peaks (out.right, 0.0f).empty()) << step;
    }
}

//==============================================================================
struct FeedbackCase
{
    float feedback;
};

class TDelayFeedback : public ::testing::TestWithParam<FeedbackCase>
{
};

TEST_P (TDelayFeedback, EchoesRepeatAndDecayByTheFeedbackGain)
{
    const int d = 200;
    const float g = GetParam().feedback;
    const auto delay = makeDelay (d);
    delay->feedback[0] = delay->feedback[1] = g;

    const auto out = run (*delay, impulse (d * 8 + 5), std::vector<float> (d * 8 + 5, 0.0f));

    float expected = 1.0f;
    for (int k = 1; k <= 8; ++k, expected *= g)
    {
        EXPECT_NEAR (out.left[(size_t) (k * d)], expected, 1.0e-6f) << "echo " << k;
        EXPECT_NEAR (out.left[(size_t) (k * d) + 1], 0.0f, 1.0e-6f) << "echo " << k;
    }
    // The silent channel stays silent.
    EXPECT_TRUE (peaks (out.right).empty());
}

INSTANTIATE_TEST_SUITE_P (TDelayGains,
                          TDelayFeedback,
                          ::testing::Values (FeedbackCase { 0.0f },
                                             FeedbackCase { 0.5f },
                                             FeedbackCase { -0.75f },
                                             FeedbackCase { 0.95f }));

TEST (TDelay, FeedbackTailDiesAway)
{
    const auto delay = makeDelay (300);
    delay->feedback[0] = delay->feedback[1] = 0.7f;

    const size_t length = 44100;
    auto noiseBurst = std::vector<float> (length, 0.0f);
    for (size_t n = 0; n < 300; ++n)
        noiseBurst[n] = std::sin (0.37f * (float) n * (float) n);

    const auto out = run (*delay, noiseBurst, noiseBurst);

    float early = 0.0f, late = 0.0f;
    for (size_t n = 300; n < 1200; ++n)
        early = std::max (early, std::abs (out.left[n]));
    for (size_t n = length - 3000; n < length; ++n)
        late = std::max (late, std::abs (out.left[n]));

    EXPECT_GT (early, 0.5f);
    EXPECT_LT (late, 1.0e-12f);
}

TEST (TDelay, CrossFeedPingPongsBetweenChannels)
{
    // Left records the right output and right records the left one.
    const int d = 250;
    const auto delay = makeDelay (d);
    delay->crossFeed[0] = delay->crossFeed[1] = 0.5f;

    const auto out = run (*delay, impulse (d * 5 + 5), std::vector<float> (d * 5 + 5, 0.0f));

    EXPECT_EQ (peaks (out.left), (std::vector<int> { d, 3 * d, 5 * d }));
    EXPECT_EQ (peaks (out.right), (std::vector<int> { 2 * d, 4 * d }));
    EXPECT_NEAR (out.right[(size_t) (2 * d)], 0.5f, 1.0e-6f);
    EXPECT_NEAR (out.left[(size_t) (3 * d)], 0.25f, 1.0e-6f);
}

TEST (TDelay, RecordedValuesAreHeldAtOneHundred)
{
    // A hot signal with high feedback saturates the recording instead of
    // growing without bound.
    const int d = 100;
    const auto delay = makeDelay (d);
    delay->feedback[0] = delay->feedback[1] = 0.99f;

    const auto out = run (*delay, std::vector<float> (d * 20, 200.0f), std::vector<float> (d * 20, -200.0f));

    EXPECT_FLOAT_EQ (out.left[(size_t) d + 1], 100.0f);
    EXPECT_FLOAT_EQ (out.right[(size_t) d + 1], -100.0f);
    for (size_t n = 0; n < out.left.size(); ++n)
    {
        ASSERT_LE (std::abs (out.left[n]), 100.0f) << n;
        ASSERT_LE (std::abs (out.right[n]), 100.0f) << n;
    }
    EXPECT_FLOAT_EQ (out.left.back(), 100.0f);
}

TEST (TDelay, BandFilterShapesTheRecording)
{
    // With the filter on, a constant input is recorded through a low-pass
    // minus a lower low-pass, so the echo of a step dies away to nothing.
    const int d = 50;
    const auto delay = makeDelay (d);
    delay->filterOn = true;
    delay->lpCoeff = 0.5f;
    delay->hpCoeff = 0.01f;

    const auto out = run (*delay, std::vector<float> (20000, 1.0f), std::vector<float> (20000, 1.0f));

    float peak = 0.0f;
    for (size_t n = d; n < 500; ++n)
        peak = std::max (peak, out.left[n]);
    EXPECT_GT (peak, 0.3f);
    EXPECT_LT (peak, 1.0f);
    EXPECT_NEAR (out.left.back(), 0.0f, 1.0e-4f);
    EXPECT_TRUE (std::isfinite (delay->lpState[0]) && std::isfinite (delay->hpState[0]));
}

//==============================================================================
struct BendCase
{
    int fromDelay, toDelay;
};

class TDelayBend : public ::testing::TestWithParam<BendCase>
{
};

TEST_P (TDelayBend, ChangingTheDelayReplaysTheTapeFasterOrSlower)
{
    // A ramp input makes the playback speed visible as the output's slope.
    // When the delay changes from D1 to D2 the head's speed changes by D1/D2,
    // so what is already recorded plays D1/D2 times as fast (an octave up for
    // half the delay) until the read point reaches the first sample recorded
    // at the new speed, D2 samples later; from then on it is a plain delay D2.
    const auto [d1, d2] = GetParam();
    const auto delay = makeDelay (d1);

    const float slope = 1.0e-3f;
    const int switchAt = 3 * d1;
    const int length = switchAt + 3 * d2;
    std::vector<float> ramp ((size_t) length);
    for (int n = 0; n < length; ++n)
        ramp[(size_t) n] = slope * (float) n;

    Stereo out { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (int n = 0; n < length; ++n)
    {
        if (n == switchAt)
            delay->headStep[0] = delay->headStep[1] = 100.0 / d2;
        delay->process (ramp[(size_t) n], ramp[(size_t) n], out.left[(size_t) n], out.right[(size_t) n]);
    }

    const float speed = (float) d1 / (float) d2;
    const float tolerance = 1.0e-4f;
    for (int n = switchAt + 2; n < switchAt + d2 - 1; ++n)
        ASSERT_NEAR (out.left[(size_t) n] - out.left[(size_t) n - 1], speed * slope, slope * 0.01f) << n;

    // During the bend the read point covers D1 recorded samples in D2 output samples.
    ASSERT_NEAR (out.left[(size_t) (switchAt + d2 - 1)], ramp[(size_t) (switchAt - 1)], tolerance);

    for (int n = switchAt + d2 + 1; n < length; ++n)
    {
        ASSERT_NEAR (out.left[(size_t) n], ramp[(size_t) (n - d2)], tolerance) << n;
        ASSERT_EQ (out.left[(size_t) n], out.right[(size_t) n]) << n;
    }
}

INSTANTIATE_TEST_SUITE_P (TDelayChanges,
                          TDelayBend,
                          ::testing::Values (BendCase { 1000, 500 },
                                             BendCase { 1000, 250 },
                                             BendCase { 500, 1000 },
                                             BendCase { 400, 1200 }));

//==============================================================================
TEST (TDelay, InitSilencesAndRestartsTheFirstPass)
{
    const int d = 400;
    const auto delay = makeDelay (d);
    delay->feedback[0] = delay->feedback[1] = 0.9f;

    const auto noise = testing_support::noise (5000, 1.0f, 5u);
    run (*delay, noise, noise);

    delay->init (96000.0f);
    EXPECT_EQ (delay->feedback[0], 0.0f);
    EXPECT_EQ (delay->headPos[0], 0.0);

    float outL = 1.0f, outR = 1.0f;
    delay->process (0.0f, 0.0f, outL, outR);
    EXPECT_EQ (outL, 0.0f);
    EXPECT_EQ (outR, 0.0f);

    // With the head stopped nothing plays; with a new delay the old tail is
    // gone and only the new input comes back, one delay length later.
    delay->headStep[0] = delay->headStep[1] = 100.0 / d;
    const auto out = run (*delay, impulse (3 * d), impulse (3 * d));
    EXPECT_EQ (peaks (out.left), std::vector<int> { d });
    EXPECT_EQ (peaks (out.right), std::vector<int> { d });
}

TEST (TDelay, SilentUntilInitialised)
{
    TDelay delay (1000);
    delay.headStep[0] = delay.headStep[1] = 1.0;

    for (int n = 0; n < 300; ++n)
    {
        float outL = 1.0f, outR = 1.0f;
        delay.process (1.0f, 1.0f, outL, outR);
        ASSERT_EQ (outL, 0.0f);
        ASSERT_EQ (outR, 0.0f);
    }
}

TEST (TDelay, HeadTooSlowForTheRingsStaysBoundedAndRecovers)
{
    // Rings sized for 1000 samples asked for a delay of 5000 (and for a stopped
    // head): the oldest records go, and the output stays within what was
    // recorded. Once the delay is back in range the delay plays normally.
    const auto delay = makeDelay (5000.0, 1000);

    const auto sine = testing_support::sine (20000, 350.0, 44100.0, 0.8f);

    auto out = run (*delay, sine, sine);
    delay->headStep[0] = delay->headStep[1] = 0.0;
    auto stopped = run (*delay, sine, sine);
    out.left.insert (out.left.end(), stopped.left.begin(), stopped.left.end());

    for (size_t n = 0; n < out.left.size(); ++n)
        ASSERT_LE (std::abs (out.left[n]), 0.8f + 1.0e-6f) << n;

    const int d = 500;
    delay->headStep[0] = delay->headStep[1] = 100.0 / d;
    const auto recovered = run (*delay, sine, sine);
    for (size_t n = 4 * d; n < sine.size(); ++n)
        ASSERT_NEAR (recovered.left[n], sine[n - d], 1.0e-5f) << n;
}

//==============================================================================
// The tape's exact output, pinned by hash: filter off and on, feedback and
// cross-feed, the head speeding up and slowing down between pieces, a ring
// too short for the head, and a re-init midway. Each row is run in pieces of
// the given sizes (1 being one process() call). Reworks of the tape's loop
// for speed must leave every sample as it was.
struct TapeGoldenCase
{
    const char* name;
    int maxDelaySamples;
    bool filterOn;
    float feedback, crossFeed;
    std::vector<int> pieces;
    std::uint64_t hash;
};

void PrintTo (const TapeGoldenCase& c, std::ostream* os) { *os << c.name; }

class TDelayGolden : public ::testing::TestWithParam<TapeGoldenCase> {};

TEST_P (TDelayGolden, OutputIsBitForBitAsBefore)
{
    const auto& c = GetParam();
    constexpr std::size_t length = 60000;
    auto delay = std::make_unique<TDelay> (c.maxDelaySamples);
    delay->init (44100.0f);
    delay->filterOn = c.filterOn;
    delay->lpCoeff = 0.6f;
    delay->hpCoeff = 0.02f;
    delay->feedback[0] = c.feedback;
    delay->feedback[1] = 0.8f * c.feedback;
    delay->crossFeed[0] = c.crossFeed;
    delay->crossFeed[1] = 0.5f * c.crossFeed;

    const auto inL = testing_support::noise (length, 0.9f, 91u);
    const auto inR = testing_support::noise (length, 0.9f, 97u);
    std::vector<float> outL (length), outR (length);
    for (std::size_t n = 0, k = 0; n < length; ++k)
    {
        // The delay sweeps between about 700 and 2300 samples, the right
        // channel a little longer; halfway the tape starts again.
        const double delaySamples = 1500.0 + 800.0 * std::sin ((double) n * 0.0004);
        delay->headStep[0] = 100.0 / delaySamples;
        delay->headStep[1] = 100.0 / (1.13 * delaySamples);
        if (k == 500)
            delay->init (44100.0f);

        const auto size = std::min ((std::size_t) c.pieces[k % c.pieces.size()], length - n);
        if (size == 1)
            delay->process (inL[n], inR[n], outL[n], outR[n]);
        else
            delay->processBlock (inL.data() + n, inR.data() + n, outL.data() + n, outR.data() + n, (int) size);
        n += size;
    }

    const auto hash = testing_support::stereoBitHash (outL, outR);
    EXPECT_EQ (hash, c.hash) << "0x" << std::hex << hash;
}

const TapeGoldenCase tapeGoldenCases[] {
    { "PlainInPieces", TDelay::defaultMaxDelaySamples, false, 0.5f, 0.0f, { 1, 16, 63, 7 }, 0xd4a7b24d693602b9ull },
    { "FilteredWithCrossFeed", TDelay::defaultMaxDelaySamples, true, 0.7f, 0.3f, { 16 }, 0x238581a0318a59efull },
    { "HotFeedbackOneByOne", TDelay::defaultMaxDelaySamples, true, 1.2f, 0.4f, { 1 }, 0x121b2698de8b8b6cull },
    { "RingTooShort", 600, true, 0.6f, 0.2f, { 5, 64, 1 }, 0x8850a8b60d95f883ull },
};

INSTANTIATE_TEST_SUITE_P (TDelay, TDelayGolden, ::testing::ValuesIn (tapeGoldenCases),
                          [] (const ::testing::TestParamInfo<TapeGoldenCase>& info) { return std::string (info.param.name); });

} // namespace tDelayTest
