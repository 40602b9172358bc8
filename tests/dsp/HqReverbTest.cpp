#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

// The "HQ Reverb" type of the effect unit: comb lengths per rate and length
// setting (with their slow drift), pre-delay and right-channel spread as seen
// in the onset of an impulse, a tail that decays without blowing up or going
// denormal, the gate (threshold, opening, hold, closing ramp), retuning when
// the rate changes, and tap delays that stay inside their lines at very high
// rates. The reverb engine on its own has its own tests.

namespace hqReverbTest
{

using namespace testing_support;

using Params = std::array<float, TFX_Unit::numParams>;

constexpr float unityVolume = 0.75f; // 0 dB return
constexpr float wetOnly = 1.0f;
constexpr float centre = 0.5f; // both channels at full gain
constexpr double bpm = 120.0;
constexpr int lineSize = TBasicReverb::combLineSize; // comb and tap lines alike

// What the unit returns for silence: the denormal offset it adds to every output.
constexpr float outputFloor = 1.0e-15f;

// Size of the three reverbs relative to the first.
constexpr double reverbScale[TFX_Unit::numReverbs] { 1.0, 1.1, 0.9 };

// Parameter indices.
enum
{
    preDelay,
    size,
    length,
    damp,
    spread,
    lowPass,
    highPass,
    gateLimit,
    gateHold,
    gateDecay
};

// Shortest pre-delay, middle size and damping, the plain tunings, the tone
// filter wide open, no spread and the gate off.
Params plainReverb()
{
    Params p {};
    p[size] = 0.5f;
    p[length] = 0.75f;
    p[damp] = 0.5f;
    p[lowPass] = 1.0f;
    return p;
}

void storeSettings (TFX_Unit& unit, const Params& p)
{
    unit.setParameters (fxHqReverb, p.data(), unityVolume, wetOnly, centre, bpm);
}

// Restarts the unit at a rate with the reverb selected. The comb drift can be
// frozen, so that comb delays (and so arrival times) are exact.
void restart (TFX_Unit& unit, float sampleRate, const Params& p, bool freezeDrift = false)
{
    unit.init (sampleRate);
    storeSettings (unit, p); // selects the type if needed: that block is silent
    if (freezeDrift)
        unit.combLfoDepth = 0.0f;
    storeSettings (unit, p);
}

std::unique_ptr<TFX_Unit> makeReverbUnit (float sampleRate, const Params& p, bool freezeDrift = false)
{
    auto unit = std::make_unique<TFX_Unit>();
    restart (*unit, sampleRate, p, freezeDrift);
    return unit;
}

// Runs the inputs in blocks, storing the settings before every block as the
// processor does.
Stereo render (TFX_Unit& unit, const Params& p, const std::vector<float>& inL, const std::vector<float>& inR,
               size_t blockSize = 256)
{
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (size_t n = 0; n < inL.size(); ++n)
    {
        if (n % blockSize == 0 && n > 0)
            storeSettings (unit, p);
        unit.doFx (inL[n], inR[n], out.left[n], out.right[n]);
    }
    return out;
}

// First sample clearly above the small offsets the denormal guards leave.
int onset (const std::vector<float>& x, float threshold = 1.0e-4f)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (std::abs (x[n]) > threshold)
            return (int) n;
    return -1;
}

int firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t n = 0; n < std::min (a.size(), b.size()); ++n)
        if (a[n] != b[n])
            return (int) n;
    return a.size() == b.size() ? -1 : (int) std::min (a.size(), b.size());
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t n = from; n < to; ++n)
        sum += (double) x[n] * x[n];
    return std::sqrt (sum / (double) (to - from));
}

int combDelay (const TBasicReverb& r, int channel, int comb)
{
    return lineSize - r.combOffset[channel][comb];
}

// The comb delay the length setting asks for, before the line's limit.
double wantedCombDelay (float sampleRate, float lengthValue, int reverb, int channel, int comb)
{
    const double scale = std::exp2 (8.0 * lengthValue - 6.0) * sampleRate / 44100.0 * reverbScale[reverb];
    return scale * TBasicReverb::combTuning (channel, comb);
}

