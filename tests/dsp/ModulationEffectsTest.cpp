#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/EffectUnitDriver.h"
#include "support/RowNames.h"
#include "support/TestSignals.h"
#include "support/SignalMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <complex>
#include <ios>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The modulation types of the effect unit, heard through the unit itself
// (return at unity, centre pan): the flangers' delay in samples, fixed and at
// the top and bottom of the sweep, their pan and the sign and decay of their
// feedback; the phasers' all-pass magnitude, the notches they cut with the dry
// signal, the late left output and a full feedback that still settles; the
// ring modulator's carrier shapes and sidebands, and a carrier that is still
// on time after ten minutes.

namespace modulationEffectsTest
{

using namespace testing_support;

constexpr float wetAndDry = 0.5f;

void select (TFX_Unit& unit, int type, const Params& p, float mix = wetOnly)
{
    unit.setParameters (type, p.data(), unityVolume, mix, centrePan, 120.0);
    unit.setParameters (type, p.data(), unityVolume, mix, centrePan, 120.0);
}

// Runs the inputs through in blocks of 256, setting the parameters before each
// block as the processor does.
Stereo run (TFX_Unit& unit, int type, const Params& p, const std::vector<float>& inL, const std::vector<float>& inR,
            float mix = wetOnly)
{
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (size_t n = 0; n < inL.size(); ++n)
    {
        if (n % 256 == 0)
            unit.setParameters (type, p.data(), unityVolume, mix, centrePan, 120.0);
        unit.doFx (inL[n], inR[n], out.left[n], out.right[n]);
    }
    return out;
}

// Amplitude of one frequency over [from, to) (a single DFT bin).
double amplitudeAt (const std::vector<float>& x, int from, int to, double frequency, double sampleRate)
{
    std::complex<double> sum;
    for (int n = from; n < to; ++n)
        sum += (double) x[(size_t) n] * std::polar (1.0, -2.0 * pi * frequency * n / sampleRate);
    return 2.0 * std::abs (sum) / (to - from);
}

int peakIndex (const std::vector<float>& x, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (x[(size_t) i]) > std::abs (x[(size_t) best]))
            best = i;
    return best;
}

// The signed area of an echo starting near `at`: the band filter smears an
// echo over a few samples but keeps its sum.
double echoArea (const std::vector<float>& x, int at, int spread = 12)
{
    double sum = 0.0;
    for (int i = std::max (0, at - 2); i < std::min ((int) x.size(), at + spread); ++i)
        sum += x[(size_t) i];
    return sum;
}

// Flanger layout: Length, Width, Speed, Sync, Feedback, Pan, LP, HP. Feedback
// 0.5 is none; LP 1 and HP 0 open the band filter as far as it goes.
Params flangerParams (float length, float width, float speed = 0.0f, float feedback = 0.5f, float pan = 0.0f)
{
    return { length, width, speed, 0.0f, feedback, pan, 1.0f, 0.0f, 0.0f, 0.0f };
}

// Phaser layout: Stages, Pitch, Feedback, Width, Speed, Sync, Spread, Pan, Q.
Params phaserParams (float stages, float pitch, float feedback = 0.0f, float spread = 0.0f, float q = 0.0f)
{
    return { stages, pitch, feedback, 0.0f, 0.0f, 0.0f, spread, 0.0f, q, 0.0f };
}

// "Stages" values giving 2, 3, 5 and 9 stages: 1, 2, 4 and 8 sections.
constexpr float oneSection = 0.0f;
constexpr float twoSections = 0.13f;
constexpr float fourSections = 0.38f;
constexpr float eightSections = 1.0f;

// A free LFO "Speed" of 0.7: 2^7 · 0.0067138671875 Hz, slow enough that the
// delay stands still around the top and bottom of the sweep.
constexpr float slowSpeed = 0.7f;

// Samples from the start to the LFO's top (a quarter cycle): the LFO steps
// through 2^24 phase units a cycle by a whole number of units a sample.
double quarterCycle (double sampleRate, float speed = slowSpeed)
{
    const int step = (int) (std::exp2 (10.0 * speed) * 112640.0 / sampleRate);
    return 4194304.0 / step;
}

// ---------------------------------------------------------------------------
// Flanger delays.

