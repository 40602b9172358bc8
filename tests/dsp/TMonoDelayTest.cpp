#include <gtest/gtest.h>

#include "dsp/TMonoDelay.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

// The modulated delay line of the delay effects: where impulses come out for
// a table of delays, feedbacks and cross-feeds, the silent start, the glide
// and jump of the read delay, the LFO bending the delay within its range,
// linear interpolation between samples, the ring wrapping, and bounded,
// finite, non-denormal output under heavy feedback.

namespace tMonoDelayTest
{

using testing_support::Stereo;

const std::vector<float>& uniSineTable()
{
    static const std::vector<float> table = []
    {
        std::vector<float> t ((size_t) TMonoDelay::sineTableSize);
        const float twoPi = 2.0f * 3.1415925f;
        for (int i = 0; i < TMonoDelay::sineTableSize; ++i)
            t[(size_t) i] = 0.5f + 0.5f * std::sin (twoPi * (float) i / (float) TMonoDelay::sineTableSize);
        return t;
    }();
    return table;
}

// Drives a delay the way its owner does: one counter for writes and control
// samples, 0 on the first sample after a reset.
class Runner
{
public:
    Runner()
        : lineL ((size_t) TMonoDelay::lineSize, 0.0f),
          lineR ((size_t) TMonoDelay::lineSize, 0.0f),
          delay (std::make_unique<TMonoDelay> (uniSineTable().data(), lineL.data(), lineR.data()))
    {
        restart();
    }

    void restart()
    {
        delay->reset();
        delay->clearLineStart();
        counter = -1;
    }

    void step (float inL, float inR, float& outL, float& outR)
    {
        ++counter;
        delay->process (inL + 1.0e-15f, inR + 1.0e-15f, counter, counter, outL, outR);
    }

    Stereo run (const std::vector<float>& inL, const std::vector<float>& inR)
    {
        Stereo out;
        out.left.resize (inL.size());
        out.right.resize (inL.size());
        for (size_t n = 0; n < inL.size(); ++n)
            step (inL[n], inR[n], out.left[n], out.right[n]);
        return out;
    }

    Stereo runSilence (size_t length)
    {
        std::vector<float> zeros (length, 0.0f);
        return run (zeros, zeros);
    }

    std::vector<float> lineL, lineR;
    std::unique_ptr<TMonoDelay> delay;
    std::int64_t counter = -1;
};

std::vector<float> impulseAt (size_t length, size_t at, float amplitude)
{
    std::vector<float> x (length, 0.0f);
    if (at < length)
        x[at] = amplitude;
    return x;
}

// The glide settles a hair below the set delay (its fixed point is
// 0.999999 times the target), so an echo lands on its sample and spills a
// little into the one before. An echo is therefore measured as the sum of
// the output over a few samples around the expected position.
float sumAround (const std::vector<float>& x, int centre, int halfWidth = 2)
{
    float sum = 0.0f;
    for (int n = std::max (0, centre - halfWidth); n <= std::min ((int) x.size() - 1, centre + halfWidth); ++n)
        sum += x[(size_t) n];
    return sum;
}

using Echoes = std::vector<std::pair<int, float>>; // position, amplitude

void expectEchoes (const std::vector<float>& out, const Echoes& expected, const char* channel)
{
    std::vector<bool> covered (out.size(), false);
    for (auto [position, amplitude] : expected)
    {
        EXPECT_NEAR (sumAround (out, position), amplitude, 2.0e-3f) << channel << " echo at " << position;
        for (int n = std::max (0, position - 2); n <= std::min ((int) out.size() - 1, position + 2); ++n)
            covered[(size_t) n] = true;
    }

    float stray = 0.0f;
    for (size_t n = 0; n < out.size(); ++n)
        if (! covered[n])
            stray = std::max (stray, std::abs (out[n]));
    // Loose enough for the tails of the geometric cases; an echo in the wrong
    // place is far louder than this.
    EXPECT_LT (stray, 2.0e-3f) << channel << " has output away from its echoes";
}

//==============================================================================
struct ImpulseCase
{
    const char* name;
    float delayL, delayR;
    float feedbackL, feedbackR;
    bool crossFeedOn;
    float crossL, crossR;
    float inL, inR; // impulse amplitudes at sample 0
    Echoes expectedL, expectedR;
};

class TMonoDelayImpulse : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P (TMonoDelayImpulse, EchoesArriveAtTheSetDelayWithTheLoopGains)
{
    const auto& c = GetParam();
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = c.delayL;
    d.delayTime[1] = c.delayR;
    d.delayFeedback[0] = c.feedbackL;
    d.delayFeedback[1] = c.feedbackR;
    d.crossFeedOn = c.crossFeedOn;
    d.crossFeed[0] = c.crossL;
    d.crossFeed[1] = c.crossR;