int heldInLine (double delay)
{
    return std::clamp ((int) (delay + 0.5), 1, lineSize - 1);
}

//==============================================================================
struct CombCase
{
    float sampleRate;
    float length;
    int firstComb; // left comb 0 of the first reverb
};

class HqReverbCombLengths : public ::testing::TestWithParam<CombCase>
{
};

TEST_P (HqReverbCombLengths, FollowRateLengthAndReverbSize)
{
    const auto c = GetParam();
    auto p = plainReverb();
    p[length] = c.length;
    auto unit = makeReverbUnit (c.sampleRate, p);

    // Right after init the drift sits at its zero crossing.
    ASSERT_EQ (unit->controlCounter, -1);
    EXPECT_EQ (combDelay (unit->reverbs[0], 0, 0), c.firstComb);
    for (int r = 0; r < TFX_Unit::numReverbs; ++r)
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < TBasicReverb::numCombs; ++j)
                EXPECT_EQ (combDelay (unit->reverbs[r], ch, j), heldInLine (wantedCombDelay (c.sampleRate, c.length, r, ch, j)))
                    << "reverb " << r << " channel " << ch << " comb " << j;

    // A quarter and three quarters into the slower drift cycle both drifts are
    // near their extremes: every comb is 0.2 % longer, then 0.2 % shorter.
    const double period = c.sampleRate / 0.0151973;
    for (auto [fraction, factor] : { std::pair { 0.25, 1.002 }, std::pair { 0.75, 0.998 } })
    {
        unit->controlCounter = (std::int64_t) std::llround (period * fraction);
        storeSettings (*unit, p);
        for (int r = 0; r < TFX_Unit::numReverbs; ++r)
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < TBasicReverb::numCombs; ++j)
                {
                    const int expected = heldInLine (factor * wantedCombDelay (c.sampleRate, c.length, r, ch, j));
                    EXPECT_NEAR (combDelay (unit->reverbs[r], ch, j), expected, 1)
                        << "drift " << factor << " reverb " << r << " channel " << ch << " comb " << j;
                }
    }
}

// "Length" 0.75 is the plain tuning, 1 four times it (the longest combs held
// at the line's 16383 samples from 192 kHz on), 0 a 64th.
INSTANTIATE_TEST_SUITE_P (HqReverbRates,
                          HqReverbCombLengths,
                          ::testing::Values (CombCase { 44100.0f, 0.75f, 1116 },
                                             CombCase { 48000.0f, 0.75f, 1215 },
                                             CombCase { 96000.0f, 0.75f, 2429 },
                                             CombCase { 192000.0f, 0.75f, 4859 },
                                             CombCase { 44100.0f, 1.0f, 4464 },
                                             CombCase { 96000.0f, 1.0f, 9718 },
                                             CombCase { 192000.0f, 1.0f, 16383 },
                                             CombCase { 384000.0f, 1.0f, 16383 },
                                             CombCase { 44100.0f, 0.0f, 17 }));

//==============================================================================
struct OnsetCase
{
    float sampleRate;
    float preDelayValue;
    float spreadValue;
    int reverbDelay; // samples
    int spreadDelay; // samples
};

class HqReverbOnset : public ::testing::TestWithParam<OnsetCase>
{
};

