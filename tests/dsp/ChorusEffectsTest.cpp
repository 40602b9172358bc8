#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/EffectUnitDriver.h"
#include "support/TestSignals.h"
#include "support/SignalMeasures.h"
#include "support/RowNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The chorus types of the effect unit, heard through the unit itself (return at
// unity, wet only, centre pan): the fixed delays of both channels with the
// sweep stopped, the range and speed of the swept delay, the pitch bend of the
// tape chorus, where the echoes of "Chorus / Delay" land in samples and how
// they die away, and the ensemble's six voices with their delays, channel
// spread and feedback.

namespace chorusEffectsTest
{

using namespace testing_support;

// Below this an output sample counts as silence (the unit adds 1e-15 offsets).
constexpr double silence = 1.0e-6;

// The band filter smears a tap over a few samples (its low-pass is not fully
// open at 48 kHz and above); these many samples after it hold all of it.
constexpr int tapSpread = 10;

// The signed area of a tap starting near `at`: the band filter and the
// interpolation move its energy about but keep the sum, so this is its gain.
double tapArea (const std::vector<float>& x, double at, int spread = tapSpread)
{
    double sum = 0.0;
    const int from = std::max (0, (int) std::floor (at) - 2);
    const int to = std::min ((int) x.size(), (int) std::ceil (at) + spread);
    for (int i = from; i < to; ++i)
        sum += x[(size_t) i];
    return sum;
}

// The same, above the slowly moving tail of the taps before it (the band
// filter's high-pass at 20 Hz leaves one after every tap).
double tapAreaAboveTail (const std::vector<float>& x, double at)
{
    const int from = std::max (1, (int) std::floor (at) - 2);
    const int to = std::min ((int) x.size(), (int) std::ceil (at) + tapSpread);
    return tapArea (x, at) - (to - from) * (double) x[(size_t) (from - 1)];
}

// Parameter layouts. LP 1 and HP 0 open the band filter as far as it goes.
//   types 7, 8: Length, Width, Speed, Sync, Spread, Widen, LP, HP
//   type 9:     Length, Width, Speed, Sync, Spread, Delay Len, Delay Feed, Delay Vol
//   type 10:    Length, Width, Speed, Sync, Feedback, Ensemble, Spread, LP, HP
Params chorusLayout (float length, float width, float speed, float sync, float spread, float widen)
{
    return { length, width, speed, sync, spread, widen, 1.0f, 0.0f, 0.0f, 0.0f };
}

Params chorusDelayLayout (float length, float width, float speed, float sync, float spread, float delayLength,
                          float feedback, float volume)
{
    return { length, width, speed, sync, spread, delayLength, feedback, volume, 0.0f, 0.0f };
}

Params ensembleLayout (float length, float width, float feedback, float ensemble, float spread)
{
    return { length, width, 0.5f, 0.0f, feedback, ensemble, spread, 1.0f, 0.0f, 0.0f };
}

// The value that selects entry `index` of the bar-fraction table of the echo.
float delayLengthValue (int index)
{
    return std::min (1.0f, ((float) index + 0.5f) / 14.99f);
}

// The value that selects entry `index` of the LFO period table.
float periodValue (int index)
{
    return std::min (1.0f, ((float) index + 0.5f) / 30.99f);
}

// ---------------------------------------------------------------------------
// Chorus and tape chorus with the sweep stopped.

struct FixedDelayCase
{
    const char* name;
    int type;
    float sampleRate;
    float length, widen;
    int delayL, delayR; // 1 + 0.05·SR·Length; the right adds 4·2^(8·Widen) + 1
};

class ChorusEffectsFixedDelay : public ::testing::TestWithParam<FixedDelayCase> {};

// With "Width" 0 the LFO moves nothing: an impulse comes back once on each
// channel, on the left after the longest delay and on the right after that plus
// the widening, and nothing is heard before.
TEST_P (ChorusEffectsFixedDelay, ImpulseReturnsAfterLengthAndWiden)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    select (*unit, c.type, chorusLayout (c.length, 0.0f, 1.0f, 0.0f, 1.0f, c.widen));

    // The widest low-pass has a coefficient of only 0.107 at 384 kHz, so the
    // tap spreads over more samples the higher the rate; the 20 Hz high-pass
    // takes about 20/SR of it away per sample after that.
    const int spread = 10 + (int) (c.sampleRate / 4800.0f);
    const int length = c.delayR + 2 * spread;
    const auto in = impulse ((size_t) length);
    const auto out = run (*unit, in, in);