struct FixedDelayCase
{
    const char* name;
    int type;
    float sampleRate;
    float length;
    int expected; // samples
};

class FlangerDelay : public ::testing::TestWithParam<FixedDelayCase> {};

// Width 0 holds the delay at Length + 10 samples, Length being 44 samples plus
// 50 ms of the rate. At 384 kHz the line flanger's longest delay is held at
// 16383 samples, inside its 16384-sample line, where the tape has room for the
// full 16393.
TEST_P (FlangerDelay, ImpulseComesBackAfterTheFixedDelay)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    const auto p = flangerParams (c.length, 0.0f);
    select (*unit, c.type, p);

    const int length = c.expected + 2000;
    const auto in = impulse ((size_t) length);

    // The band filter's widest low-pass is narrower at high rates: the echo
    // smears over more samples.
    const int spread = (int) (12.0f * c.sampleRate / 44100.0f);
    const auto out = run (*unit, c.type, p, in, in);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        EXPECT_NEAR (peakIndex (*x, 0, length), c.expected, 1);
        EXPECT_LT (peakOf (x->data(), 0, c.expected - 1), 1.0e-6) << "before the echo";
        EXPECT_NEAR (echoArea (*x, c.expected, spread), 1.0, 0.02);
        EXPECT_LT (peakOf (x->data(), c.expected + spread, length), 1.0e-3) << "a repeat";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rows, FlangerDelay,
    ::testing::Values (FixedDelayCase { "Flanger_Shortest_44k", 11, 44100.0f, 0.0f, 54 },
                       FixedDelayCase { "Flanger_Shortest_96k", 11, 96000.0f, 0.0f, 54 },
                       FixedDelayCase { "Flanger_Longest_44k", 11, 44100.0f, 1.0f, 2259 },
                       FixedDelayCase { "Flanger_Longest_384k", 11, 384000.0f, 1.0f, 16383 },
                       FixedDelayCase { "TapeFlanger_Shortest_44k", 12, 44100.0f, 0.0f, 54 },
                       FixedDelayCase { "TapeFlanger_Longest_48k", 12, 48000.0f, 1.0f, 2454 },
                       FixedDelayCase { "TapeFlanger_Longest_384k", 12, 384000.0f, 1.0f, 16393 }),
    rowName<FixedDelayCase>);

struct SweepCase
{
    const char* name;
    int type;
    float sampleRate;
    float speed;
    double longest, shortest; // samples
};

class FlangerSweep : public ::testing::TestWithParam<SweepCase> {};

// Length 1 and Width 1: the delay sweeps from 1 % of the length (+10) at the
// bottom of the LFO to the full length (+10) at its top. An impulse sent one
// delay before each extreme comes back at the extreme. The tape's delay is
// the time the tape takes to carry the impulse past the head, which averages
// the sweep over the flight: its LFO runs slower, so the delay stands still
// for the whole flight.
TEST_P (FlangerSweep, DelayReachesBothEndsOfTheSweep)
{
    const auto& c = GetParam();
    auto unit = makeUnit (c.sampleRate);
    const auto p = flangerParams (1.0f, 1.0f, c.speed);
    select (*unit, c.type, p);

    const double q = quarterCycle (c.sampleRate, c.speed);
    const int top = (int) std::lround (q);
    const int bottom = (int) std::lround (3.0 * q);
    const int length = bottom + 2000;

    std::vector<float> in ((size_t) length, 0.0f);
    in[(size_t) std::lround (top - c.longest)] = 1.0f;
    in[(size_t) std::lround (bottom - c.shortest)] = 1.0f;
    const auto out = run (*unit, c.type, p, in, in);

    for (const auto* x : { &out.left, &out.right })
    {
        SCOPED_TRACE (x == &out.left ? "left" : "right");
        const int atTop = peakIndex (*x, top - 200, top + 200);
        EXPECT_NEAR (atTop - (top - std::lround (c.longest)), c.longest, 1.0);
        EXPECT_NEAR (echoArea (*x, atTop), 1.0, 0.03);

        const int atBottom = peakIndex (*x, bottom - 200, bottom + 200);
        EXPECT_NEAR (atBottom - (bottom - std::lround (c.shortest)), c.shortest, 1.0);
        EXPECT_NEAR (echoArea (*x, atBottom), 1.0, 0.03);
    }
}