TEST_P (HqReverbOnset, PreDelayAndSpreadShiftTheFirstEcho)
{
    // The reverb's own earliest echo takes a comb's delay; pre-delay and
    // spread move it by exactly their lengths (with the comb drift frozen, so
    // that the comb delays are the same in both runs).
    const auto c = GetParam();
    const auto samples = (size_t) (c.reverbDelay + c.spreadDelay) + (size_t) (0.1f * c.sampleRate);
    const auto in = impulse (samples);

    const auto reference = plainReverb();
    auto unit = makeReverbUnit (c.sampleRate, reference, true);
    const int shortestPreDelay = unit->reverbDelay;
    EXPECT_EQ (shortestPreDelay, (int) (c.sampleRate / 2000.0f + 1.0f)); // 0.5 ms + 1 sample
    EXPECT_EQ (unit->spreadDelay, 0);
    const auto plain = render (*unit, reference, in, in);

    auto p = plainReverb();
    p[preDelay] = c.preDelayValue;
    p[spread] = c.spreadValue;
    restart (*unit, c.sampleRate, p, true);
    EXPECT_EQ (unit->reverbDelay, c.reverbDelay);
    EXPECT_EQ (unit->spreadDelay, c.spreadDelay);
    const auto delayed = render (*unit, p, in, in);

    const int plainLeft = onset (plain.left), plainRight = onset (plain.right);
    ASSERT_GT (plainLeft, shortestPreDelay);
    ASSERT_GT (plainRight, shortestPreDelay);

    const int shift = c.reverbDelay - shortestPreDelay;
    EXPECT_EQ (onset (delayed.left), plainLeft + shift);
    EXPECT_EQ (onset (delayed.right), plainRight + shift + c.spreadDelay);
}

// Pre-delay 2^(10v)/2000 s + 1 sample, held at 65535 samples; spread
// 2^(13·sqrt(v)) - 1 samples.
INSTANTIATE_TEST_SUITE_P (HqReverbDelays,
                          HqReverbOnset,
                          ::testing::Values (OnsetCase { 44100.0f, 0.0f, 1.0f, 23, 8191 },
                                             OnsetCase { 44100.0f, 1.0f, 0.0f, 22580, 0 },
                                             OnsetCase { 48000.0f, 1.0f, 1.0f, 24577, 8191 },
                                             OnsetCase { 96000.0f, 0.65f, 0.25f, 4345, 89 },
                                             OnsetCase { 192000.0f, 0.65f, 0.5f, 8689, 584 },
                                             OnsetCase { 192000.0f, 1.0f, 0.0f, 65535, 0 }));

//==============================================================================
class HqReverbTail : public ::testing::TestWithParam<float>
{
};

TEST_P (HqReverbTail, LongestTailDecaysAndStaysClean)
{
    // Largest size and no damping: the most feedback the reverb allows.
    const float sampleRate = GetParam();
    auto p = plainReverb();
    p[size] = 1.0f;
    p[damp] = 0.0f;
    p[preDelay] = 0.3f;
    p[spread] = 0.5f;
    auto unit = makeReverbUnit (sampleRate, p);
    for (const auto& r : unit->reverbs)
        EXPECT_NEAR (r.feedback, 0.98f, 1.0e-4f);
    EXPECT_EQ (unit->gateThreshold, 0.0f);

    const auto second = (size_t) sampleRate;
    const auto samples = 6 * second;
    auto inL = noise (samples, 1.0f, 11u);
    auto inR = noise (samples, 1.0f, 12u);
    std::fill (inL.begin() + (long) second / 20, inL.end(), 0.0f);
    std::fill (inR.begin() + (long) second / 20, inR.end(), 0.0f);

    Stereo out { std::vector<float> (samples), std::vector<float> (samples) };
    for (size_t n = 0; n < samples; ++n)
    {
        if (n % 512 == 0)
            storeSettings (*unit, p);
        unit->doFx (inL[n], inR[n], out.left[n], out.right[n]);

        // Without a threshold the gate opens at once and never closes, even
        // long after the hold time.
        if (n >= 1)
        {
            ASSERT_EQ (unit->gateGain[0], 1.0f) << n;
        }
    }

    for (const auto* channel : { &out.left, &out.right })
    {
        for (size_t n = 0; n < samples; ++n)
        {
            const float v = (*channel)[n];
            ASSERT_TRUE (std::isfinite (v)) << n;
            ASSERT_LT (std::abs (v), 10.0f) << n;
            ASSERT_NE (std::fpclassify (v), FP_SUBNORMAL) << n;
        }

        // Half-second windows from one second on, well after the burst.
        std::vector<double> levels;
        for (size_t from = second; from + second / 2 <= samples; from += second / 2)
            levels.push_back (rms (*channel, from, from + second / 2));
        ASSERT_GT (levels.front(), 1.0e-3);
        for (size_t k = 1; k < levels.size(); ++k)
            EXPECT_LT (levels[k], levels[k - 1]) << "window " << k;
        // Still over 20 dB down within four and a half seconds at the longest setting.
        EXPECT_LT (levels.back(), 0.1 * levels.front());
    }
}