    EXPECT_EQ (peakIndex (out.left), c.delayL);
    EXPECT_EQ (peakIndex (out.right), c.delayR);
    EXPECT_NEAR (tapArea (out.left, c.delayL, spread), 1.0, 0.015);
    EXPECT_NEAR (tapArea (out.right, c.delayR, spread), 1.0, 0.015);
    EXPECT_LT (peakOf (out.left.data(), 0, c.delayL), silence);
    EXPECT_LT (peakOf (out.right.data(), 0, c.delayR), silence);
}

const FixedDelayCase fixedDelayCases[] {
    { "Chorus_48k_HalfLength_LeastWiden", 7, 48000.0f, 0.5f, 0.0f, 1201, 1206 },
    { "Chorus_48k_HalfLength_MiddleWiden", 7, 48000.0f, 0.5f, 0.5f, 1201, 1266 },
    { "Chorus_44k_Shortest_FullWiden", 7, 44100.0f, 0.0f, 1.0f, 1, 1026 },
    { "Chorus_192k_Longest_MiddleWiden", 7, 192000.0f, 1.0f, 0.5f, 9601, 9666 },
    // 1 + 0.05·384000 = 19201 would pass the 16384-sample line: the length
    // gives way so that the right channel, widening included, ends at 16383.
    { "Chorus_384k_Longest_HeldInsideTheLine", 7, 384000.0f, 1.0f, 0.0f, 16378, 16383 },
    { "Chorus_384k_Longest_FullWiden_HeldInsideTheLine", 7, 384000.0f, 1.0f, 1.0f, 15358, 16383 },
    { "Tape_48k_HalfLength_LeastWiden", 8, 48000.0f, 0.5f, 0.0f, 1201, 1206 },
    { "Tape_96k_Longest_FullWiden", 8, 96000.0f, 1.0f, 1.0f, 4801, 5826 },
    // The tape has room for the whole length at any rate.
    { "Tape_384k_Longest_LeastWiden", 8, 384000.0f, 1.0f, 0.0f, 19201, 19206 },
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsFixedDelay, ::testing::ValuesIn (fixedDelayCases),
                          rowName<FixedDelayCase>);

// ---------------------------------------------------------------------------
// The swept delay, read off a ramp: "Chorus / Delay" writes its line without a
// filter, and the cubic read returns a straight line exactly, so the output of
// a ramp of slope s at sample n is s·(n − delay). (Its echo is turned down.)

constexpr double rampSlope = 1.0e-3;

std::vector<float> ramp (int length)
{
    std::vector<float> x ((size_t) length);
    for (int n = 0; n < length; ++n)
        x[(size_t) n] = (float) (rampSlope * n);
    return x;
}

std::vector<double> delaysOf (const std::vector<float>& out, int from)
{
    std::vector<double> d;
    for (int n = from; n < (int) out.size(); ++n)
        d.push_back ((double) n - (double) out[(size_t) n] / rampSlope);
    return d;
}

struct SweepRangeCase
{
    const char* name;
    float sampleRate;
    float length, width;
    double shortest, longest; // (1 − 0.99·Width)·L and L, L = min(16383, 1 + 0.05·SR·Length)
    int cycle;                // samples per LFO cycle at "Speed" 1 (6.875 Hz)
};

class ChorusEffectsSweepRange : public ::testing::TestWithParam<SweepRangeCase> {};

// Over two LFO cycles the delay of each channel runs between the longest delay
// less the swept part and the longest delay, both reached.
TEST_P (ChorusEffectsSweepRange, DelaySweepsBetweenItsEnds)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    select (*unit, 9, chorusDelayLayout (c.length, c.width, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f));

    const int settle = (int) c.longest + 4;
    const int length = settle + 2 * c.cycle + 100;
    const auto in = ramp (length);
    const auto out = run (*unit, in, in);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        const auto d = delaysOf (*x, settle);
        const auto [lo, hi] = std::minmax_element (d.begin(), d.end());
        EXPECT_NEAR (*lo, c.shortest, 0.05);
        EXPECT_NEAR (*hi, c.longest, 0.05);
    }
}

