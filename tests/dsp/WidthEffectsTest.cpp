#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/EffectUnitDriver.h"
#include "support/TestSignals.h"
#include "support/SignalMeasures.h"
#include "support/RowNames.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ios>
#include <ostream>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The width, pan, tremolo and gate types of the effect unit, heard through the
// unit itself (return at unity, wet only, centre pan): the widener's right
// channel delay in samples, fixed and swept, and the mid and side gains it
// gives a mono signal; the depth, speed and smoothing of AutoPan and Tremelo;
// the 16-step gate's step timing at known tempi and rates, its swing (1
// included), patterns and modes, its following of the host's song position,
// and its timing after minutes of running free.

namespace widthEffectsTest
{

using namespace testing_support;

constexpr int widenerType = 23, autoPanType = 24, tremoloType = 25, gateType = 26;

// Runs the inputs in blocks, setting the parameters before every block (as
// the processor does); beforeBlock(first sample of the block) may set the
// host's transport first.
Stereo render (TFX_Unit& unit, int type, const Params& p, const std::vector<float>& inL,
               const std::vector<float>& inR, double bpm = 120.0,
               const std::function<void (long)>& beforeBlock = {}, int blockSize = 512)
{
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (size_t start = 0; start < inL.size(); start += (size_t) blockSize)
    {
        if (beforeBlock)
            beforeBlock ((long) start);
        unit.setParameters (type, p.data(), unityVolume, wetOnly, centrePan, bpm);
        for (size_t n = start; n < std::min (inL.size(), start + (size_t) blockSize); ++n)
            unit.doFx (inL[n], inR[n], out.left[n], out.right[n]);
    }
    return out;
}

std::vector<float> constant (size_t length, float value)
{
    return std::vector<float> (length, value);
}

int peakIndex (const std::vector<float>& x, int from, int to)
{
    int best = from;
    for (int i = from + 1; i < to; ++i)
        if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) best]))
            best = i;
    return best;
}

double minOf (const std::vector<float>& x, int from, int to)
{
    return *std::min_element (x.begin() + from, x.begin() + to);
}

double maxOf (const std::vector<float>& x, int from, int to)
{
    return *std::max_element (x.begin() + from, x.begin() + to);
}

// Samples at which a signal crosses 0.5, either way: the edges of a gate fed
// with 1.
std::vector<long> edgesOf (const std::vector<float>& x)
{
    std::vector<long> edges;
    for (size_t n = 1; n < x.size(); ++n)
        if ((x[n - 1] < 0.5f) != (x[n] < 0.5f))
            edges.push_back ((long) n);
    return edges;
}