// Length at 44.1 kHz: 44 + 2205 = 2249 samples; at 96 kHz 4844.
INSTANTIATE_TEST_SUITE_P (Rows, FlangerSweep,
                          ::testing::Values (SweepCase { "Flanger_44k", 11, 44100.0f, slowSpeed, 2259.0, 32.49 },
                                             SweepCase { "Flanger_96k", 11, 96000.0f, slowSpeed, 4854.0, 58.44 },
                                             SweepCase { "TapeFlanger_44k", 12, 44100.0f, 0.4f, 2259.0, 32.49 }),
                          rowName<SweepCase>);

// "Pan" 0 leaves both sides at full gain; "Pan" 1 pans fully right at the top
// of the LFO and fully left at its bottom.
TEST (FlangerPan, PanFollowsTheLfo)
{
    struct Row
    {
        int type;
        float pan;
        double topL, topR, bottomL, bottomR;
    };
    const Row rows[] { { 11, 0.0f, 1, 1, 1, 1 }, { 11, 1.0f, 0, 1, 1, 0 }, { 12, 1.0f, 0, 1, 1, 0 } };

    const float sr = 44100.0f;
    const double q = quarterCycle (sr);
    for (const auto& r : rows)
    {
        SCOPED_TRACE ("type " + std::to_string (r.type) + " pan " + std::to_string (r.pan));
        auto unit = makeUnit (sr);
        const auto p = flangerParams (0.0f, 0.0f, slowSpeed, 0.5f, r.pan);
        select (*unit, r.type, p);

        const int length = (int) (3.0 * q) + 2000;
        const auto in = sine ((size_t) length, 1000.0, sr, 0.5f);
        const auto out = run (*unit, r.type, p, in, in);

        const int top = (int) q, bottom = (int) (3.0 * q);
        EXPECT_NEAR (amplitudeAt (out.left, top - 441, top + 441, 1000.0, sr), 0.5 * r.topL, 0.01);
        EXPECT_NEAR (amplitudeAt (out.right, top - 441, top + 441, 1000.0, sr), 0.5 * r.topR, 0.01);
        EXPECT_NEAR (amplitudeAt (out.left, bottom - 441, bottom + 441, 1000.0, sr), 0.5 * r.bottomL, 0.01);
        EXPECT_NEAR (amplitudeAt (out.right, bottom - 441, bottom + 441, 1000.0, sr), 0.5 * r.bottomR, 0.01);
    }
}

struct FeedbackCase
{
    const char* name;
    int type;
    float feedback;
    // The first three echoes of a left impulse: channel (0 left, 1 right) and gain.
    int channel[3];
    double gain[3];
};

class FlangerFeedback : public ::testing::TestWithParam<FeedbackCase> {};