const SweepRangeCase sweepRangeCases[] {
    { "FullWidth_44k", 44100.0f, 0.5f, 1.0f, 0.01 * 1103.5, 1103.5, 6416 },
    { "HalfWidth_44k", 44100.0f, 0.5f, 0.5f, 0.505 * 1103.5, 1103.5, 6416 },
    { "FullWidth_Longest_48k", 48000.0f, 1.0f, 1.0f, 0.01 * 2401.0, 2401.0, 6982 },
    // 1 + 0.05·384000 = 19201 is held at the end of the line.
    { "HalfWidth_Longest_384k", 384000.0f, 1.0f, 0.5f, 0.505 * 16383.0, 16383.0, 55925 },
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsSweepRange, ::testing::ValuesIn (sweepRangeCases),
                          rowName<SweepRangeCase>);

struct SweepRateCase
{
    const char* name;
    float speed, sync, spread;
    double bpm;
    double leftHz, rightHz; // the LFO increments per sample, times 44100 / 2^24
};

class ChorusEffectsSweepRate : public ::testing::TestWithParam<SweepRateCase> {};

// How often each channel's delay swings back and forth: the free rate, the
// tempo rate (four sweeps per bar at "1/8", half that at half the tempo), and
// the right channel faster by 1 + 3·"Spread".
TEST_P (ChorusEffectsSweepRate, EachChannelSweepsAtItsRate)
{
    const auto& c = GetParam();
    const float rate = 44100.0f;
    auto unit = makeUnit (rate);
    select (*unit, 9, chorusDelayLayout (0.5f, 1.0f, c.speed, c.sync, c.spread, 0.0f, 0.0f, 0.0f), c.bpm);

    const int settle = 1200;
    const int length = settle + (int) (3.5 * rate / std::min (c.leftHz, c.rightHz));
    const auto in = ramp (length);
    const auto out = run (*unit, in, in);

    const std::pair<const std::vector<float>*, double> channels[] { { &out.left, c.leftHz }, { &out.right, c.rightHz } };
    for (const auto& [x, hz] : channels)
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        auto d = delaysOf (*x, settle);
        const auto [lo, hi] = std::minmax_element (d.begin(), d.end());
        const double middle = 0.5 * (*lo + *hi);
        for (auto& v : d)
            v -= middle;
        EXPECT_NEAR (frequencyOf (d.data(), 0, (int) d.size(), (double) rate), hz, 0.005 * hz);
    }
}

const SweepRateCase sweepRateCases[] {
    { "Free_Fastest_NoSpread", 1.0f, 0.0f, 0.0f, 120.0, 6.8737, 6.8737 },        // 2615, 2615
    { "Free_Fastest_FullSpread", 1.0f, 0.0f, 1.0f, 120.0, 6.8737, 27.4948 },     // 2615, 10460
    { "Free_Slower_HalfSpread", 0.8f, 0.0f, 0.5f, 120.0, 1.7165, 4.2898 },       // 653, 1632
    { "Synced_Eighth_120Bpm", periodValue (23), 1.0f, 0.0f, 120.0, 1.9977, 1.9977 }, // 760
    { "Synced_Eighth_60Bpm_FullSpread", periodValue (23), 1.0f, 1.0f, 60.0, 0.9989, 3.9954 }, // 380, 1520
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsSweepRate, ::testing::ValuesIn (sweepRateCases),
                          rowName<SweepRateCase>);

// ---------------------------------------------------------------------------
// Tape chorus: the sweep sets the tape speed.

struct TapePitchCase
{
    const char* name;
    float width;
    double bend; // largest pitch change: 0.99·Width·L·π·f / SR, L = 2206, f = 81·44100/2^24 Hz
};

class ChorusEffectsTapePitch : public ::testing::TestWithParam<TapePitchCase> {};

