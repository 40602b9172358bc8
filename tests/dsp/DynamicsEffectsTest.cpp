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
#include <ios>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The dynamics types of the effect unit, heard through the unit itself (return
// at unity, wet only, centre pan): the compressor's exact look-ahead delay and
// its gain above the threshold for each ratio, with the channels apart; the
// noise gate's attack, hold and release in samples, what it lets through and
// what it silences, and a gate that opens again while closing.

namespace dynamicsEffectsTest
{

using namespace testing_support;

// Below this an output sample counts as silence (the unit adds 1e-15 offsets).
constexpr double silence = 1.0e-9;

// Runs the inputs through in blocks of 256, setting the parameters again
// before every block as the host does.
Stereo run (TFX_Unit& unit, int type, const Params& p, const std::vector<float>& inL, const std::vector<float>& inR)
{
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (size_t n = 0; n < inL.size(); ++n)
    {
        if (n % 256 == 0)
            unit.setParameters (type, p.data(), 0.75f, 1.0f, 0.5f, 120.0);
        unit.doFx (inL[n], inR[n], out.left[n], out.right[n]);
    }
    return out;
}

// A square wave at half the rate: every sample has the same magnitude, so a
// peak follower sees a steady level.
std::vector<float> steady (size_t length, float level)
{
    std::vector<float> x (length);
    for (size_t n = 0; n < length; ++n)
        x[n] = (n % 2 == 0) ? level : -level;
    return x;
}

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Layouts: compressor Threshold, Ratio, Attack, Release, Post-Boost; noise
// gate Threshold, Attack, Hold, Decay.
Params compressorLayout (float threshold, float ratio, float attack, float release, float boost)
{
    return { threshold, ratio, attack, release, boost, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

Params gateLayout (float threshold, float attack, float hold, float decay)
{
    return { threshold, attack, hold, decay, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

// ---------------------------------------------------------------------------
// Compressor.

struct LookAheadCase
{
    const char* name;
    float sampleRate;
    float attack, release;
};

class DynamicsCompressorLookAhead : public ::testing::TestWithParam<LookAheadCase> {};

// Threshold 0 dB and post-boost 0 dB: noise below full scale never reaches
// the threshold, the gain stays at exactly 1, and the output is the input of
// 256 samples earlier, sample for sample, at any rate and detector setting.
// The first 256 samples come out of the empty look-ahead: silence.
TEST_P (DynamicsCompressorLookAhead, OutputIsTheInputDelayedBy256Samples)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    const Params p = compressorLayout (1.0f, 1.0f, c.attack, c.release, 0.5f);
    select (*unit, fxCompressor, p);

    const int length = 5000;
    const auto inL = noise (length, 0.99f, 11u);
    const auto inR = noise (length, 0.5f, 12u);
    const auto out = run (*unit, fxCompressor, p, inL, inR);

    EXPECT_LT (peakOf (out.left.data(), 0, 256), silence);
    EXPECT_LT (peakOf (out.right.data(), 0, 256), silence);

    double worst = 0.0;
    for (int n = 256; n < length; ++n)
    {
        worst = std::max (worst, (double) std::abs (out.left[(size_t) n] - inL[(size_t) (n - 256)]));
        worst = std::max (worst, (double) std::abs (out.right[(size_t) n] - inR[(size_t) (n - 256)]));
    }
    EXPECT_LT (worst, 1.0e-12);
}

const LookAheadCase lookAheadCases[] {
    { "FastDetector_44k", 44100.0f, 0.0f, 0.0f },
    { "SlowDetector_48k", 48000.0f, 1.0f, 1.0f },
    { "MiddleDetector_96k", 96000.0f, 0.5f, 0.3f },
};

INSTANTIATE_TEST_SUITE_P (DynamicsEffects, DynamicsCompressorLookAhead, ::testing::ValuesIn (lookAheadCases),
                          rowName<LookAheadCase>);

struct CurveCase
{
    const char* name;
    float threshold, ratio, boost;
    float levelL, levelR;
    double gainDbL, gainDbR; // the settled output over the input, in dB
};

class DynamicsCompressorCurve : public ::testing::TestWithParam<CurveCase> {};

// A steady level on each channel (a square wave at half the rate, so the
// detector sees a constant peak). Once the detector has settled, the gain
// takes the share 2^(−7·(1 − ratio)) of the overshoot in dB off; each channel
// by its own level only; a channel below the threshold keeps unity gain;
// post-boost adds its −20..+20 dB on top.
TEST_P (DynamicsCompressorCurve, SettledGainFollowsTheRatio)
{
    const auto& c = GetParam();
    const float sampleRate = 48000.0f;
    auto unit = makeUnit (sampleRate);
    const Params p = compressorLayout (c.threshold, c.ratio, 0.0f, 0.0f, c.boost);
    select (*unit, fxCompressor, p);

    const int length = 24000;
    const auto inL = steady (length, c.levelL);
    const auto inR = steady (length, c.levelR);
    const auto out = run (*unit, fxCompressor, p, inL, inR);

    // Half a second with 1 ms time constants: settled; the output carries the
    // input of 256 samples earlier, which has the same magnitude.
    const int from = length - 1000;
    EXPECT_NEAR (toDb (peakOf (out.left.data(), from, length) / c.levelL), c.gainDbL, 0.01);
    EXPECT_NEAR (toDb (peakOf (out.right.data(), from, length) / c.levelR), c.gainDbR, 0.01);
}

// Levels: 0.5 is −6.0206 dB, 0.1 is −20 dB, 0.01 is −40 dB, 0.8 is −1.9382 dB.
const CurveCase curveCases[] {
    // Threshold −20 dB (0.5): 0.5 overshoots by 13.9794 dB.
    { "Limiter_HoldsTheThreshold", 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, -13.9794, -13.9794 },
    { "HalfTheOvershoot", 0.5f, 6.0f / 7.0f, 0.5f, 0.5f, 0.5f, -6.9897, -6.9897 },
    { "QuarterOfTheOvershoot", 0.5f, 5.0f / 7.0f, 0.5f, 0.5f, 0.5f, -3.49485, -3.49485 },
    { "RatioNone_OneIn128", 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, -13.9794 / 128.0, -13.9794 / 128.0 },
    // Channels apart: the quiet right channel (−40 dB) is untouched.
    { "LoudLeftQuietRight", 0.5f, 1.0f, 0.5f, 0.5f, 0.01f, -13.9794, 0.0 },
    { "QuietLeftLoudRight", 0.5f, 6.0f / 7.0f, 0.5f, 0.01f, 0.8f, 0.0, -(20.0 - 1.9382) / 2.0 },
    // Threshold −40 dB (0.01 at 0.0): 0.1 overshoots by 20 dB.
    { "LowestThreshold_HalfTheOvershoot", 0.0f, 6.0f / 7.0f, 0.5f, 0.1f, 0.5f, -10.0, -(40.0 - 6.0206) / 2.0 },
    // Threshold −10 dB (0.75): 0.8 overshoots by 8.0618 dB; 0.1 is below.
    { "Threshold10dB_Limiter", 0.75f, 1.0f, 0.5f, 0.8f, 0.1f, -8.0618, 0.0 },
    // Post-boost: +20 dB at 1, −10 dB at 0.25, on top of the curve.
    { "BoostPlus20_BelowThreshold", 0.5f, 1.0f, 1.0f, 0.05f, 0.05f, 20.0, 20.0 },
    { "BoostMinus10_Limiter", 0.5f, 1.0f, 0.25f, 0.5f, 0.05f, -10.0 - 13.9794, -10.0 },
};

INSTANTIATE_TEST_SUITE_P (DynamicsEffects, DynamicsCompressorCurve, ::testing::ValuesIn (curveCases),
                          rowName<CurveCase>);

// Post-boost at 0 is off: the compressor returns nothing.
TEST (DynamicsCompressorBoost, BoostAtZeroSilences)
{
    auto unit = makeUnit (44100.0f);
    const Params p = compressorLayout (0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    select (*unit, fxCompressor, p);
    const auto in = noise (2000, 1.0f, 5u);
    const auto out = run (*unit, fxCompressor, p, in, in);
    EXPECT_LT (peakOf (out.left.data(), 0, 2000), silence);
    EXPECT_LT (peakOf (out.right.data(), 0, 2000), silence);
}

// After a loud stretch pulls the gain down, a quiet stretch below the
// threshold lets it come back to unity.
TEST (DynamicsCompressorRecovery, GainReturnsToUnityBelowTheThreshold)
{
    const float sampleRate = 44100.0f;
    auto unit = makeUnit (sampleRate);
    const Params p = compressorLayout (0.5f, 1.0f, 0.3f, 0.3f, 0.5f); // 4.3 ms, 8 ms
    select (*unit, fxCompressor, p);

    const int loud = 22050, quiet = 44100;
    auto in = steady (loud + quiet, 0.8f);
    for (int n = loud; n < loud + quiet; ++n)
        in[(size_t) n] *= 0.05f / 0.8f;
    const auto out = run (*unit, fxCompressor, p, in, in);

    // At the end of the loud stretch (output 256 samples later): held at 0.1.
    EXPECT_NEAR (peakOf (out.left.data(), loud - 1000, loud), 0.1, 1.0e-3);
    // Half a second into the quiet stretch: the quiet level passes unchanged.
    EXPECT_NEAR (peakOf (out.left.data(), loud + quiet - 1000, loud + quiet), 0.05, 1.0e-5);
}

// ---------------------------------------------------------------------------
// Noise gate.

struct GateTimingCase
{
    const char* name;
    float sampleRate;
    float attack, hold, decay; // parameter values
    double attackMs, holdMs, decayMs;
};

// The gain the gate applied to each sample: the output over the input.
std::vector<double> gainsOf (const std::vector<float>& out, const std::vector<float>& in)
{
    std::vector<double> g (out.size());
    for (size_t n = 0; n < out.size(); ++n)
        g[n] = (double) out[n] / (double) in[n];
    return g;
}

class DynamicsGateTiming : public ::testing::TestWithParam<GateTimingCase> {};

// Threshold 0 dB. A burst at full scale opens the gate; before the hold is
// over the input drops to half scale, below the threshold, and stays there so
// the closing ramp can be read off the output. The gain rises from 0 to 1 over
// the attack time, stays at 1 for the hold time, falls to 0 over the decay
// time, and then the half-scale signal is silenced for good. Both channels
// carry the same signal and behave alike.
TEST_P (DynamicsGateTiming, AttackHoldAndReleaseLastTheirSetTimes)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    const Params p = gateLayout (1.0f, c.attack, c.hold, c.decay);
    select (*unit, fxNoiseGate, p);

    const double attack = c.attackMs * c.sampleRate / 1000.0;
    const double hold = c.holdMs * c.sampleRate / 1000.0;
    const double decay = c.decayMs * c.sampleRate / 1000.0;

    const int burst = (int) (attack + hold / 2) + 2;
    const int length = (int) (attack + hold + decay) + 2000;
    std::vector<float> in ((size_t) length);
    for (int n = 0; n < length; ++n)
        in[(size_t) n] = n < burst ? 1.0f : 0.5f;
    const auto out = run (*unit, fxNoiseGate, p, in, in);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        const auto g = gainsOf (*x, in);

        // The gate sees the first sample above the threshold, then rises.
        EXPECT_LT (g[0], silence);
        EXPECT_GT (g[1], 0.0);

        int full = 1;
        while (full < length && g[(size_t) full] < 1.0)
            ++full;
        int lastFull = full;
        while (lastFull + 1 < length && g[(size_t) lastFull + 1] >= 1.0)
            ++lastFull;
        int closed = lastFull + 1;
        while (closed < length && g[(size_t) closed] > silence)
            ++closed;

        // A ramp summed in single precision: a long one (tens of thousands
        // of small steps) drifts by a few samples.
        auto slack = [] (double samples) { return std::max (1.0, 2.0e-4 * samples); };

        // Samples 1 .. full carry the rise.
        EXPECT_NEAR (full, attack, slack (attack)) << "attack";
        EXPECT_NEAR (g[(size_t) full / 2], (double) (full / 2) / attack, 0.03) << "a straight ramp";
        // The hold counts down from the sample after full gain; the ramp
        // down starts on the sample after it has run out.
        EXPECT_NEAR (lastFull - full, hold + 1.0, 1.0) << "hold";
        EXPECT_NEAR (closed - lastFull, decay, slack (decay)) << "release";
        EXPECT_NEAR (g[(size_t) (lastFull + (closed - lastFull) / 2)], 0.5, 0.03) << "a straight ramp down";

        EXPECT_LT (peakOf (x->data(), closed, length), silence) << "closed";
    }
}

const GateTimingCase gateTimingCases[] {
    // Attack 2^(8·v) ms, hold and decay 2^(14·v) ms.
    { "Shortest_48k", 48000.0f, 0.0f, 0.0f, 0.0f, 1.0, 1.0, 1.0 },
    { "Middle_44k", 44100.0f, 0.5f, 0.5f, 0.25f, 16.0, 128.0, std::exp2 (3.5) },
    { "LongAttack_LongDecay_96k", 96000.0f, 1.0f, 2.0f / 7.0f, 4.0f / 7.0f, 256.0, 16.0, 256.0 },
    { "ShortAttack_LongHold_22k", 22050.0f, 0.25f, 9.0f / 14.0f, 0.0f, 4.0, 512.0, 1.0 },
};

INSTANTIATE_TEST_SUITE_P (DynamicsEffects, DynamicsGateTiming, ::testing::ValuesIn (gateTimingCases),
                          rowName<GateTimingCase>);

struct GatePassCase
{
    const char* name;
    float threshold;
    float levelL, levelR; // sine amplitudes
    bool openL, openR;
};

class DynamicsGatePass : public ::testing::TestWithParam<GatePassCase> {};

// A 1 kHz sine on each channel, shortest attack, hold and decay. A channel
// whose peaks reach the threshold opens within the attack and then passes the
// sine unchanged; one whose peaks stay below it is silent throughout. Each
// channel decides by its own level.
TEST_P (DynamicsGatePass, SignalBelowTheThresholdIsSilencedAboveItPasses)
{
    const auto& c = GetParam();
    const float sampleRate = 48000.0f;
    auto unit = makeUnit (sampleRate);
    const Params p = gateLayout (c.threshold, 0.0f, 0.0f, 0.0f);
    select (*unit, fxNoiseGate, p);

    const int length = 9600;
    const auto inL = sine (length, 1000.0, sampleRate, c.levelL);
    const auto inR = sine (length, 1000.0, sampleRate, c.levelR);
    const auto out = run (*unit, fxNoiseGate, p, inL, inR);

    const std::pair<const std::vector<float>*, const std::vector<float>*> channels[] { { &out.left, &inL },
                                                                                        { &out.right, &inR } };
    const bool open[] { c.openL, c.openR };
    const float level[] { c.levelL, c.levelR };
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch == 0 ? "left" : "right");
        const auto& x = *channels[ch].first;
        const auto& in = *channels[ch].second;
        if (open[ch])
        {
            // Open after the first quarter cycle plus 1 ms of attack.
            double worst = 0.0;
            for (int n = 200; n < length; ++n)
                worst = std::max (worst, (double) std::abs (x[(size_t) n] - in[(size_t) n]));
            EXPECT_LT (worst, 1.0e-5 * level[ch]);
        }
        else
        {
            EXPECT_LT (peakOf (x.data(), 0, length), silence);
        }
    }
}

// Thresholds: 0.5 is −20 dB (0.1), 0.75 is −10 dB (0.3162), 0.001 is
// −39.96 dB (0.01005); below 0.001 there is none. Each level is some 10 %
// away from its threshold: between the sine's peaks the follower sags by
// 0.01 % a sample, and a channel whose follower falls below the threshold
// closes once the hold is over.
const GatePassCase gatePassCases[] {
    { "Minus20_BelowAndAbove", 0.5f, 0.09f, 0.11f, false, true },
    { "Minus10_AboveAndBelow", 0.75f, 0.34f, 0.29f, true, false },
    { "Minus40_QuietAboveAndBelow", 0.001f, 0.011f, 0.009f, true, false },
    { "NoThreshold_AnythingPasses", 0.0005f, 1.0e-5f, 0.3f, true, true },
};

INSTANTIATE_TEST_SUITE_P (DynamicsEffects, DynamicsGatePass, ::testing::ValuesIn (gatePassCases), rowName<GatePassCase>);

// Threshold 0 dB, decay 1024 ms (v = 5/7) at 48 kHz: a first burst opens the
// gate, the level falls to half scale and the gate starts closing; a second
// full-scale burst half way down the ramp sends it back up at the attack rate
// instead of letting it close.
TEST (DynamicsGateReopen, BurstWhileClosingOpensAgain)
{
    const float sampleRate = 48000.0f;
    auto unit = makeUnit (sampleRate);
    const Params p = gateLayout (1.0f, 0.0f, 0.0f, 5.0f / 7.0f);
    select (*unit, fxNoiseGate, p);

    // Full gain at 48, hold over at 97; the ramp down loses 1/49152 a sample.
    const int firstBurst = 60, secondBurst = 97 + 24576, length = secondBurst + 2000;
    std::vector<float> in ((size_t) length, 0.5f);
    for (int n = 0; n < firstBurst; ++n)
        in[(size_t) n] = 1.0f;
    // Above the threshold: while closing, only a follower over it reopens.
    for (int n = secondBurst; n < secondBurst + 10; ++n)
        in[(size_t) n] = 1.5f;
    const auto out = run (*unit, fxNoiseGate, p, in, std::vector<float> ((size_t) length, 0.0f));
    const auto g = gainsOf (out.left, in);

    EXPECT_NEAR (g[(size_t) secondBurst], 0.5, 0.01);
    // The burst reopens it at 1/48 a sample: full again within 1 ms.
    EXPECT_NEAR (g[(size_t) secondBurst + 48], 1.0, 1.0e-6);
    EXPECT_NEAR (g[(size_t) secondBurst + 500], 1.0, 1.0e-6);
    EXPECT_LT (peakOf (out.right.data(), 0, length), silence) << "the silent right channel stays closed";
}

// The compressor's exact output at a few settings (fast and slow, high and
// low threshold and ratio) on noise that swells and falls, in pieces of odd
// sizes. Reworks of its loop for speed must leave every sample as it was.
TEST (DynamicsCompressorGolden, OutputIsBitForBitAsBefore)
{
    struct Row
    {
        Params p;
        std::vector<int> pieces;
        std::uint64_t hash;
    };
    const Row rows[] {
        { { 0.6f, 0.857f, 0.3f, 0.7f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 1, 100, 155 }, 0x601e55edb32d3255ull },
        { { 0.2f, 0.3f, 0.05f, 0.1f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 256 }, 0xf3ecaf7167113051ull },
        { { 0.9f, 1.0f, 0.9f, 0.95f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 3, 61 }, 0x65e2dd8f5e85c723ull },
    };

    for (const auto& r : rows)
    {
        auto unit = makeUnit (44100.0f);
        select (*unit, fxCompressor, r.p);
        auto left = noise (44100, 0.9f, 107u);
        auto right = noise (44100, 0.9f, 109u);
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            const float swell = 0.5f + 0.5f * (float) std::sin ((double) n * 0.0003);
            left[n] *= swell;
            right[n] *= 1.0f - swell;
        }
        runInBlocks (*unit, fxCompressor, r.p, left, right, r.pieces, 0.7f, 0.45f);

        const auto hash = stereoBitHash (left, right);
        EXPECT_EQ (hash, r.hash) << "row " << (&r - rows) << ": 0x" << std::hex << hash;
    }
}

} // namespace dynamicsEffectsTest