INSTANTIATE_TEST_SUITE_P (HqReverbRates, HqReverbTail, ::testing::Values (44100.0f, 48000.0f, 96000.0f));

//==============================================================================
struct ThresholdCase
{
    float gateLimit;
    float threshold; // linear
};

class HqReverbGateThreshold : public ::testing::TestWithParam<ThresholdCase>
{
};

TEST_P (HqReverbGateThreshold, GateOpensTheSampleAfterTheReverbReachesTheThreshold)
{
    // An ungated reverb fed the same input shows what the gate sees. Quiet
    // input stays below the threshold and the gated unit returns exact
    // silence; the sample after the reverb first reaches the threshold the
    // gate is fully open and the output is the ungated one.
    const auto c = GetParam();
    const float sampleRate = 44100.0f;
    const auto quietPart = (size_t) sampleRate / 2;

    std::vector<float> inL = noise (quietPart, c.threshold * 0.05f, 21u);
    std::vector<float> inR = noise (quietPart, c.threshold * 0.05f, 22u);
    const auto loudL = noise (quietPart, std::min (1.0f, c.threshold * 20.0f), 23u);
    const auto loudR = noise (quietPart, std::min (1.0f, c.threshold * 20.0f), 24u);
    inL.insert (inL.end(), loudL.begin(), loudL.end());
    inR.insert (inR.end(), loudR.begin(), loudR.end());

    const auto open = plainReverb();
    auto gated = plainReverb();
    gated[gateLimit] = c.gateLimit;
    gated[gateHold] = 1.0f; // longer than the run: once open, it stays open

    auto unit = makeReverbUnit (sampleRate, open);
    const auto reference = render (*unit, open, inL, inR);

    restart (*unit, sampleRate, gated);
    EXPECT_NEAR (unit->gateThreshold, c.threshold, c.threshold * 1.0e-5f);
    const auto out = render (*unit, gated, inL, inR);

    int reached = -1;
    for (size_t n = 1; n < inL.size() && reached < 0; ++n)
        if (std::max (std::abs (reference.left[n]), std::abs (reference.right[n])) >= c.threshold)
            reached = (int) n;
    ASSERT_GE (reached, (int) quietPart) << "the quiet part should stay below the threshold";

    for (int n = 0; n <= reached; ++n)
    {
        ASSERT_EQ (out.left[(size_t) n], outputFloor) << n;
        ASSERT_EQ (out.right[(size_t) n], outputFloor) << n;
    }
    for (size_t n = (size_t) reached + 1; n < inL.size(); ++n)
    {
        ASSERT_EQ (out.left[n], reference.left[n]) << n;
        ASSERT_EQ (out.right[n], reference.right[n]) << n;
    }
}

// Gate Limit -60..0 dB, off below 0.001.
INSTANTIATE_TEST_SUITE_P (HqReverbGateLimits,
                          HqReverbGateThreshold,
                          ::testing::Values (ThresholdCase { 0.001f, 1.0069317e-3f },
                                             ThresholdCase { 0.25f, 5.6234133e-3f },
                                             ThresholdCase { 0.5f, 0.031622777f },
                                             ThresholdCase { 0.75f, 0.17782794f }));

TEST (HqReverbGate, LimitBelowTheSmallestStepMeansNoThreshold)
{
    auto p = plainReverb();
    auto unit = makeReverbUnit (44100.0f, p);
    for (float limit : { 0.0f, 0.0009f, -0.5f })
    {
        SCOPED_TRACE (limit);
        p[gateLimit] = limit;
        restart (*unit, 44100.0f, p);
        EXPECT_EQ (unit->gateThreshold, 0.0f);

        // Open within two samples of silence, before the reverb says anything.
        float l, r;
        unit->doFx (0.0f, 0.0f, l, r);
        unit->doFx (0.0f, 0.0f, l, r);
        EXPECT_EQ (unit->gateState[0], 3);
        EXPECT_EQ (unit->gateGain[0], 1.0f);
    }
}