// A 1 kHz tone through the tape chorus, measured over 2048-sample windows for
// a whole LFO cycle (4.7 s): the pitch swings up and down by the rate of change
// of the delay, and no further.
TEST_P (ChorusEffectsTapePitch, ToneBendsUpAndDownByTheSweep)
{
    const auto& c = GetParam();
    const float rate = 44100.0f;
    auto unit = makeUnit (rate);
    select (*unit, 8, chorusLayout (1.0f, c.width, 0.5f, 0.0f, 0.0f, 0.0f));

    const int settle = 2206 + 2048;
    const int window = 2048;
    const int length = settle + 215000;
    const auto tone = sine ((size_t) length, 1000.0, rate);
    const auto out = run (*unit, tone, tone);

    EXPECT_TRUE (allFinite (out.left));
    EXPECT_LE (peakOf (out.left.data(), settle, length), 1.01);

    double lowest = 1.0e9, highest = 0.0;
    for (int from = settle; from + window <= length; from += window)
    {
        const double f = frequencyOf (out.left.data(), from, from + window, (double) rate);
        lowest = std::min (lowest, f);
        highest = std::max (highest, f);
    }
    EXPECT_NEAR (highest, 1000.0 * (1.0 + c.bend), 1.5);
    EXPECT_NEAR (lowest, 1000.0 * (1.0 - c.bend), 1.5);
}

const TapePitchCase tapePitchCases[] {
    { "NoWidth", 0.0f, 0.0 },
    { "FifthWidth", 0.2f, 0.00662 },
    { "HalfWidth", 0.5f, 0.01662 },
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsTapePitch, ::testing::ValuesIn (tapePitchCases),
                          rowName<TapePitchCase>);

// At the extremes the tape races (the delay swings between 1 % and all of
// its length several times a second) or runs below one sample: the output
// still only ever replays what was recorded, so a full-scale tone stays at
// full scale at most.
TEST (ChorusEffectsTapeExtremes, OutputStaysWithinTheRecording)
{
    struct Row
    {
        const char* name;
        float length, width, speed;
    };
    const Row rows[] {
        { "LongestFullWidthFastest", 1.0f, 1.0f, 1.0f },
        { "ShortestFullWidthFastest", 0.0f, 1.0f, 1.0f },
        { "ShortLengthFullWidthSlow", 0.02f, 1.0f, 0.3f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto unit = makeUnit (44100.0f);
        select (*unit, 8, chorusLayout (row.length, row.width, row.speed, 0.0f, 1.0f, 1.0f));

        const int length = 3 * 44100;
        const auto tone = sine ((size_t) length, 440.0, 44100.0);
        const auto out = run (*unit, tone, tone);

        for (const auto* x : { &out.left, &out.right })
        {
            EXPECT_TRUE (allFinite (*x));
            EXPECT_LE (peakOf (x->data(), 0, length), 1.05);
        }
    }
}

// ---------------------------------------------------------------------------
// Chorus / Delay: the echo behind the chorus.

struct EchoCase
{
    const char* name;
    float sampleRate;
    double bpm;
    int lengthIndex; // 0..14: 1/48 .. 3/4 bar
    int echo;        // samplesPerBar · fraction + 1, held at 262142
};

class ChorusEffectsEchoPosition : public ::testing::TestWithParam<EchoCase> {};

// With the shortest sweep stopped ("Length" 0, "Width" 0) the chorus passes an
// impulse one sample late; the echoes follow it at the tempo's bar fraction,
// each at half the one before ("Delay Feed" 0.5), with silence in between.
TEST_P (ChorusEffectsEchoPosition, EchoesLandOnTheBarFraction)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    select (*unit, 9, chorusDelayLayout (0.0f, 0.0f, 0.5f, 0.0f, 0.0f, delayLengthValue (c.lengthIndex), 0.5f, 1.0f),
            c.bpm);

    const int length = 1 + 2 * c.echo + 3 * tapSpread;
    const auto in = impulse ((size_t) length);
    const auto out = run (*unit, in, in);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        EXPECT_NEAR ((*x)[1], 1.0, 1.0e-6);
        EXPECT_NEAR (tapArea (*x, 1 + c.echo), 1.0, 1.0e-3);
        EXPECT_NEAR (tapArea (*x, 1 + 2 * c.echo), 0.5, 1.0e-3);
        EXPECT_NEAR (std::abs ((*x)[(size_t) (1 + c.echo)]), 1.0, 0.01);
        EXPECT_LT (peakOf (x->data(), 2, c.echo - 1), silence);
        EXPECT_LT (peakOf (x->data(), c.echo + 3, 2 * c.echo - 1), silence);
    }
}