// At the fixed delay of 54 samples, "Feedback" 0 and 1 are -0.99 and +0.99:
// the line flanger subtracts each echo into the other channel, the tape
// flanger adds it into its own. Even at the ends the repeats die away.
TEST_P (FlangerFeedback, RepeatsHaveTheirSignAndDecay)
{
    const auto& c = GetParam();
    const float sr = 44100.0f;
    auto unit = makeUnit (sr);
    const auto p = flangerParams (0.0f, 0.0f, 0.0f, c.feedback);
    select (*unit, c.type, p);

    const int length = (int) (4.0f * sr);
    const auto inL = impulse ((size_t) length);
    const std::vector<float> inR ((size_t) length, 0.0f);
    const auto out = run (*unit, c.type, p, inL, inR);

    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE ("echo " + std::to_string (k + 1));
        const int at = 54 * (k + 1);
        const auto& on = c.channel[k] == 0 ? out.left : out.right;
        const auto& off = c.channel[k] == 0 ? out.right : out.left;
        EXPECT_NEAR (echoArea (on, at), c.gain[k], 0.02);
        // Only the high-pass undershoot of an earlier echo on this side.
        EXPECT_LT (std::abs (echoArea (off, at)), 0.02);
    }

    const int lastTenth = length - (int) (0.1f * sr);
    EXPECT_LT (peakOf (out.left.data(), lastTenth, length), 1.0e-6);
    EXPECT_LT (peakOf (out.right.data(), lastTenth, length), 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (
    Rows, FlangerFeedback,
    ::testing::Values (FeedbackCase { "Flanger_Full", 11, 1.0f, { 0, 1, 0 }, { 1.0, -0.99, 0.9801 } },
                       FeedbackCase { "Flanger_FullNegative", 11, 0.0f, { 0, 1, 0 }, { 1.0, 0.99, 0.9801 } },
                       FeedbackCase { "TapeFlanger_Full", 12, 1.0f, { 0, 0, 0 }, { 1.0, 0.99, 0.9801 } },
                       FeedbackCase { "TapeFlanger_FullNegative", 12, 0.0f, { 0, 0, 0 }, { 1.0, -0.99, 0.9801 } }),
    rowName<FeedbackCase>);

// ---------------------------------------------------------------------------
// Phasers.

struct PhaserCase
{
    const char* name;
    int type;
    float stages;
    int sections;
    float pitch;
    float q; // type 14
};

// The response of the chain with Width 0, from the textbook all-pass sections:
// type 13 a first-order section with its quarter turn where tan(ω/2) equals
// c = 15·2^(11·Pitch)/SR; type 14 the bilinear image of the analogue
// second-order all-pass at 15·2^(5·Pitch) Hz with Q 0.05 .. 0.95.
std::complex<double> chainResponse (const PhaserCase& c, double f, double sr)
{
    const double t = std::tan (pi * f / sr);
    const std::complex<double> j (0.0, 1.0);
    std::complex<double> h;
    if (c.type == fxPhaser)
    {
        const double k = 15.0 * std::exp2 (11.0 * c.pitch) / sr;
        h = (j * t - k) / (j * t + k);
    }
    else
    {
        const double f0 = 15.0 * std::exp2 (5.0 * c.pitch);
        const double w = t / std::tan (pi * f0 / sr);
        const double q = 0.9 * c.q + 0.05;
        h = (1.0 - w * w - j * w / q) / (1.0 - w * w + j * w / q);
    }
    return std::pow (h, c.sections);
}

class PhaserResponse : public ::testing::TestWithParam<PhaserCase> {};

// Wet only, the chain passes every frequency at full level; with the dry
// signal beside it (mix 0.5) it cuts notches where the chain turns the phase
// by an odd number of half turns and doubles where it comes back round. The
// right output is the one without the spread delay.
TEST_P (PhaserResponse, AllPassAloneAndNotchesWithTheDrySignal)
{
    const auto& c = GetParam();
    const float sr = 44100.0f;
    const auto p = phaserParams (c.stages, c.pitch, 0.0f, 0.0f, c.q);

    std::vector<double> frequencies { 50.0, 200.0, 700.0, 2000.0, 6000.0, 15000.0 };

    // The notches: frequencies where the chain's phase is an odd half turn.
    for (double f = 10.0; f < 20000.0; f *= 1.0005)
    {
        const double a = std::arg (chainResponse (c, f, sr));
        const double b = std::arg (chainResponse (c, f * 1.0005, sr));
        if (std::abs (a - b) > pi && std::abs (std::abs (chainResponse (c, f, sr) + 1.0)) < 0.01)
            frequencies.push_back (f);
    }
    ASSERT_GT (frequencies.size(), 6u) << "the chain should cut a notch somewhere";

    for (double f : frequencies)
    {
        SCOPED_TRACE ("at " + std::to_string (f) + " Hz");
        const int length = (int) sr / 2;
        const auto in = sine ((size_t) length, f, sr, 0.5f);

        auto wetUnit = makeUnit (sr);
        select (*wetUnit, c.type, p, wetOnly);
        const auto wet = run (*wetUnit, c.type, p, in, in, wetOnly);
        EXPECT_NEAR (amplitudeAt (wet.right, length / 2, length, f, sr), 0.5, 0.005);

        auto mixUnit = makeUnit (sr);
        select (*mixUnit, c.type, p, wetAndDry);
        const auto mixed = run (*mixUnit, c.type, p, in, in, wetAndDry);
        const double expected = 0.5 * std::abs (1.0 + chainResponse (c, f, sr));
        EXPECT_NEAR (amplitudeAt (mixed.right, length / 2, length, f, sr), expected, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rows, PhaserResponse,
    ::testing::Values (PhaserCase { "Phaser_TwoSections", 13, twoSections, 2, 0.8f, 0.0f },
                       PhaserCase { "Phaser_FourSections", 13, fourSections, 4, 0.7f, 0.0f },
                       PhaserCase { "Phaser_EightSections", 13, eightSections, 8, 0.9f, 0.0f },
                       PhaserCase { "AnaPhaser_OneSection_WideQ", 14, oneSection, 1, 1.0f, 0.0f },
                       PhaserCase { "AnaPhaser_OneSection_NarrowQ", 14, oneSection, 1, 1.0f, 1.0f },
                       PhaserCase { "AnaPhaser_EightSections", 14, eightSections, 8, 0.6f, 0.5f }),
    rowName<PhaserCase>);

// The notch of one second-order section sits at 15·2^(5·Pitch) Hz: 480 Hz at
// Pitch 1, whatever the Q.
TEST (PhaserNotch, AnaloguePhaserNotchAtItsCentre)
{
    const float sr = 44100.0f;
    for (float q : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("Q " + std::to_string (q));
        const auto p = phaserParams (oneSection, 1.0f, 0.0f, 0.0f, q);
        const int length = (int) sr;
        const auto in = sine ((size_t) length, 480.0, sr, 0.5f);
        auto unit = makeUnit (sr);
        select (*unit, 14, p, wetAndDry);
        const auto out = run (*unit, 14, p, in, in, wetAndDry);
        EXPECT_LT (amplitudeAt (out.right, length / 2, length, 480.0, sr), 0.002);
    }
}

// The left output is the right one, "Spread" samples later: 4·2^(8·v) + 1.
TEST (PhaserSpread, LeftOutputIsLate)
{
    struct Row
    {
        int type;
        float spread;
        int samples;
    };
    const Row rows[] { { 13, 0.0f, 5 }, { 13, 0.5f, 65 }, { 13, 1.0f, 1025 }, { 14, 0.0f, 5 }, { 14, 1.0f, 1025 } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE ("type " + std::to_string (r.type) + " spread " + std::to_string (r.spread));
        const auto p = phaserParams (fourSections, 0.6f, 0.5f, r.spread, 0.5f);
        auto unit = makeUnit (44100.0f);
        select (*unit, r.type, p);
        const auto in = noise (8192, 0.5f, 11);
        const auto out = run (*unit, r.type, p, in, in);

        EXPECT_LT (peakOf (out.left.data(), 0, r.samples), 1.0e-6);
        int mismatches = 0;
        for (int n = r.samples; n < 8192; ++n)
            mismatches += out.left[(size_t) n] != out.right[(size_t) (n - r.samples)];
        EXPECT_EQ (mismatches, 0);
        EXPECT_GT (peakOf (out.right.data(), 0, 8192), 0.1);
    }
}

// Full "Feedback" around a chain that passes DC unchanged (an even number of
// first-order sections, or any second-order chain) must not sum the input's
// DC without bound: the output settles, and dies away once the input stops.
TEST (PhaserFeedback, FullFeedbackSettlesAndDecays)
{
    struct Row
    {
        int type;
        float stages;
    };
    const Row rows[] { { 13, twoSections }, { 13, fourSections }, { 13, eightSections }, { 13, oneSection },
                       { 14, oneSection },  { 14, twoSections } };

    const float sr = 44100.0f;
    for (const auto& r : rows)
    {
        SCOPED_TRACE ("type " + std::to_string (r.type) + " stages " + std::to_string (r.stages));
        const auto p = phaserParams (r.stages, 1.0f, 1.0f, 0.0f, 1.0f);
        auto unit = makeUnit (sr);
        select (*unit, r.type, p);

        const int dcLength = (int) (2.0f * sr);
        const int length = dcLength + (int) (3.0f * sr);
        std::vector<float> in ((size_t) length, 0.0f);
        std::fill (in.begin(), in.begin() + dcLength, 0.01f);
        const auto out = run (*unit, r.type, p, in, in);

        // Steady: the last tenth of a second of DC holds one level.
        const int from = dcLength - (int) (0.1f * sr);
        const auto [lo, hi] = std::minmax_element (out.right.begin() + from, out.right.begin() + dcLength);
        EXPECT_LT (*hi - *lo, 1.0e-3);
        EXPECT_LT (peakOf (out.right.data(), 0, dcLength), 2.0);
        EXPECT_LT (peakOf (out.right.data(), length - (int) (0.1f * sr), length), 1.0e-5);
    }
}

// A high sweep with a wide swing and strong negative feedback moves the
// corners fast enough to pump the loop: from silence the output once grew
// to infinity and then NaN within a few thousand samples. It stays finite.
TEST (PhaserFeedback, AFastWideSweepWithStrongFeedbackStaysFinite)
{
    const float params[10] = { 0.305993f, 0.867085f, 0.934099f, 0.462734f, 0.00827975f,
                               0.97188f, 0.965932f, 0.942615f, 0.221386f, 0.249371f };
    auto unit = makeUnit (44100.0f);
    std::vector<float> left (1024), right (1024);

    for (int block = 0; block < 40; ++block)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        unit->setParameters (13, params, 0.357228f, 0.714786f, 0.138911f, 120.0);
        unit->processBlock (left.data(), right.data(), 1024);

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "block " << block << ", sample " << i;
    }
}

// ---------------------------------------------------------------------------
// Ring modulator.

// Carrier "Freq" 0.5 is 20·2^5 = 640 Hz: at 48 kHz exactly 75 samples a cycle.
constexpr float ringRate = 48000.0f;
constexpr int ringPeriod = 75;

Params ringParams (float wave, float freq, float amount)
{
    return { wave, freq, amount, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

struct CarrierCase
{
    const char* name;
    float wave;
    float amount;
    double (*carrier) (double phase);
    bool jumpsAtCycleStart; // skip the sample on the jump
};

class RingCarrier : public ::testing::TestWithParam<CarrierCase> {};

// A DC input of 0.5 shows the carrier itself: 0.5·(c·Amount + 1 − Amount),
// with the carrier one step into its cycle on the first sample. Ten minutes
// later (28.8 million samples) the carrier is still exactly on its cycle.
TEST_P (RingCarrier, ShapeAndPhaseHoldForMinutes)
{
    const auto& c = GetParam();
    auto unit = makeUnit (ringRate);
    const auto p = ringParams (c.wave, 0.5f, c.amount);
    select (*unit, fxRingMod, p);

    auto check = [&] (long start)
    {
        for (long n = start; n < start + 2 * ringPeriod; ++n)
        {
            if (n % 256 == 0)
                unit->setParameters (fxRingMod, p.data(), unityVolume, wetOnly, centrePan, 120.0);
            float l, r;
            unit->doFx (0.5f, 0.5f, l, r);
            const int k = (int) ((n + 1) % ringPeriod);
            if (c.jumpsAtCycleStart && k == 0)
                continue;
            const double expected = 0.5 * (c.carrier ((double) k / ringPeriod) * c.amount + 1.0 - c.amount);
            ASSERT_NEAR (l, expected, 1.0e-4) << "sample " << n;
            ASSERT_NEAR (r, expected, 1.0e-4) << "sample " << n;
        }
    };

    check (0);

    const long tenMinutes = 10L * 60L * (long) ringRate;
    for (long n = 2 * ringPeriod; n < tenMinutes; ++n)
    {
        if (n % 256 == 0)
            unit->setParameters (fxRingMod, p.data(), unityVolume, wetOnly, centrePan, 120.0);
        float l, r;
        unit->doFx (0.5f, 0.5f, l, r);
    }
    check (tenMinutes);
}

INSTANTIATE_TEST_SUITE_P (
    Rows, RingCarrier,
    ::testing::Values (
        CarrierCase { "Sine", 0.0f, 1.0f, [] (double ph) { return std::sin (twoPi * ph); }, false },
        CarrierCase { "SineHalfAmount", 0.0f, 0.5f, [] (double ph) { return std::sin (twoPi * ph); }, false },
        CarrierCase { "Saw", 0.25f, 1.0f, [] (double ph) { return 2.0 * ph - 1.0; }, true },
        CarrierCase { "Square", 0.5f, 1.0f, [] (double ph) { return ph < 0.5 ? -1.0 : 1.0; }, true },
        CarrierCase { "Triangle", 0.75f, 1.0f, [] (double ph) { return 1.0 - 2.0 * std::abs (1.0 - 2.0 * ph); }, false }),
    rowName<CarrierCase>);

// A 1 kHz sine times the 640 Hz sine carrier: the full amount leaves only the
// sidebands at 360 and 1640 Hz, half of it keeps half the input beside them,
// none passes the input unchanged.
TEST (RingSidebands, SineTimesSineGivesSumAndDifference)
{
    struct Row
    {
        float amount;
        double at1000, at360, at1640, at640;
    };
    const Row rows[] { { 1.0f, 0.0, 0.25, 0.25, 0.0 }, { 0.5f, 0.25, 0.125, 0.125, 0.0 }, { 0.0f, 0.5, 0.0, 0.0, 0.0 } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE ("amount " + std::to_string (r.amount));
        auto unit = makeUnit (ringRate);
        const auto p = ringParams (0.0f, 0.5f, r.amount);
        select (*unit, fxRingMod, p);
        const int length = (int) ringRate;
        const auto in = sine ((size_t) length, 1000.0, ringRate, 0.5f);
        const auto out = run (*unit, 15, p, in, in);

        for (const auto* x : { &out.left, &out.right })
        {
            EXPECT_NEAR (amplitudeAt (*x, 0, length, 1000.0, ringRate), r.at1000, 1.0e-3);
            EXPECT_NEAR (amplitudeAt (*x, 0, length, 360.0, ringRate), r.at360, 1.0e-3);
            EXPECT_NEAR (amplitudeAt (*x, 0, length, 1640.0, ringRate), r.at1640, 1.0e-3);
            EXPECT_NEAR (amplitudeAt (*x, 0, length, 640.0, ringRate), r.at640, 1.0e-3);
        }
    }
}

// "Type" 1 has no carrier: both outputs are twice the product of the two input
// channels, whatever the amount.
TEST (RingSidebands, NoCarrierMultipliesTheChannels)
{
    for (float amount : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("amount " + std::to_string (amount));
        auto unit = makeUnit (ringRate);
        const auto p = ringParams (1.0f, 0.5f, amount);
        select (*unit, fxRingMod, p);
        const auto inL = noise (4096, 0.9f, 3);
        const auto inR = noise (4096, 0.9f, 4);
        const auto out = run (*unit, 15, p, inL, inR);
        for (size_t n = 0; n < inL.size(); ++n)
        {
            ASSERT_NEAR (out.left[n], 2.0f * inL[n] * inR[n], 1.0e-6) << n;
            ASSERT_NEAR (out.right[n], 2.0f * inL[n] * inR[n], 1.0e-6) << n;
        }
    }
}

// The ring modulator's exact output for every carrier, pinned by hash, with
// the unit called in pieces of 1, 100 and 155 samples. Reworks of its loop for
// speed must leave every sample as it was.
TEST (RingGolden, OutputIsBitForBitAsBefore)
{
    struct Row
    {
        float wave, freq, amount;
        std::uint64_t hash;
    };
    const Row rows[] {
        { 0.0f, 0.55f, 0.8f, 0xa992dd45c337a400ull },  { 0.0f, 0.97f, 1.0f, 0x2fad9dd004af7c2eull }, { 0.25f, 0.3f, 0.6f, 0x64a539c6c09dd3f7ull },
        { 0.5f, 0.62f, 0.9f, 0xe703e42ad6a3bb1cull }, { 0.75f, 0.41f, 0.5f, 0x1e75f7466588b94bull }, { 1.0f, 0.5f, 0.7f, 0xa2f0087547e70b11ull },
    };

    for (const auto& r : rows)
    {
        const auto p = ringParams (r.wave, r.freq, r.amount);
        auto unit = makeUnit (44100.0f);
        select (*unit, fxRingMod, p);
        auto left = noise (44100, 0.8f, 81u);
        auto right = noise (44100, 0.8f, 83u);
        runInBlocks (*unit, fxRingMod, p, left, right, { 1, 100, 155 }, 0.6f, 0.3f);

        const auto hash = stereoBitHash (left, right);
        EXPECT_EQ (hash, r.hash) << "wave " << r.wave << " freq " << r.freq << ": 0x" << std::hex << hash;
    }
}

} // namespace modulationEffectsTest