//==============================================================================
struct GateTimingCase
{
    float sampleRate;
    float hold, decay;         // parameter values
    double holdSamples;        // 2^(14v) ms
    double decaySamples;       // 2^(14v) ms from full gain to 0
};

class HqReverbGateTiming : public ::testing::TestWithParam<GateTimingCase>
{
};

TEST_P (HqReverbGateTiming, HoldsThenClosesAlongALinearRamp)
{
    // An impulse loud enough to open the gate; as soon as it is open the limit
    // is raised to 0 dB, which the reverb never reaches, so that the hold and
    // the ramp are all that keep it open.
    const auto c = GetParam();
    auto p = plainReverb();
    p[gateLimit] = 0.5f;
    p[gateHold] = c.hold;
    p[gateDecay] = c.decay;
    auto unit = makeReverbUnit (c.sampleRate, p);
    EXPECT_NEAR (unit->gateHoldSamples, c.holdSamples, c.holdSamples * 1.0e-5);
    EXPECT_NEAR (1.0 / unit->gateDecayStep, c.decaySamples, c.decaySamples * 1.0e-5);

    float l, r;
    unit->doFx (10.0f, 10.0f, l, r);
    int n = 1;
    const int limit = (int) c.sampleRate;
    for (; n < limit && unit->gateState[0] != 3; ++n)
    {
        ASSERT_EQ (l, outputFloor) << n;
        unit->doFx (0.0f, 0.0f, l, r);
    }
    ASSERT_EQ (unit->gateState[0], 3) << "the impulse's echoes should open the gate";
    ASSERT_EQ (unit->gateGain[0], 1.0f);
    EXPECT_NE (l, outputFloor);

    p[gateLimit] = 1.0f;
    storeSettings (*unit, p);
    ASSERT_LT (unit->gateEnv[0], 1.0f);

    int held = 0;
    for (; held < limit && unit->gateState[0] == 3; ++held)
        unit->doFx (0.0f, 0.0f, l, r);
    ASSERT_EQ (unit->gateState[0], 4);
    EXPECT_NEAR (held, c.holdSamples, 1.0);

    // On the ramp the gain falls by the same step every sample.
    int closing = 0;
    while (closing < limit && unit->gateState[0] == 4)
    {
        EXPECT_NEAR (unit->gateGain[0], 1.0 - closing / c.decaySamples, 1.0e-3) << closing;
        unit->doFx (0.0f, 0.0f, l, r);
        ++closing;
    }
    ASSERT_EQ (unit->gateState[0], 1);
    EXPECT_EQ (unit->gateGain[0], 0.0f);
    // The gain is stepped down in single precision: over thousands of steps
    // the rounding may add a sample or two.
    EXPECT_NEAR (closing, c.decaySamples, 1.0 + c.decaySamples * 1.0e-3);

    // Closed again: the tail still rings inside but nothing comes out.
    for (int k = 0; k < 1000; ++k)
    {
        unit->doFx (0.0f, 0.0f, l, r);
        ASSERT_EQ (l, outputFloor) << k;
        ASSERT_EQ (r, outputFloor) << k;
    }
    float ringing = 0.0f;
    for (float v : unit->reverbs[0].combLines)
        ringing = std::max (ringing, std::abs (v));
    EXPECT_GT (ringing, 1.0e-3f);
}

// Hold and decay 0 are one millisecond each.
INSTANTIATE_TEST_SUITE_P (HqReverbGateTimes,
                          HqReverbGateTiming,
                          ::testing::Values (GateTimingCase { 44100.0f, 0.0f, 0.0f, 44.1, 44.1 },
                                             GateTimingCase { 48000.0f, 0.0f, 0.0f, 48.0, 48.0 },
                                             GateTimingCase { 44100.0f, 0.25f, 0.5f, 498.93454, 5644.8 },
                                             GateTimingCase { 96000.0f, 0.5f, 0.25f, 12288.0, 1086.1178 }));