const EchoCase echoCases[] {
    { "Quarter_44k_120Bpm", 44100.0f, 120.0, 10, 22051 },
    { "FortyEighth_48k_120Bpm", 48000.0f, 120.0, 0, 2001 },
    { "ThreeSixteenths_44k_100Bpm", 44100.0f, 100.0, 8, 19846 },
    { "Eighth_96k_90Bpm", 96000.0f, 90.0, 7, 32001 },
    { "Half_48k_60Bpm", 48000.0f, 60.0, 13, 96001 },
    // 3/4 bar would be 576000 samples: held inside the 262144-sample line.
    { "ThreeQuarters_384k_HeldInsideTheLine", 384000.0f, 120.0, 14, 262142 },
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsEchoPosition, ::testing::ValuesIn (echoCases), rowName<EchoCase>);

struct EchoFeedbackCase
{
    const char* name;
    float feedback, volume;
    double ratio; // each echo over the one before
};

class ChorusEffectsEchoFeedback : public ::testing::TestWithParam<EchoFeedbackCase> {};

// At 48 kHz and 120 BPM the shortest echo is 2001 samples. "Delay Vol" scales
// every echo, "Delay Feed" each repeat over the one before; at full feedback
// the repeats still lose 0.1 % each, so a ring always dies away.
TEST_P (ChorusEffectsEchoFeedback, RepeatsScaleByTheFeedback)
{
    const auto& c = GetParam();
    constexpr int echo = 2001;
    constexpr int repeats = 40;
    auto unit = makeUnit (48000.0f);
    select (*unit, 9, chorusDelayLayout (0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, c.feedback, c.volume));

    const int length = 1 + repeats * echo + tapSpread;
    const auto in = impulse ((size_t) length);
    const auto out = run (*unit, in, in);

    double expected = c.volume;
    for (int k = 1; k <= repeats; ++k, expected *= c.ratio)
    {
        const double area = tapArea (out.left, 1 + k * echo);
        ASSERT_NEAR (area, expected, 1.0e-4) << "echo " << k;
        if (c.volume > 0.0f && c.ratio > 0.0 && k > 1)
        {
            EXPECT_LT (std::abs (area), std::abs (tapArea (out.left, 1 + (k - 1) * echo))) << "echo " << k;
        }
    }
}

const EchoFeedbackCase echoFeedbackCases[] {
    { "NoFeedback_SingleEcho", 0.0f, 1.0f, 0.0 },
    { "HalfFeedback", 0.5f, 1.0f, 0.5 },
    { "HalfFeedback_QuarterVolume", 0.5f, 0.25f, 0.5 },
    { "FullFeedback_StillDecays", 1.0f, 1.0f, 0.999 },
    { "EchoesOff", 1.0f, 0.0f, 0.999 },
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsEchoFeedback, ::testing::ValuesIn (echoFeedbackCases),
                          rowName<EchoFeedbackCase>);

// A tempo change by more than a factor of two moves the echo at once: an
// impulse sent right after the change comes back at the new bar fraction,
// not somewhere on the way there.
TEST (ChorusEffectsEchoTempo, LargeTempoChangeJumps)
{
    auto unit = makeUnit (44100.0f);
    const auto p = chorusDelayLayout (0.0f, 0.0f, 0.5f, 0.0f, 0.0f, delayLengthValue (10), 0.0f, 1.0f);
    select (*unit, 9, p, 120.0);
    const int before = 4096;
    run (*unit, std::vector<float> (before, 0.0f), std::vector<float> (before, 0.0f));

    unit->setParameters (fxChorusDelay, p.data(), unityVolume, wetOnly, centrePan, 50.0);
    constexpr int echo = 52921; // 44100·240/50 · 1/4 + 1
    const int length = 1 + echo + tapSpread;
    const auto in = impulse ((size_t) length);
    const auto out = run (*unit, in, in);

    EXPECT_NEAR (tapArea (out.left, 1 + echo), 1.0, 1.0e-3);
    EXPECT_LT (peakOf (out.left.data(), 2, echo - 1), silence);
}

// ---------------------------------------------------------------------------
// Ensemble.

// Voice v's delay with the sweep stopped: 2^(−2·(1 − Ensemble)·v / 5) · L0.
double voiceDelay (double shortest, float ensemble, int v)
{
    return std::exp2 (-2.0 * (1.0 - ensemble) * v / 5.0) * shortest;
}

struct EnsembleVoiceCase
{
    const char* name;
    float ensemble, spread;
    std::array<double, 6> gainL, gainR; // 0.5 · the voice's channel gain
};