// Parameter layouts.
//   type 23:      Amount, Width, Speed, LP Filter, HP Filter
//   types 24, 25: Wave, Amount, Smooth, Speed, Sync
//   type 26:      Speed, Smooth, Mode, Sync, Swing, left pattern, right pattern
Params widenerLayout (float amount, float width, float speed = 0.0f)
{
    // LP 1 and HP 0 open the band filter as far as it goes.
    return { amount, width, speed, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

enum Wave
{
    sineWave,
    triangleWave,
    sawUpWave,
    sawDownWave,
    squareWave,
};

Params lfoLayout (Wave wave, float amount, float smooth, float speed, bool sync)
{
    return { (float) wave / 4.0f, amount, smooth, speed, sync ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

// Speed: an index into InvPeriodArray (the step rate multiplier).
constexpr int speedHalf = 14, speedQuarter = 11, speedThird = 13, speedOne = 17;

enum Sync
{
    syncOff,
    syncOn,
    syncAuto,
};

float patternValue (int mask)
{
    return ((float) mask + 0.5f) / 65536.0f;
}

constexpr int evenSteps = 0x5555, oddSteps = 0xaaaa;

// Smooth 0 follows a step within a sample or two.
Params gateLayout (int speedIndex, int patternL, int patternR, float swing = 0.0f, Sync sync = syncOff,
                   float mode = 0.0f, float smooth = 0.0f)
{
    return { ((float) speedIndex + 0.5f) / 30.99f, smooth, mode, 0.5f * (float) sync, swing,
             patternValue (patternL), patternValue (patternR), 0.0f, 0.0f, 0.0f };
}

// Samples per step: eight steps per beat at multiplier 1.
double stepLength (double sampleRate, double bpm, int speedIndex)
{
    return sampleRate * 60.0 / bpm / (8.0 * (double) TFX_Unit::InvPeriodArray[speedIndex]);
}

// ---------------------------------------------------------------------------
// Widener: the right channel's delay.

struct WidenerDelayCase
{
    const char* name;
    float amount;
    int expectedDelay; // 4·2^(8·amount) + 1 samples
};

class WidthEffectsWidenerDelay : public ::testing::TestWithParam<WidenerDelayCase> {};

// With "Width" 0 the right channel is a plain delay of the full amount; the
// left is not delayed at all.
TEST_P (WidthEffectsWidenerDelay, RightChannelIsDelayedByTheAmount)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    select (*unit, widenerType, widenerLayout (c.amount, 0.0f));

    const int length = c.expectedDelay + 256;
    const auto in = impulse ((size_t) length);
    const auto out = render (*unit, widenerType, widenerLayout (c.amount, 0.0f), in, in);

    EXPECT_EQ (peakIndex (out.left, 0, length), 0);
    EXPECT_EQ (peakIndex (out.right, 0, length), c.expectedDelay);
    EXPECT_GT (out.right[(size_t) c.expectedDelay], 0.9f);
    EXPECT_LT (peakOf (out.right.data(), 0, c.expectedDelay), 1.0e-6) << "before the delay";
}

const WidenerDelayCase widenerDelayCases[] {
    { "Amount0", 0.0f, 5 },
    { "Amount025", 0.25f, 17 },
    { "Amount05", 0.5f, 65 },
    { "Amount1", 1.0f, 1025 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsWidenerDelay, ::testing::ValuesIn (widenerDelayCases),
                          rowName<WidenerDelayCase>);

// A mono sine through the widener: the right channel lags by D samples, so
// the mid (L + R)/2 keeps |cos(π·f·D/SR)| of the left channel's level and the
// side (L − R)/2 gets |sin(π·f·D/SR)|. Measured against the left output, so
// the band filter (the same on both channels) drops out.
struct MidSideCase
{
    const char* name;
    float amount;
    double frequency;
    double expectedMid, expectedSide;
};

class WidthEffectsWidenerMidSide : public ::testing::TestWithParam<MidSideCase> {};

TEST_P (WidthEffectsWidenerMidSide, MonoInputGetsMidAndSideOfTheDelay)
{
    const auto& c = GetParam();
    const double sr = 44100.0;
    auto unit = makeUnit ((float) sr);
    select (*unit, widenerType, widenerLayout (c.amount, 0.0f));

    const int settle = 20000; // the band filter's 20 Hz high-pass settles
    const int periods = 40;
    const int window = (int) std::lround (periods * sr / c.frequency);
    const auto in = sine ((size_t) (settle + window), c.frequency, sr);
    const auto out = render (*unit, widenerType, widenerLayout (c.amount, 0.0f), in, in);

    double left = 0.0, mid = 0.0, side = 0.0;
    for (int n = settle; n < settle + window; ++n)
    {
        const double l = out.left[(size_t) n], r = out.right[(size_t) n];
        left += l * l;
        mid += 0.25 * (l + r) * (l + r);
        side += 0.25 * (l - r) * (l - r);
    }

    EXPECT_NEAR (std::sqrt (mid / left), c.expectedMid, 0.01);
    EXPECT_NEAR (std::sqrt (side / left), c.expectedSide, 0.01);
}

const MidSideCase midSideCases[] {
    { "Delay5HalfCycle", 0.0f, 4410.0, 0.0, 1.0 },        // 5 samples = half a period
    { "Delay5FullCycle", 0.0f, 8820.0, 1.0, 0.0 },        // 5 samples = one period
    { "Delay65QuarterCycle", 0.5f, 44100.0 / 260.0, 0.70711, 0.70711 },
    { "Delay1025HalfCycle", 1.0f, 44100.0 / 2050.0, 0.0, 1.0 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsWidenerMidSide, ::testing::ValuesIn (midSideCases),
                          rowName<MidSideCase>);

// "Width" sweeps the delay in a triangle between the full amount and
// (1 − width) of it, starting from the short end. Impulses every 128 samples
// over one cycle of the sweep show the delay at each moment.
struct SweepCase
{
    const char* name;
    float width;
    double expectedMin, expectedMax;
};

class WidthEffectsWidenerSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P (WidthEffectsWidenerSweep, DelaySweepsBetweenTheAmountAndItsShortEnd)
{
    const auto& c = GetParam();
    const double sr = 44100.0;
    auto unit = makeUnit ((float) sr);
    const auto p = widenerLayout (0.5f, c.width, 0.5f); // 65 samples, 2^5·55/2048 = 0.86 Hz
    select (*unit, widenerType, p);

    const double cycle = sr / (32.0 * 55.0 / 2048.0);
    const int spacing = 128;
    const int length = (int) cycle + 4 * spacing;
    std::vector<float> in ((size_t) length, 0.0f);
    for (int n = 0; n < length; n += spacing)
        in[(size_t) n] = 1.0f;

    const auto out = render (*unit, widenerType, p, in, in);

    std::vector<int> delays;
    for (int t0 = 0; t0 + spacing <= length; t0 += spacing)
    {
        ASSERT_EQ (peakIndex (out.left, t0, t0 + spacing), t0);
        delays.push_back (peakIndex (out.right, t0, t0 + spacing) - t0);
    }

    EXPECT_NEAR (delays.front(), c.expectedMin, 1.5) << "starts at the short end";
    EXPECT_NEAR (*std::min_element (delays.begin(), delays.end()), c.expectedMin, 1.5);
    EXPECT_NEAR (*std::max_element (delays.begin(), delays.end()), c.expectedMax, 1.5);

    // The long end comes half a cycle in.
    const auto longest = std::max_element (delays.begin(), delays.end()) - delays.begin();
    EXPECT_NEAR ((double) longest * spacing, cycle / 2.0, 0.05 * cycle);
}

const SweepCase sweepCases[] {
    { "WidthQuarter", 0.25f, 48.75, 65.0 },
    { "WidthHalf", 0.5f, 32.5, 65.0 },
    { "WidthFull", 1.0f, 0.0, 65.0 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsWidenerSweep, ::testing::ValuesIn (sweepCases), rowName<SweepCase>);

// ---------------------------------------------------------------------------
// AutoPan and Tremelo: the gains over an LFO cycle, fed with 1 on both
// channels, at the top free rate (6.875 Hz, 6415 samples a cycle).

struct DepthCase
{
    const char* name;
    int type;
    Wave wave;
    float amount;
    double minL, maxL, minR, maxR;
};

class WidthEffectsLfoDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P (WidthEffectsLfoDepth, GainsSpanTheDepthOverACycle)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    const auto p = lfoLayout (c.wave, c.amount, 0.0f, 1.0f, false);
    select (*unit, c.type, p);

    const int length = 2 * 6416;
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, c.type, p, in, in);

    EXPECT_NEAR (minOf (out.left, 0, length), c.minL, 2.0e-3);
    EXPECT_NEAR (maxOf (out.left, 0, length), c.maxL, 2.0e-3);
    EXPECT_NEAR (minOf (out.right, 0, length), c.minR, 2.0e-3);
    EXPECT_NEAR (maxOf (out.right, 0, length), c.maxR, 2.0e-3);
}

const DepthCase depthCases[] {
    // The pan position swings 0.5 ± amount/2; a gain is 1 on its own side
    // of the centre and falls to 0 at the far side.
    { "AutoPanSineFull", autoPanType, sineWave, 1.0f, 0.0, 1.0, 0.0, 1.0 },
    { "AutoPanSineHalf", autoPanType, sineWave, 0.5f, 0.5, 1.0, 0.5, 1.0 },
    { "AutoPanTriangleHalf", autoPanType, triangleWave, 0.5f, 0.5, 1.0, 0.5, 1.0 },
    { "AutoPanNone", autoPanType, sineWave, 0.0f, 1.0, 1.0, 1.0, 1.0 },
    // The gain swings between 1 − amount and 1.
    { "TremoloSineFull", tremoloType, sineWave, 1.0f, 0.0, 1.0, 0.0, 1.0 },
    { "TremoloTriangleHalf", tremoloType, triangleWave, 0.5f, 0.5, 1.0, 0.5, 1.0 },
    { "TremoloSawUpFull", tremoloType, sawUpWave, 1.0f, 0.0, 1.0, 0.0, 1.0 },
    { "TremoloSawDownQuarter", tremoloType, sawDownWave, 0.25f, 0.75, 1.0, 0.75, 1.0 },
    { "TremoloNone", tremoloType, sineWave, 0.0f, 1.0, 1.0, 1.0, 1.0 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsLfoDepth, ::testing::ValuesIn (depthCases), rowName<DepthCase>);

// AutoPan with the square wave at full amount is hard left, then hard right:
// never both, never neither.
TEST (WidthEffectsAutoPan, FullSquareAlternatesHardLeftAndHardRight)
{
    auto unit = makeUnit (44100.0f);
    const auto p = lfoLayout (squareWave, 1.0f, 0.0f, 1.0f, false);
    select (*unit, autoPanType, p);

    const int length = 2 * 6416;
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, autoPanType, p, in, in);

    int leftSamples = 0, rightSamples = 0;
    for (int n = 0; n < length; ++n)
    {
        const float l = out.left[(size_t) n], r = out.right[(size_t) n];
        const bool hardLeft = std::abs (l - 1.0f) < 1.0e-5f && std::abs (r) < 1.0e-5f;
        const bool hardRight = std::abs (r - 1.0f) < 1.0e-5f && std::abs (l) < 1.0e-5f;
        ASSERT_TRUE (hardLeft || hardRight) << "sample " << n << ": " << l << ", " << r;
        (hardLeft ? leftSamples : rightSamples)++;
    }
    EXPECT_NEAR (leftSamples, rightSamples, 2 * 6416 * 0.01);
}

// The LFO's period: the square wave's rising edges of the tremolo gain.
// Free rate: 2^(10·v)·0.0067 Hz. Synced "1/1": one cycle is about four times
// PERIOD·120·SR/BPM samples, two bars at 120 BPM.
struct PeriodCase
{
    const char* name;
    float speed;
    bool sync;
    double bpm;
    double expectedPeriod; // samples
    double tolerance;      // relative
};

class WidthEffectsLfoPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P (WidthEffectsLfoPeriod, SquareEdgesComeOncePerCycle)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    const auto p = lfoLayout (squareWave, 1.0f, 0.0f, c.speed, c.sync);
    select (*unit, tremoloType, p, c.bpm);

    const int length = (int) (2.6 * c.expectedPeriod);
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, tremoloType, p, in, in, c.bpm);

    std::vector<long> rising;
    for (long e : edgesOf (out.left))
        if (out.left[(size_t) e] > 0.5f)
            rising.push_back (e);

    ASSERT_GE (rising.size(), 2u);
    EXPECT_NEAR ((double) (rising[1] - rising[0]), c.expectedPeriod, c.tolerance * c.expectedPeriod);
    EXPECT_NEAR ((double) rising[0], c.expectedPeriod / 2.0, c.tolerance * c.expectedPeriod) << "starts low";
}

const PeriodCase periodCases[] {
    { "FreeTop", 1.0f, false, 120.0, 44100.0 / 6.875, 0.001 },
    // The increment is a whole number (81 here for 81.7), so slow rates run
    // up to 1 % slow.
    { "FreeHalf", 0.5f, false, 120.0, 44100.0 / (32.0 * 0.0067138671875), 0.01 },
    { "SyncedBarAt120", 14.5f / 30.99f, true, 120.0, 2.0 * 88200.0, 0.01 },
    { "SyncedHalfBarAt90", 17.5f / 30.99f, true, 90.0, 4.0 * 0.5 * 120.0 * 44100.0 / 90.0, 0.01 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsLfoPeriod, ::testing::ValuesIn (periodCases), rowName<PeriodCase>);

// Smoothing, from the starting state (Tremelo silent, AutoPan hard left) with
// "Amount" 0 (target: gain 1, pan centre). "Smooth" 0 is there at once;
// "Smooth" 1 closes 2^-13 of the distance per sample: 1 − e^-1 of it after
// 8192 samples.
struct SmoothCase
{
    const char* name;
    int type;
    float smooth;
    int sample; // counted from 1
    double expectedL, expectedR;
};

class WidthEffectsLfoSmooth : public ::testing::TestWithParam<SmoothCase> {};

TEST_P (WidthEffectsLfoSmooth, GainMovesByTheSmoothingPerSample)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    const auto p = lfoLayout (sineWave, 0.0f, c.smooth, 0.5f, false);
    select (*unit, c.type, p);

    const auto in = constant ((size_t) c.sample, 1.0f);
    const auto out = render (*unit, c.type, p, in, in);

    EXPECT_NEAR (out.left.back(), c.expectedL, 1.0e-3);
    EXPECT_NEAR (out.right.back(), c.expectedR, 1.0e-3);
}

const double slowAfter100 = 1.0 - std::pow (1.0 - 1.0 / 8192.0, 100.0);
const double slowAfter8192 = 1.0 - std::pow (1.0 - 1.0 / 8192.0, 8192.0);

const SmoothCase smoothCases[] {
    { "TremoloInstant", tremoloType, 0.0f, 1, 1.0, 1.0 },
    { "TremoloSlowAfter100", tremoloType, 1.0f, 100, slowAfter100, slowAfter100 },
    { "TremoloSlowAfter8192", tremoloType, 1.0f, 8192, slowAfter8192, slowAfter8192 },
    { "TremoloSlowSettles", tremoloType, 1.0f, 200000, 1.0, 1.0 },
    { "AutoPanInstant", autoPanType, 0.0f, 1, 1.0, 1.0 },
    // The right gain is 2·position: it rises from 0 as the position does.
    { "AutoPanSlowAfter8192", autoPanType, 1.0f, 8192, 1.0, slowAfter8192 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsLfoSmooth, ::testing::ValuesIn (smoothCases), rowName<SmoothCase>);

// ---------------------------------------------------------------------------
// The rhythmic gate, fed with 1 on both channels.

// Step k starts on the first sample whose position (samples since the start,
// counted from 1, times the step rate) reaches k.
void expectEdgesOnTheGrid (const std::vector<long>& edges, double step, long firstStep = 1)
{
    for (size_t i = 0; i < edges.size(); ++i)
    {
        const double expected = std::ceil ((double) (firstStep + (long) i) * step - 1.0e-9) - 1.0;
        ASSERT_NEAR ((double) edges[i], expected, 1.0) << "edge " << i;
    }
}

struct StepCase
{
    const char* name;
    float sampleRate;
    double bpm;
    int speedIndex;
    double expectedStep; // samples
};

class WidthEffectsGateSteps : public ::testing::TestWithParam<StepCase> {};

// Every other step open: an edge at every step boundary.
TEST_P (WidthEffectsGateSteps, EdgesFallOnTheStepBoundaries)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    const auto p = gateLayout (c.speedIndex, evenSteps, evenSteps);
    select (*unit, gateType, p, c.bpm);

    ASSERT_NEAR (stepLength (c.sampleRate, c.bpm, c.speedIndex), c.expectedStep, 1.0e-3);

    const int length = (int) (34.5 * c.expectedStep);
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, gateType, p, in, in, c.bpm);

    const auto edges = edgesOf (out.left);
    ASSERT_EQ (edges.size(), 34u);
    expectEdgesOnTheGrid (edges, c.expectedStep);
    EXPECT_EQ (edgesOf (out.right), edges);

    // Open is 1 and closed is 0, in the middle of the first two steps.
    EXPECT_NEAR (out.left[(size_t) (0.5 * c.expectedStep)], 1.0, 1.0e-4);
    EXPECT_NEAR (out.left[(size_t) (1.5 * c.expectedStep)], 0.0, 1.0e-4);
}

const StepCase stepCases[] {
    { "Sixteenths120At44k", 44100.0f, 120.0, speedHalf, 5512.5 },
    { "Eighths100At48k", 48000.0f, 100.0, speedQuarter, 14400.0 },
    { "Triplets90At44k", 44100.0f, 90.0, speedThird, 11025.0 },
    { "ThirtySeconds140At96k", 96000.0f, 140.0, speedOne, 96000.0 * 60.0 / 140.0 / 8.0 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsGateSteps, ::testing::ValuesIn (stepCases), rowName<StepCase>);

// Swing lengthens the first step of each pair to swing·(the pair), swing
// being 0.5 + 0.5·"Swing". At "Swing" 1 the first step takes the whole pair
// and the second never sounds; nothing divides by zero.
struct SwingCase
{
    const char* name;
    float swing;
    double expectedFirst; // samples of the first step of each pair
};

class WidthEffectsGateSwing : public ::testing::TestWithParam<SwingCase> {};

TEST_P (WidthEffectsGateSwing, FirstStepOfEachPairTakesTheSwing)
{
    const auto& c = GetParam();
    const double step = 5512.5;
    auto unit = makeUnit (44100.0f);
    const auto p = gateLayout (speedHalf, evenSteps, oddSteps, c.swing);
    select (*unit, gateType, p);

    const int pairs = 10;
    const int length = (int) ((2 * pairs - 0.5) * step);
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, gateType, p, in, in);

    for (float s : out.left)
        ASSERT_TRUE (std::isfinite (s));

    if (c.expectedFirst >= 2.0 * step)
    {
        // Only the first step of each pair: the even pattern always open, the
        // odd one always shut.
        EXPECT_GT (minOf (out.left, 4, length), 0.999);
        EXPECT_LT (maxOf (out.right, 4, length), 1.0e-3);
        return;
    }

    const auto edges = edgesOf (out.left);
    ASSERT_GE ((int) edges.size(), 2 * (pairs - 1));
    for (int j = 0; j + 1 < pairs; ++j)
    {
        SCOPED_TRACE ("pair " + std::to_string (j));
        const double pairStart = 2.0 * j * step;
        EXPECT_NEAR ((double) edges[(size_t) (2 * j)], pairStart + c.expectedFirst, 1.5) << "closes";
        EXPECT_NEAR ((double) edges[(size_t) (2 * j + 1)], pairStart + 2.0 * step, 1.5) << "opens";
    }
    EXPECT_EQ (edgesOf (out.right), edges) << "the odd pattern is the complement";
}

const SwingCase swingCases[] {
    { "Even", 0.0f, 5512.5 },
    { "Half", 0.5f, 0.75 * 11025.0 },
    { "Nearly1", 0.98f, 0.99 * 11025.0 },
    { "Full", 1.0f, 11025.0 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsGateSwing, ::testing::ValuesIn (swingCases), rowName<SwingCase>);

// A pattern value opens the steps of its mask: 1.0 all of them, 0 none,
// (2^k + 0.5)/65536 step k alone. Read in the middle of each step.
struct PatternCase
{
    const char* name;
    float value;
    int expectedMask;
};

class WidthEffectsGatePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P (WidthEffectsGatePattern, OpensTheStepsOfTheMask)
{
    const auto& c = GetParam();
    const double step = 5512.5;
    auto unit = makeUnit (44100.0f);
    auto p = gateLayout (speedHalf, 0, 0);
    p[5] = p[6] = c.value;
    select (*unit, gateType, p);

    const int length = (int) (16.0 * step);
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, gateType, p, in, in);

    for (int k = 0; k < 16; ++k)
    {
        SCOPED_TRACE ("step " + std::to_string (k));
        const double expected = ((c.expectedMask >> k) & 1) != 0 ? 1.0 : 0.0;
        EXPECT_NEAR (out.left[(size_t) ((k + 0.5) * step)], expected, 1.0e-4);
        EXPECT_NEAR (out.right[(size_t) ((k + 0.5) * step)], expected, 1.0e-4);
    }
}

const PatternCase patternCases[] {
    { "AllOpen", 1.0f, 0xffff },
    { "AllShut", 0.0f, 0 },
    { "Step0", (1.0f + 0.5f) / 65536.0f, 1 },
    { "Step5", (32.0f + 0.5f) / 65536.0f, 1 << 5 },
    { "Step15", (32768.0f + 0.5f) / 65536.0f, 1 << 15 },
    { "Mixed", (0x9af1 + 0.5f) / 65536.0f, 0x9af1 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsGatePattern, ::testing::ValuesIn (patternCases), rowName<PatternCase>);

// Modes: both channels gated, the left only or the right only; the other
// channel passes as it came. Shut patterns, input 0.5.
struct ModeCase
{
    const char* name;
    float mode;
    double expectedL, expectedR;
};

class WidthEffectsGateMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P (WidthEffectsGateMode, GatesTheChosenChannels)
{
    const auto& c = GetParam();
    auto unit = makeUnit (44100.0f);
    const auto p = gateLayout (speedHalf, 0, 0, 0.0f, syncOff, c.mode);
    select (*unit, gateType, p);

    const int length = 20000;
    const auto in = constant ((size_t) length, 0.5f);
    const auto out = render (*unit, gateType, p, in, in);

    EXPECT_NEAR (minOf (out.left, 0, length), c.expectedL, 1.0e-6);
    EXPECT_NEAR (maxOf (out.left, 0, length), c.expectedL, 1.0e-6);
    EXPECT_NEAR (minOf (out.right, 0, length), c.expectedR, 1.0e-6);
    EXPECT_NEAR (maxOf (out.right, 0, length), c.expectedR, 1.0e-6);
}

const ModeCase modeCases[] {
    { "LeftAndRight", 0.0f, 0.0, 0.0 },
    { "LeftOnly", 0.5f, 0.0, 0.5 },
    { "RightOnly", 1.0f, 0.5, 0.0 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsGateMode, ::testing::ValuesIn (modeCases), rowName<ModeCase>);

// "Speed" at its lowest (multiplier 0) holds the gate on step 0.
TEST (WidthEffectsGate, LowestSpeedHoldsTheFirstStep)
{
    auto unit = makeUnit (44100.0f);
    const auto p = gateLayout (0, 1, 2); // left: step 0 only, right: step 1 only
    select (*unit, gateType, p);

    const int length = 100000;
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, gateType, p, in, in);

    EXPECT_GT (minOf (out.left, 4, length), 0.999);
    EXPECT_LT (maxOf (out.right, 0, length), 1.0e-6);
}

// ---------------------------------------------------------------------------
// Following the host. The owner writes the play head's transport before
// every block; within a block the gate carries the song position on by the
// tempo.

// Sync "On" and "Auto" with the host playing from beat 10 at 120 BPM, 1/16
// steps: beat 10 is step 40, i.e. step 8 of the pattern, open alone. It
// closes a sixteenth later (5512.5 samples), opens again when the song comes
// round to step 8 four beats later (88200 samples) and closes 5512.5 after.
struct HostCase
{
    const char* name;
    Sync sync;
    int blockSize;
};

class WidthEffectsGateHost : public ::testing::TestWithParam<HostCase> {};

TEST_P (WidthEffectsGateHost, FollowsTheHostSongPosition)
{
    const auto& c = GetParam();
    const double sr = 44100.0, bpm = 120.0, startBeats = 10.0;
    auto unit = makeUnit ((float) sr);
    const auto p = gateLayout (speedHalf, 1 << 8, 1 << 8, 0.0f, c.sync);

    auto transport = [&] (long sample)
    {
        unit->hostPlaying = true;
        unit->hostBeats = startBeats + (double) sample * bpm / 60.0 / sr;
    };
    transport (0);
    select (*unit, gateType, p, bpm);

    const int length = 100000;
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, gateType, p, in, in, bpm, transport, c.blockSize);

    EXPECT_GT (out.left[0], 0.99f) << "open from the first sample";
    const auto edges = edgesOf (out.left);
    ASSERT_EQ (edges.size(), 3u);
    EXPECT_NEAR ((double) edges[0], 5512.5, 1.0);
    EXPECT_NEAR ((double) edges[1], 88200.0, 1.0);
    EXPECT_NEAR ((double) edges[2], 88200.0 + 5512.5, 1.0);
}

const HostCase hostCases[] {
    { "OnBlocks512", syncOn, 512 },
    { "OnBlocks333", syncOn, 333 },
    { "AutoBlocks512", syncAuto, 512 },
    { "AutoBlocks64", syncAuto, 64 },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsGateHost, ::testing::ValuesIn (hostCases), rowName<HostCase>);

// A jump of the song position (a loop, a seek) moves the gate at the next
// block: from beat 0 (step 0, shut) to beat 2 (step 8, open alone).
TEST (WidthEffectsGate, FollowsAJumpOfTheSongPosition)
{
    const double sr = 44100.0, bpm = 120.0;
    const int blockSize = 256, jumpAt = 40 * blockSize;
    auto unit = makeUnit ((float) sr);
    const auto p = gateLayout (speedHalf, 1 << 8, 1 << 8, 0.0f, syncOn);

    auto transport = [&] (long sample)
    {
        unit->hostPlaying = true;
        const double beatsPerSample = bpm / 60.0 / sr;
        unit->hostBeats = sample < jumpAt ? 0.5 + (double) sample * beatsPerSample
                                          : 2.0 + (double) (sample - jumpAt) * beatsPerSample;
    };
    transport (0);
    select (*unit, gateType, p, bpm);

    const int length = jumpAt + 4096;
    const auto in = constant ((size_t) length, 1.0f);
    const auto out = render (*unit, gateType, p, in, in, bpm, transport, blockSize);

    EXPECT_LT (maxOf (out.left, 0, jumpAt), 1.0e-6);
    EXPECT_GT (out.left[(size_t) jumpAt], 0.99f);
    EXPECT_GT (minOf (out.left, jumpAt, length), 0.99);
}

// A stopped host: "On" stays on the step of the song position (step 0 at
// beat 0), "Auto" runs free on the tempo like "Off".
TEST (WidthEffectsGate, StoppedHostHoldsOnAndFreesAuto)
{
    const double step = 5512.5;
    const int length = (int) (20.5 * step);
    const auto in = constant ((size_t) length, 1.0f);

    {
        SCOPED_TRACE ("On");
        auto unit = makeUnit (44100.0f);
        const auto p = gateLayout (speedHalf, 1, 2, 0.0f, syncOn);
        select (*unit, gateType, p);
        const auto out = render (*unit, gateType, p, in, in);
        EXPECT_GT (minOf (out.left, 4, length), 0.999);
        EXPECT_LT (maxOf (out.right, 0, length), 1.0e-6);
    }
    {
        SCOPED_TRACE ("Auto");
        auto unit = makeUnit (44100.0f);
        const auto p = gateLayout (speedHalf, evenSteps, evenSteps, 0.0f, syncAuto);
        select (*unit, gateType, p);
        const auto out = render (*unit, gateType, p, in, in);
        const auto edges = edgesOf (out.left);
        ASSERT_EQ (edges.size(), 20u);
        expectEdgesOnTheGrid (edges, step);
    }
}

// Running free for five minutes at a tempo whose step is no whole number of
// samples, the gate's edges are still on the tempo's grid: the step position
// does not slide.
TEST (WidthEffectsGate, FreeRunningStaysOnTheGridForMinutes)
{
    const double sr = 44100.0, bpm = 137.0;
    const double step = stepLength (sr, bpm, speedHalf); // 4828.47 samples
    auto unit = makeUnit ((float) sr);
    const auto p = gateLayout (speedHalf, evenSteps, evenSteps);
    select (*unit, gateType, p, bpm);

    const long length = (long) (300.0 * sr);
    const int blockSize = 512;
    std::vector<long> edges;
    float previous = 1.0f; // step 0 is open from the first sample
    for (long start = 0; start < length; start += blockSize)
    {
        unit->setParameters (gateType, p.data(), unityVolume, wetOnly, centrePan, bpm);
        for (long n = start; n < std::min (length, start + blockSize); ++n)
        {
            float l, r;
            unit->doFx (1.0f, 1.0f, l, r);
            if ((previous < 0.5f) != (l < 0.5f))
                edges.push_back (n);
            previous = l;
        }
    }

    ASSERT_NEAR ((double) edges.size(), (double) length / step, 1.0);
    expectEdgesOnTheGrid (edges, step);
}

// ---------------------------------------------------------------------------
// The gate's exact output, pinned by hash: free and host-following, every
// mode, fast and slow smoothing (a gain that settles within a step and one
// that never does), blocks cut into pieces of 1, 127 and 384 samples. Reworks
// of the gate's loop for speed must leave every sample as it was.

struct GateGoldenCase
{
    const char* name;
    Params params;
    bool hostPlaying;
    std::uint64_t hash;
};

void PrintTo (const GateGoldenCase& c, std::ostream* os) { *os << c.name; }

class WidthEffectsGateGolden : public ::testing::TestWithParam<GateGoldenCase> {};

TEST_P (WidthEffectsGateGolden, OutputIsBitForBitAsBefore)
{
    const auto& c = GetParam();
    const double sr = 44100.0, bpm = 132.0;
    constexpr long length = 3 * 44100, blockSize = 512;
    const long pieces[] { 1, 127, 384 };

    auto unit = makeUnit ((float) sr);
    auto left = noise ((size_t) length, 0.8f, 71u);
    auto right = noise ((size_t) length, 0.8f, 73u);
    for (long start = 0; start < length; start += blockSize)
    {
        unit->hostPlaying = c.hostPlaying;
        unit->hostBeats = 3.3 + (double) start * bpm / 60.0 / sr;
        unit->setParameters (gateType, c.params.data(), unityVolume, 0.7f, 0.4f, bpm);
        const long end = std::min (length, start + blockSize);
        for (long n = start, k = 0; n < end; ++k)
        {
            const long size = std::min (pieces[k % 3], end - n);
            unit->processBlock (left.data() + n, right.data() + n, (int) size);
            n += size;
        }
    }

    const auto hash = stereoBitHash (left, right);
    EXPECT_EQ (hash, c.hash) << "0x" << std::hex << hash;
}

const GateGoldenCase gateGoldenCases[] {
    { "FreeBothMidSmooth", gateLayout (speedHalf, 0x9a5c, 0x35e1, 0.0f, syncOff, 0.0f, 0.5f), false, 0xc21ca4dfbdbf5a0cull },
    { "FreeLeftSwungFast", gateLayout (speedOne, 0x00ff, 0x0f0f, 0.3f, syncOff, 0.5f, 0.1f), false, 0x1abb6e059c0d25f4ull },
    { "FreeRightSlowSmooth", gateLayout (speedQuarter, 0xaaaa, 0x5555, 0.6f, syncOff, 1.0f, 0.9f), false, 0xef9089a05753aa79ull },
    { "OnPlayingSmoothZero", gateLayout (speedThird, 0x1234, 0xfedc, 0.2f, syncOn, 0.0f, 0.0f), true, 0x199e4b03e61a9389ull },
    { "AutoPlaying", gateLayout (speedHalf, 0x0f0f, 0xf0f0, 0.5f, syncAuto, 0.0f, 0.6f), true, 0x108658d7ab2770cull },
    { "FreeWhilePlaying", gateLayout (speedThird, 0x3c3c, 0xc3c3, 0.1f, syncOff, 0.0f, 0.4f), true, 0x44d6533a60da9adfull },
    { "AutoStopped", gateLayout (speedHalf, 0x0f0f, 0xf0f0, 0.5f, syncAuto, 0.0f, 0.6f), false, 0x98ef85301d66d703ull },
};

INSTANTIATE_TEST_SUITE_P (WidthEffects, WidthEffectsGateGolden, ::testing::ValuesIn (gateGoldenCases),
                          rowName<GateGoldenCase>);

} // namespace widthEffectsTest