//==============================================================================
struct RateChangeCase
{
    float from, to;
    int firstAllpass; // left allpass 0, 556 at 44100 Hz
    int firstComb;    // left comb 0 of the first reverb, 1116 at 44100 Hz
};

class HqReverbRateChange : public ::testing::TestWithParam<RateChangeCase>
{
};

TEST_P (HqReverbRateChange, InitRetunesForANewRateAndAlwaysClears)
{
    // A unit that has run at one rate and is then initialised for another (or
    // the same) must sound exactly like a new unit at that rate: tuned for it,
    // with no tail left in the reverbs, the spread line or the pre-delay (whose
    // line is not cleared, but reads nothing older than init).
    const auto c = GetParam();
    auto p = plainReverb();
    p[preDelay] = 1.0f;
    p[spread] = 1.0f;
    p[size] = 0.9f;

    auto used = makeReverbUnit (c.from, p);
    const auto fill = (size_t) TFX_Unit::auxLineSize + 100;
    render (*used, p, noise (fill, 1.0f, 31u), noise (fill, 1.0f, 32u));

    restart (*used, c.to, p);
    for (const auto& r : used->reverbs)
    {
        EXPECT_EQ (r.sampleRate, c.to);
        EXPECT_EQ (r.allpass[0].length, c.firstAllpass);
    }
    EXPECT_EQ (combDelay (used->reverbs[0], 0, 0), c.firstComb);

    auto fresh = makeReverbUnit (c.to, p);
    const auto samples = (size_t) (used->reverbDelay + used->spreadDelay) + (size_t) (0.1f * c.to);
    const auto in = impulse (samples);
    const std::vector<float> silence (samples, 0.0f);
    const auto expected = render (*fresh, p, in, silence);
    const auto out = render (*used, p, in, silence);

    ASSERT_GT (onset (expected.left), 0);
    EXPECT_EQ (firstDifference (out.left, expected.left), -1);
    EXPECT_EQ (firstDifference (out.right, expected.right), -1);
}

INSTANTIATE_TEST_SUITE_P (HqReverbRates,
                          HqReverbRateChange,
                          ::testing::Values (RateChangeCase { 44100.0f, 48000.0f, 605, 1215 },
                                             RateChangeCase { 48000.0f, 96000.0f, 1210, 2429 },
                                             RateChangeCase { 96000.0f, 44100.0f, 556, 1116 },
                                             RateChangeCase { 44100.0f, 44100.0f, 556, 1116 },
                                             RateChangeCase { 96000.0f, 192000.0f, 2421, 4859 }));

//==============================================================================
TEST (HqReverbHighRate, TapDelaysStayInsideTheirLines)
{
    // At 384 kHz the 63 ms tap would need 24192 samples of a 16384-sample
    // line: it is held at the longest delay the line has.
    const float sampleRate = 384000.0f;
    auto p = plainReverb();
    p[preDelay] = 1.0f;
    p[length] = 1.0f;
    p[size] = 1.0f;
    auto unit = makeReverbUnit (sampleRate, p);
    EXPECT_EQ (unit->reverbDelay, 65535);

    const auto samples = (size_t) sampleRate / 4; // several thousand tap updates
    const auto inL = noise (samples, 1.0f, 41u);
    const auto inR = noise (samples, 1.0f, 42u);

    float peak = 0.0f;
    int longestTap = 0;
    for (size_t n = 0; n < samples; ++n)
    {
        if (n % 512 == 0)
            storeSettings (*unit, p);
        float l, r;
        unit->doFx (inL[n], inR[n], l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << n;
        peak = std::max ({ peak, std::abs (l), std::abs (r) });

        if (n % TFX_Unit::controlInterval == 0)
            for (const auto& reverb : unit->reverbs)
                for (int offset : reverb.tapOffset)
                {
                    ASSERT_GE (offset, 1) << n;
                    ASSERT_LT (offset, lineSize) << n;
                    longestTap = std::max (longestTap, lineSize - offset);
                }
    }
    EXPECT_EQ (longestTap, lineSize - 1);
    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (peak, 100.0f);
}

} // namespace hqReverbTest