class ChorusEffectsEnsembleVoices : public ::testing::TestWithParam<EnsembleVoiceCase> {};

// At 48 kHz with "Length" 0.5 (1201 samples) and the sweep stopped, an impulse
// comes back once per voice, each further voice earlier; "Spread" moves voices
// 0 and 3 to the right and 2 and 5 to the left, 1 and 4 stay on both.
TEST_P (ChorusEffectsEnsembleVoices, EachVoiceAtItsDelayAndSide)
{
    const auto& c = GetParam();
    constexpr double shortest = 1201.0;
    auto unit = makeUnit (48000.0f);
    select (*unit, 10, ensembleLayout (0.5f, 0.0f, 0.0f, c.ensemble, c.spread));

    const int length = 1201 + 4 * tapSpread;
    const auto in = impulse ((size_t) length);
    const auto out = run (*unit, in, in);

    for (int v = 0; v < 6; ++v)
    {
        SCOPED_TRACE ("voice " + std::to_string (v));
        const double d = voiceDelay (shortest, c.ensemble, v);
        EXPECT_NEAR (tapAreaAboveTail (out.left, d), c.gainL[(size_t) v], 0.005);
        EXPECT_NEAR (tapAreaAboveTail (out.right, d), c.gainR[(size_t) v], 0.005);
    }

    const double earliest = voiceDelay (shortest, c.ensemble, 5);
    EXPECT_LT (peakOf (out.left.data(), 0, (int) earliest), silence);
    EXPECT_LT (peakOf (out.right.data(), 0, (int) earliest), silence);
}

const EnsembleVoiceCase ensembleVoiceCases[] {
    { "Spread0", 0.0f, 0.0f, { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 }, { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 } },
    { "SpreadHalf", 0.0f, 0.5f, { 0.25, 0.5, 0.5, 0.25, 0.5, 0.5 }, { 0.5, 0.5, 0.25, 0.5, 0.5, 0.25 } },
    { "SpreadFull", 0.0f, 1.0f, { 0.0, 0.5, 0.5, 0.0, 0.5, 0.5 }, { 0.5, 0.5, 0.0, 0.5, 0.5, 0.0 } },
    { "SpreadFull_EnsembleHalf", 0.5f, 1.0f, { 0.0, 0.5, 0.5, 0.0, 0.5, 0.5 }, { 0.5, 0.5, 0.0, 0.5, 0.5, 0.0 } },
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsEnsembleVoices, ::testing::ValuesIn (ensembleVoiceCases),
                          rowName<EnsembleVoiceCase>);

struct EnsembleFeedbackCase
{
    const char* name;
    float feedback;
    double ratio; // each repeat over the one before: −feedback, held at −0.999
};

class ChorusEffectsEnsembleFeedback : public ::testing::TestWithParam<EnsembleFeedbackCase> {};

// With "Ensemble" 1 all six voices share one delay (1201 samples at 48 kHz),
// so the first tap carries 6 · 0.5 = 3. Each voice line records its input less
// its delayed output: the repeats alternate in sign, and at full feedback they
// still lose 0.1 % per pass.
TEST_P (ChorusEffectsEnsembleFeedback, RepeatsAlternateAndDecay)
{
    const auto& c = GetParam();
    constexpr int delay = 1201;
    constexpr int repeats = 12;
    auto unit = makeUnit (48000.0f);
    select (*unit, 10, ensembleLayout (0.5f, 0.0f, c.feedback, 1.0f, 0.0f));

    const int length = repeats * delay + tapSpread;
    const auto in = impulse ((size_t) length);
    const auto out = run (*unit, in, in);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        EXPECT_TRUE (allFinite (*x));
        double expected = 3.0;
        for (int k = 1; k <= repeats - 1; ++k, expected *= c.ratio)
            EXPECT_NEAR (tapArea (*x, k * delay), expected, 0.02) << "repeat " << k;
    }
}

const EnsembleFeedbackCase ensembleFeedbackCases[] {
    { "None", 0.0f, 0.0 },
    { "Half", 0.5f, -0.5 },
    { "Full_StillDecays", 1.0f, -0.999 },
};

INSTANTIATE_TEST_SUITE_P (ChorusEffects, ChorusEffectsEnsembleFeedback, ::testing::ValuesIn (ensembleFeedbackCases),
                          rowName<EnsembleFeedbackCase>);

} // namespace chorusEffectsTest