    const size_t length = 4000;
    const auto out = runner.run (impulseAt (length, 0, c.inL), impulseAt (length, 0, c.inR));
    expectEchoes (out.left, c.expectedL, "left");
    expectEchoes (out.right, c.expectedR, "right");
}

INSTANTIATE_TEST_SUITE_P (
    Table, TMonoDelayImpulse,
    ::testing::Values (
        // No feedback: exactly one echo per line, the first one reached by a jump.
        ImpulseCase { "single", 1000, 1000, 0, 0, false, 0, 0, 1, 1, { { 1000, 1 } }, { { 1000, 1 } } },
        ImpulseCase { "shortest", 1, 7, 0, 0, false, 0, 0, 1, -0.5f, { { 1, 1 } }, { { 7, -0.5f } } },
        ImpulseCase { "lines differ", 333, 1234, 0, 0, false, 0, 0, 0.25f, 1, { { 333, 0.25f } }, { { 1234, 1 } } },
        // Feedback is subtracted: a positive coefficient alternates the sign.
        ImpulseCase { "inverted repeats", 500, 800, 0.5f, 0.5f, false, 0, 0, 1, 1,
                      { { 500, 1 }, { 1000, -0.5f }, { 1500, 0.25f }, { 2000, -0.125f }, { 2500, 0.0625f }, { 3000, -0.03125f }, { 3500, 0.015625f } },
                      { { 800, 1 }, { 1600, -0.5f }, { 2400, 0.25f }, { 3200, -0.125f } } },
        ImpulseCase { "in-phase repeats", 1200, 1200, -0.9f, -0.25f, false, 0, 0, 1, 1,
                      { { 1200, 1 }, { 2400, 0.9f }, { 3600, 0.81f } },
                      { { 1200, 1 }, { 2400, 0.25f }, { 3600, 0.0625f } } },
        // Cross-feed takes the other line's output into each loop, also subtracted.
        ImpulseCase { "cross-feed left to right", 100, 150, 0, 0, true, 0, -0.5f, 1, 0,
                      { { 100, 1 } }, { { 250, 0.5f } } },
        ImpulseCase { "cross-feed both ways", 100, 300, 0, 0, true, 0.5f, -0.5f, 1, 0,
                      { { 100, 1 }, { 500, -0.25f }, { 900, 0.0625f }, { 1300, -0.015625f }, { 1700, 0.00390625f } },
                      { { 400, 0.5f }, { 800, -0.125f }, { 1200, 0.03125f }, { 1600, -0.0078125f }, { 2000, 0.001953125f } } },
        // Cross-feed coefficients are ignored while it is switched off.
        ImpulseCase { "cross-feed off", 100, 150, 0, 0, false, 0.7f, 0.7f, 1, 0, { { 100, 1 } }, {} }),
    [] (const auto& info)
    {
        std::string name = info.param.name;
        std::replace_if (name.begin(), name.end(), [] (char ch) { return ! std::isalnum ((unsigned char) ch); }, '_');
        return name;
    });

//==============================================================================
TEST (TMonoDelay, ReadsBeforeTheFirstWriteAreSilentEvenOverOldLineContents)
{
    Runner runner;
    auto& d = *runner.delay;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> inL (3000), inR (3000);
    for (size_t n = 0; n < inL.size(); ++n)
    {
        inL[n] = noise (rng);
        inR[n] = noise (rng);
    }

    // Fill the lines, then start over without clearing them.
    d.delayTime[0] = d.delayTime[1] = 10;
    runner.run (inL, inR);
    d.reset();
    runner.counter = -1;

    d.delayTime[0] = 1000;
    d.delayTime[1] = 2500;
    const auto out = runner.run (inL, inR);

    for (size_t n = 0; n < 1000; ++n)
        ASSERT_EQ (out.left[n], 0.0f) << n;
    for (size_t n = 0; n < 2500; ++n)
        ASSERT_EQ (out.right[n], 0.0f) << n;
    EXPECT_NEAR (out.left[1500], inL[500], 2.0e-3f);
    EXPECT_NEAR (out.right[2900], inR[400], 2.0e-3f);
}

//==============================================================================
struct GlideCase
{
    float from, to;
    float afterOneControl; // read delay at the first control sample after the change
};

class TMonoDelayGlide : public ::testing::TestWithParam<GlideCase> {};

TEST_P (TMonoDelayGlide, SmallChangesGlideAndLargeOnesJump)
{
    const auto& c = GetParam();
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = d.delayTime[1] = c.from;
    runner.runSilence (32);
    EXPECT_NEAR (d.glideTime[0], c.from, c.from * 1.0e-5f); // jumped there from 0

    d.delayTime[0] = d.delayTime[1] = c.to;
    runner.runSilence (1); // sample 32: a control sample
    EXPECT_NEAR (d.glideTime[0], c.afterOneControl, 0.01f);
    EXPECT_EQ (d.glideTime[0], d.glideTime[1]);

    // Between control samples the read delay holds.
    const float held = d.glideTime[0];
    runner.runSilence (15);
    EXPECT_EQ (d.glideTime[0], held);

    // Gliding or not, it ends on the new value.
    runner.runSilence (16 * 2000);
    EXPECT_NEAR (d.glideTime[0], c.to, c.to * 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (
    Table, TMonoDelayGlide,
    ::testing::Values (GlideCase { 1000, 1100, 1001 },     // about 1 % of the way
                       GlideCase { 1000, 120, 991.2f },    // shorter, but not by a factor of ten
                       GlideCase { 1000, 20000, 20000 },   // more than ten times longer: jump
                       GlideCase { 1000, 50, 50 },         // less than a tenth: jump
                       GlideCase { 5000, 4000, 4990 }));

TEST (TMonoDelay, GlidingDelayShiftsTheEchoGradually)
{
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = d.delayTime[1] = 1000;
    runner.runSilence (16 * 10);
    d.delayTime[0] = d.delayTime[1] = 1100;

    // Read delay after n control samples: 1100 - 100·0.99^n (to within the
    // glide's tiny bias). An impulse now comes out at the delay in force when
    // it is read back.
    ASSERT_EQ ((runner.counter + 1) % 16, 0); // the impulse goes in on a control sample
    const auto out = runner.run (impulseAt (2000, 0, 1.0f), std::vector<float> (2000, 0.0f));

    int peak = 0;
    for (int n = 0; n < (int) out.left.size(); ++n)
        if (std::abs (out.left[(size_t) n]) > std::abs (out.left[(size_t) peak]))
            peak = n;

    EXPECT_GT (peak, 1000);
    EXPECT_LT (peak, 1100);
    const int controls = peak / 16 + 1;
    const float expectedDelay = 1100.0f - 100.0f * std::pow (0.99f, (float) controls);
    EXPECT_NEAR ((float) peak, expectedDelay, 1.5f);
}

//==============================================================================
struct ModulationCase
{
    float delay;
    float depth;
};

class TMonoDelayModulation : public ::testing::TestWithParam<ModulationCase> {};

TEST_P (TMonoDelayModulation, LfoLengthensTheDelayByUpToAnEighthOfDepth)
{
    const auto& c = GetParam();
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = c.delay;
    d.delayTime[1] = c.delay;
    d.modDepth = c.depth;
    d.lfoIncrement = (1 << 24) / 4096; // one LFO cycle per 4096 control samples

    const float low = c.delay;
    const float high = std::min (c.delay * (1.0f + 0.125f * c.depth), (float) TMonoDelay::maxDelaySamples);

    float minTarget = 1e30f, maxTarget = -1e30f, minGlide = 1e30f, maxGlide = -1e30f;
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        for (int k = 0; k < 4096; ++k)
        {
            runner.runSilence (16);
            minTarget = std::min (minTarget, d.targetTime[0]);
            maxTarget = std::max (maxTarget, d.targetTime[0]);
            if (cycle > 0) // past the first cycle the glide has caught up
            {
                minGlide = std::min (minGlide, d.glideTime[0]);
                maxGlide = std::max (maxGlide, d.glideTime[0]);
            }
        }
    }

    EXPECT_NEAR (minTarget, low, low * 1.0e-5f);
    EXPECT_NEAR (maxTarget, high, high * 1.0e-5f);

    // The read delay follows the LFO through the glide: within the range,
    // and covering nearly all of it at this slow rate.
    const float swing = high - low;
    EXPECT_GE (minGlide, low * 0.99999f);
    EXPECT_LE (maxGlide, high);
    EXPECT_LT (minGlide, low + 0.05f * swing + 0.01f);
    EXPECT_GT (maxGlide, high - 0.05f * swing - 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Table, TMonoDelayModulation,
                          ::testing::Values (ModulationCase { 1000, 1.0f },
                                             ModulationCase { 1000, 0.25f },
                                             ModulationCase { 8000, 0.5f },
                                             ModulationCase { 3000, 0.0f },
                                             ModulationCase { 250000, 1.0f })); // capped at the line length

TEST (TMonoDelay, ModulatedEchoesMoveWithTheLfo)
{
    // An impulse every 4000 samples through a 1000-sample delay at full depth:
    // each echo arrives between 1000 and 1125 samples later, and over an LFO
    // cycle both ends of that range are visited.
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = d.delayTime[1] = 1000;
    d.modDepth = 1.0f;
    d.lfoIncrement = (1 << 24) / 1024; // 16384 samples per cycle

    const int period = 4000, count = 40;
    std::vector<float> in ((size_t) (period * count), 0.0f);
    for (int i = 0; i < count; ++i)
        in[(size_t) (i * period)] = 1.0f;
    const auto out = runner.run (in, in);

    float shortest = 1e9f, longest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float weight = 0.0f, moment = 0.0f;
        for (int n = 990; n < 1140; ++n)
        {
            const float y = std::abs (out.left[(size_t) (i * period + n)]);
            weight += y;
            moment += y * (float) n;
        }
        // A delay that lengthens while an impulse is read stretches it over
        // more samples, so the weight is not 1; only where it sits matters.
        ASSERT_GT (weight, 0.5f) << "echo " << i;
        const float arrival = moment / weight;
        shortest = std::min (shortest, arrival);
        longest = std::max (longest, arrival);
    }
    EXPECT_GE (shortest, 999.0f);
    EXPECT_LE (longest, 1125.0f);
    EXPECT_LT (shortest, 1010.0f);
    EXPECT_GT (longest, 1110.0f);
}

//==============================================================================
class TMonoDelayFraction : public ::testing::TestWithParam<float> {};

TEST_P (TMonoDelayFraction, FractionalDelaySplitsAnImpulseBetweenNeighbours)
{
    const float fraction = GetParam();
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = d.delayTime[1] = 200.0f + fraction;

    const auto out = runner.run (impulseAt (400, 0, 1.0f), impulseAt (400, 0, 1.0f));

    // The glide bias moves the split by about 0.0002 of a sample at this delay.
    EXPECT_NEAR (out.left[200], 1.0f - fraction, 1.0e-3f);
    EXPECT_NEAR (out.left[201], fraction, 1.0e-3f);
    EXPECT_NEAR (out.left[199] + out.left[202], 0.0f, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Table, TMonoDelayFraction, ::testing::Values (0.25f, 0.5f, 0.75f, 0.9f));

TEST (TMonoDelay, LinearReadInterpolatesTowardsTheOlderSample)
{
    std::vector<float> line ((size_t) TMonoDelay::lineSize, 0.0f);
    for (int i = 0; i < 32; ++i)
        line[(size_t) i] = (float) (i * i + 1);
    line[TMonoDelay::lineMask] = -7.0f;

    struct Case { int writePos; float delay; float expected; };
    const Case cases[] = {
        { 10, 3.0f, 50.0f },                     // whole delay: the sample itself
        { 10, 3.5f, 0.5f * (50.0f + 37.0f) },    // halfway to the older sample
        { 10, 2.25f, 65.0f + 0.25f * (50.0f - 65.0f) },
        { 10, 10.5f, 0.5f },                     // reaches position 0; nothing older than it
        { 10, 11.0f, 0.0f },                     // before the first write
        { 3, 3.75f, 0.25f },                     // same at another position
        { 262144 + 2, 2.5f, 0.5f * (1.0f - 7.0f) }, // across the end of the ring
    };
    for (const auto& c : cases)
        EXPECT_NEAR (TMonoDelay::readLinear (line.data(), c.writePos, c.delay), c.expected, 1.0e-4f)
            << c.writePos << " / " << c.delay;
}

//==============================================================================
TEST (TMonoDelay, EchoesCrossTheEndOfTheRing)
{
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = 5000;
    d.delayTime[1] = 6000;
    d.delayFeedback[0] = 0.5f;

    const int at = TMonoDelay::lineSize - 2000;
    const size_t length = (size_t) at + 12000;
    const auto out = runner.run (impulseAt (length, (size_t) at, 1.0f), impulseAt (length, (size_t) at, 1.0f));

    expectEchoes (out.left, { { at + 5000, 1.0f }, { at + 10000, -0.5f } }, "left");
    expectEchoes (out.right, { { at + 6000, 1.0f } }, "right");
}

TEST (TMonoDelay, LongestDelayReadsAlmostAFullRingBack)
{
    Runner runner;
    auto& d = *runner.delay;
    d.delayTime[0] = d.delayTime[1] = (float) TMonoDelay::maxDelaySamples;

    const size_t length = (size_t) TMonoDelay::lineSize + 100;
    const auto out = runner.run (impulseAt (length, 0, 1.0f), impulseAt (length, 0, 1.0f));

    // The whole echo lands within a sample or two of the cap; the glide's bias
    // at this length spreads it over the two neighbours.
    expectEchoes (out.left, { { TMonoDelay::maxDelaySamples, 1.0f } }, "left");
}

//==============================================================================
struct LoopCase
{
    float feedbackL, feedbackR;
    bool crossFeedOn;
    float crossL, crossR;
    float lowPassValue, highPassValue; // band filter corners as knob values 0..1
};

class TMonoDelayLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P (TMonoDelayLoop, HeavyFeedbackStaysFiniteBoundedAndOutOfDenormals)
{
    const auto& c = GetParam();
    Runner runner;
    auto& d = *runner.delay;
    const float sampleRate = 44100.0f;
    d.delayTime[0] = 301;
    d.delayTime[1] = 457;
    d.modDepth = 1.0f;
    d.lfoIncrement = (int) (std::pow (2.0, 10.0 * 0.5) / sampleRate * 7208960.0);
    d.delayFeedback[0] = c.feedbackL;
    d.delayFeedback[1] = c.feedbackR;
    d.crossFeedOn = c.crossFeedOn;
    d.crossFeed[0] = c.crossL;
    d.crossFeed[1] = c.crossR;
    d.bandFilter.set (20.0f * std::pow (2.0f, 11.0f * c.lowPassValue) / sampleRate,
                     20.0f * std::pow (2.0f, 11.0f * c.highPassValue) / sampleRate);

    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> in (300000, 0.0f);
    for (size_t n = 0; n < 20000; ++n)
        in[n] = noise (rng);
    const auto out = runner.run (in, in);

    auto check = [] (float v, const char* what, size_t n)
    {
        ASSERT_TRUE (std::isfinite (v)) << what << " " << n;
        ASSERT_NE (std::fpclassify (v), FP_SUBNORMAL) << what << " " << n;
        ASSERT_LT (std::abs (v), 100.0f) << what << " " << n;
    };
    for (size_t n = 0; n < out.left.size(); ++n)
    {
        check (out.left[n], "left output", n);
        check (out.right[n], "right output", n);
    }
    for (size_t n = 0; n < (size_t) TMonoDelay::lineSize; ++n)
    {
        check (d.lineLeft()[n], "left line", n);
        check (d.lineRight()[n], "right line", n);
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        check (d.bandFilter.lpState[ch], "low-pass state", (size_t) ch);
        check (d.bandFilter.hpState[ch], "high-pass state", (size_t) ch);
    }
    // Long after the burst the loop has died down.
    EXPECT_LT (std::abs (out.left.back()), 1.0e-2f);
    EXPECT_LT (std::abs (out.right.back()), 1.0e-2f);
}

INSTANTIATE_TEST_SUITE_P (
    Table, TMonoDelayLoop,
    ::testing::Values (LoopCase { 0.99f, 0.99f, false, 0, 0, 1.0f, 0.0f },     // widest band, inverting
                       LoopCase { -0.99f, -0.99f, false, 0, 0, 0.6f, 0.2f },   // in phase, filtered
                       LoopCase { 0.49f, 0.49f, true, -0.5f, -0.5f, 0.9f, 0.1f },
                       LoopCase { -0.3f, 0.3f, true, 0.69f, -0.69f, 0.5f, 0.3f }));

} // namespace tMonoDelayTest
