/*
 * Builds a TParaEQ from a plain Settings value, streams generated signals through it one sample at
 * a time, and compares the output with expected gains, with a second EQ or with a reference ladder
 * computed here. An EQ keeps its filter memory between calls to run, so a second call continues
 * the first signal. Tests that need a clean start build a new EQ, while the memory tests use the
 * carry-over on purpose. sineGainDb goes through run as well, so a measurement also moves the
 * filter state on.
 */
#include <gtest/gtest.h>

#include "dsp/TParaEQ.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The layer and master EQ, measured from the outside: the gain of steady sines
// at and around the band and cutoff frequencies, impulse and noise responses,
// which filter memory survives switching and rate changes, and the saturating
// ladders at levels far above full scale.

namespace tParaEQTest
{

using testing_support::noise;
using testing_support::sine;
using testing_support::twoPi;

constexpr float defaultRate = 44100.0f;

// Plain 0..1 parameter values for a frequency in Hz, a band gain in dB and a
// band width (Q = 2^(4 - 10 * width)).
float frequencyValue (double hz) { return (float) (std::log2 (hz / 20.0) / 10.0); }
// Maps -20..+20 dB linearly onto 0..1: +12 dB gives (12 + 20) / 40 = 0.8 and 0 dB gives 0.5.
// Nothing is clamped here.
float gainValue (double dB) { return (float) ((dB + 20.0) / 40.0); }
constexpr float wideQ = 0.5f;   // Q 0.5
constexpr float narrowQ = 0.3f; // Q 2
constexpr float sharpQ = 0.0f;  // Q 16

// The defaults are neutral: switched off, gain 0.5 for 0 dB, and frequency 0.5 for 20 * 2^5 = 640
// Hz.
struct Band
{
    bool on = false;
    float gain = 0.5f;
    float frequency = 0.5f;
    float width = wideQ;
};

// Everything is off by default, so a test names just what it changes. The unused cutoffs rest at
// their open ends: 1.0 is 20 * 2^10 = 20480 Hz for the low-pass, 0.0 is 20 Hz for the high-pass.
struct Settings
{
    std::array<Band, 3> bands {};
    bool lowPass = false;
    float lowPassFrequency = 1.0f;
    bool highPass = false;
    float highPassFrequency = 0.0f;
};

// Sends the whole set of values, as tests also do in mid-stream to change settings on an EQ that
// already holds memory. The EQ must be enabled by then, because band switches given while it is
// disabled are not kept.
void apply (TParaEQ& eq, const Settings& s)
{
    for (int b = 0; b < 3; ++b)
        eq.setParameters (b, s.bands[(size_t) b].on, s.bands[(size_t) b].gain, s.bands[(size_t) b].frequency,
                          s.bands[(size_t) b].width);
    eq.setPassFilters (s.lowPass, s.lowPassFrequency, s.highPass, s.highPassFrequency);
}

TParaEQ makeEq (const Settings& s, float rate = defaultRate)
{
    TParaEQ eq;
    // The order matters: prepare switches the EQ off, so enabled has to be set after it, and apply
    // has to come after enabled or the band switches would be lost.
    eq.prepare (rate);
    eq.enabled = true;
    apply (eq, s);
    return eq;
}

// Noise in [-0.5, 0.5).
std::vector<float> noise (size_t samples, unsigned seed = 12345)
{
    // Three arguments pick the imported overload. This one takes at most two, so the call does not
    // recurse.
    return noise (samples, 0.5f, seed);
}

// Runs the same signal through both channels and returns the left output; a
// right output that differs from the left fails the test.
std::vector<float> run (TParaEQ& eq, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        float left = in[i], right = in[i];
        eq.process (left, right);
        out[i] = left;
        // NaN never equals itself, so a NaN in both channels has to be let through explicitly. It
        // then reaches the caller, whose own check can report it as non-finite rather than as a
        // channel mismatch.
        if (! (left == right || (std::isnan (left) && std::isnan (right))))
        {
            // One failure is enough; the samples after the break stay zero in the returned vector.
            ADD_FAILURE() << "channels differ at sample " << i << ": " << left << " vs " << right;
            break;
        }
    }
    return out;
}

// Gain in dB of a steady sine at hz: half a second to settle, then one second
// (a whole number of cycles for whole-hertz frequencies) correlated with the
// input's own sine and cosine, so harmonics and offsets do not count.
double sineGainDb (TParaEQ& eq, double hz, float rate, double amplitude = 0.1)
{
    const int settle = (int) rate / 2;
    const int length = (int) rate;
    const auto out = run (eq, sine ((size_t) (settle + length), hz, rate, (float) amplitude));

    // For an output A * sin (phase + phi), the sums come to s = A * cos (phi) * length / 2 and c =
    // A * sin (phi) * length / 2. The root of their squares is therefore A * length / 2 whatever
    // the filter's phase shift, and the factor 2 / length leaves A. This holds over whole cycles,
    // where the other terms sum to zero.
    double s = 0.0, c = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double phase = twoPi * hz * (settle + i) / rate;
        s += out[(size_t) (settle + i)] * std::sin (phase);
        c += out[(size_t) (settle + i)] * std::cos (phase);
    }
    const double measured = 2.0 * std::sqrt (s * s + c * c) / length;
    return 20.0 * std::log10 (measured / amplitude);
}

// Walks the length of a, so b must be at least as long.
double maxAbsDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, (double) std::abs (a[i] - b[i]));
    return worst;
}

double peak (const std::vector<float>& v)
{
    double worst = 0.0;
    for (float x : v)
        worst = std::max (worst, (double) std::abs (x));
    return worst;
}

// Takes the first part by value, so it can be extended in place and handed back. A braced list
// such as { 1.0f } becomes a one-sample vector, which puts an impulse in front of the second
// signal.
std::vector<float> concat (std::vector<float> a, const std::vector<float>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The other two bands and both pass filters keep their defaults and stay off. The band index must
// be 0..2.
Settings oneBand (int band, float gain, float frequency, float width)
{
    Settings s;
    s.bands[(size_t) band] = { true, gain, frequency, width };
    return s;
}

// ---------------------------------------------------------------------------
// Peaking bands

struct GainCase
{
    float gain;
    double expectedDb;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GainCase. Failures then show the value instead of the raw bytes of the struct.
void PrintTo (const GainCase& c, std::ostream* os) { *os << "gain value " << c.gain; }

class TParaEQBandGain : public ::testing::TestWithParam<GainCase>
{
};

TEST_P (TParaEQBandGain, SineAtTheCentreGetsTheBandGain)
{
    // Every band in turn: each must apply its own gain at its own centre.
    for (int band = 0; band < 3; ++band)
    {
        auto eq = makeEq (oneBand (band, GetParam().gain, frequencyValue (1000.0), wideQ));
        EXPECT_NEAR (sineGainDb (eq, 1000.0, defaultRate), GetParam().expectedDb, 0.15) << "band " << band;
    }
}

INSTANTIATE_TEST_SUITE_P (TParaEQ, TParaEQBandGain,
                          ::testing::Values (GainCase { 0.8f, 12.0 },     // +12 dB
                                             GainCase { 0.2f, -12.0 },    // -12 dB
                                             GainCase { 0.5f, 0.0 },      // unity
                                             GainCase { 1.0f, 20.0 },     // top of the range
                                             GainCase { 1.7f, 20.0 },     // above the range: held at +20
                                             GainCase { 0.0f, -20.0 },    // bottom of the range
                                             GainCase { -0.4f, -20.0 })); // below the range: held at -20

struct CentreCase
{
    float frequency; // plain value
    double centreHz;
    float rate;
};

void PrintTo (const CentreCase& c, std::ostream* os) { *os << c.centreHz << " Hz at " << c.rate << " Hz"; }

class TParaEQBandCentre : public ::testing::TestWithParam<CentreCase>
{
};

TEST_P (TParaEQBandCentre, PeakSitsAtTheBandFrequencyAtAnyRate)
{
    const auto& p = GetParam();
    const auto settings = oneBand (1, gainValue (12.0), p.frequency, narrowQ);

    // One EQ per probe, all with the same settings, so no measurement starts with the ringing of
    // another.
    auto atCentre = makeEq (settings, p.rate);
    auto octaveBelow = makeEq (settings, p.rate);
    auto octaveAbove = makeEq (settings, p.rate);

    const double centre = sineGainDb (atCentre, p.centreHz, p.rate);
    EXPECT_NEAR (centre, 12.0, 0.3);
    // The drop is taken from the measured centre, not from the nominal 12 dB, so these two lines
    // test where the peak sits and not how high it is.
    EXPECT_LT (sineGainDb (octaveBelow, p.centreHz / 2.0, p.rate), centre - 4.0);
    EXPECT_LT (sineGainDb (octaveAbove, p.centreHz * 2.0, p.rate), centre - 4.0);
}

// Each row pairs a plain value with the centre it must give. Unheld, -0.5 would mean 20 * 2^-5 =
// 0.625 Hz, so a peak measured at 20 Hz shows that the value was limited.
INSTANTIATE_TEST_SUITE_P (TParaEQ, TParaEQBandCentre,
                          ::testing::Values (CentreCase { frequencyValue (1000.0), 1000.0, 44100.0f },
                                             CentreCase { frequencyValue (250.0), 250.0, 48000.0f },
                                             CentreCase { frequencyValue (4000.0), 4000.0, 96000.0f },
                                             CentreCase { 0.0f, 20.0, 44100.0f },     // bottom of the range
                                             CentreCase { -0.5f, 20.0, 44100.0f })); // below it: held at 20 Hz

TEST (TParaEQ, BandsAtZeroDbAreFlat)
{
    Settings s;
    // The bands are switched on, with gain 0.5 for 0 dB. That is why a tolerance is used here,
    // whereas the test with everything off asks for exact equality.
    s.bands[0] = { true, 0.5f, frequencyValue (80.0), narrowQ };
    s.bands[1] = { true, 0.5f, frequencyValue (1000.0), wideQ };
    s.bands[2] = { true, 0.5f, frequencyValue (12000.0), 1.0f };
    auto eq = makeEq (s);

    // The 4095 zeros behind the impulse let any ringing show by itself before the noise starts.
    std::vector<float> impulse (4096, 0.0f);
    impulse[0] = 1.0f;
    auto in = concat (impulse, noise (8192));
    // Float biquads with poles close to the unit circle leave rounding noise,
    // far below anything audible.
    EXPECT_LT (maxAbsDifference (run (eq, in), in), 1e-3);

    for (double hz : { 30.0, 80.0, 1000.0, 12000.0, 19000.0 })
    {
        auto sweep = makeEq (s);
        EXPECT_NEAR (sineGainDb (sweep, hz, defaultRate), 0.0, 0.01) << hz << " Hz";
    }
}

TEST (TParaEQ, WidthValuesOutsideTheRangeAreHeldAtItsEnds)
{
    // The held value and the end of the range must give the same coefficients, so the outputs are
    // compared bit for bit. Unheld, a width of 1.6 would mean Q = 2^-12 and -0.4 would mean Q =
    // 2^8.
    const auto in = concat ({ 1.0f }, noise (4096));
    for (auto [outside, end] : { std::pair { 1.6f, 1.0f }, std::pair { -0.4f, 0.0f } })
    {
        auto a = makeEq (oneBand (0, gainValue (12.0), frequencyValue (1000.0), outside));
        auto b = makeEq (oneBand (0, gainValue (12.0), frequencyValue (1000.0), end));
        EXPECT_EQ (run (a, in), run (b, in)) << "width " << outside;
    }
}

TEST (TParaEQ, BandsInSeriesAddTheirGains)
{
    Settings s;
    // Gains in series multiply, so their decibels add: three bands of 6 dB at one centre give 18
    // dB.
    for (int b = 0; b < 3; ++b)
        s.bands[(size_t) b] = { true, gainValue (6.0), frequencyValue (1000.0), wideQ };
    auto eq = makeEq (s);
    EXPECT_NEAR (sineGainDb (eq, 1000.0, defaultRate), 18.0, 0.3);
}

// ---------------------------------------------------------------------------
// Low- and high-pass ladders

struct PassCase
{
    const char* name;
    bool lowPass;
    float lowPassFrequency;
    bool highPass;
    float highPassFrequency;
    double probeHz;
    // The limits are inclusive. The -200 used for the cut rows still catches a silent output,
    // since log10 (0) is minus infinity and fails the lower bound.
    double minDb;
    double maxDb;
};

void PrintTo (const PassCase& c, std::ostream* os) { *os << c.name; }

class TParaEQPassFilters : public ::testing::TestWithParam<PassCase>
{
};

TEST_P (TParaEQPassFilters, GainOfASine)
{
    const auto& p = GetParam();
    Settings s;
    s.lowPass = p.lowPass;
    s.lowPassFrequency = p.lowPassFrequency;
    s.highPass = p.highPass;
    s.highPassFrequency = p.highPassFrequency;
    auto eq = makeEq (s);

    const double gain = sineGainDb (eq, p.probeHz, defaultRate);
    EXPECT_GE (gain, p.minDb);
    EXPECT_LE (gain, p.maxDb);
}

// 1000 Hz is log2 (50) / 10, about 0.564, as a plain value.
const float lp1k = frequencyValue (1000.0);
const float hp1k = frequencyValue (1000.0);

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. Among the limit rows, a low-pass value of 1.5 would be 20 * 2^15 = 655360 Hz if it
// were not held at the top.
INSTANTIATE_TEST_SUITE_P (
    TParaEQ, TParaEQPassFilters,
    ::testing::Values (
        PassCase { "LowPassPassesBelowItsCutoff", true, lp1k, false, 0.0f, 125.0, -0.5, 0.1 },
        PassCase { "LowPassCutsAboveItsCutoff", true, lp1k, false, 0.0f, 4000.0, -200.0, -24.0 },
        PassCase { "LowPassCutsFurtherAnOctaveOn", true, lp1k, false, 0.0f, 8000.0, -200.0, -45.0 },
        PassCase { "HighPassPassesAboveItsCutoff", false, 0.0f, true, hp1k, 8000.0, -0.5, 0.5 },
        // The high-pass is the input minus a low-passed copy, so it falls off
        // gently: about 6 dB per octave well below its cutoff.
        PassCase { "HighPassCutsBelowItsCutoff", false, 0.0f, true, hp1k, 125.0, -200.0, -6.0 },
        PassCase { "HighPassCutsFurtherTwoOctavesDown", false, 0.0f, true, hp1k, 31.0, -200.0, -18.0 },
        PassCase { "LowPassAboveTheRangeSitsAtTheTop", true, 1.5f, false, 0.0f, 5000.0, -0.5, 0.1 },
        PassCase { "HighPassBelowTheRangeSitsAtTheBottom", false, 0.0f, true, -1.0f, 300.0, -0.5, 0.5 },
        PassCase { "BandPassFromBothLadders", true, frequencyValue (4000.0), true, frequencyValue (250.0), 1000.0,
                   -1.5, 0.5 }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (TParaEQ, PassFrequenciesOutsideTheRangeAreHeldAtItsEnds)
{
    const auto in = concat ({ 0.5f }, noise (4096));
    for (auto [outside, end] : { std::pair { 1.4f, 1.0f }, std::pair { -0.7f, 0.0f } })
    {
        Settings a, b;
        // Both filters get the same value, so one pass of the loop covers the limit of each of
        // them.
        a.lowPass = a.highPass = b.lowPass = b.highPass = true;
        a.lowPassFrequency = a.highPassFrequency = outside;
        b.lowPassFrequency = b.highPassFrequency = end;
        auto eqA = makeEq (a);
        auto eqB = makeEq (b);
        EXPECT_EQ (run (eqA, in), run (eqB, in)) << "value " << outside;
    }
}

// ---------------------------------------------------------------------------
// Saturation of the ladders

// The ladder as it would run without any limit on its saturating stage.
struct UnlimitedLadder
{
    // The quiet-signal test compares this model with the EQ for equality after rounding to float.
    // The order of the operations and the tiny added constants are therefore part of the model and
    // should not be tidied away.
    double a, k, p;
    // Zeroed at construction, which matches an EQ fresh from prepare.
    double state[5] {}; // uPrev, y1..y4

    UnlimitedLadder (float value, float rate)
    {
        // The constant is rounded to float first and then widened, so it is not the same double as
        // 1e-15 written directly.
        const double d = (double) 1e-15f;
        const double f = 20.0 * std::pow (2.0, 10.0 * (double) value);
        const double t = f / (double) rate;
        // With a = 2 * p - 1 each stage passes a constant input at gain 2 * p / (1 + a) = 1. For
        // value 1 at 44100 Hz, t is 20480 / 44100 = 0.464, p is about 0.713 and a about 0.426.
        p = t * (2.0 - t);
        a = 2.0 * p - 1.0;
        // Apart from the tiny constant added below there is no feedback from the last stage to the
        // input, so the ladder has no resonance.
        k = 0.0;
        p += d;
        a += d;
        k += d;
    }

    double run (double x)
    {
        const double d = (double) 1e-15f;
        double sum = 0.0;
        // Runs at twice the sample rate: the same input is used for both steps and the two outputs
        // are averaged.
        for (int step = 0; step < 2; ++step)
        {
            // These are references into state, so the assignments at the end of the step write the
            // memory. All four new values must be worked out first, because each stage needs the
            // old output of the stage before it as well as the new one.
            auto& [uPrev, y1, y2, y3, y4] = state;
            const double u = x - k * y4 + d;
            const double n1 = (u + uPrev) * p - a * y1 + d;
            const double n2 = (n1 + y1) * p - a * y2 + d;
            const double n3 = (n2 + y2) * p - a * y3 + d;
            double n4 = (n3 + y3) * p - a * y4 + d;
            // The cubic peaks at about 0.943 for an input near 1.414 and then turns down: 3 gives
            // about -1.5 and 5 about -15.8. The shaped value is stored as y4 and enters the next
            // step, so once it is large it can grow without end.
            n4 = n4 - 0.166666 * n4 * n4 * n4;
            y1 = n1;
            y2 = n2;
            y3 = n3;
            y4 = n4;
            uPrev = u + d;
            sum += n4;
        }
        return sum * 0.5;
    }
};

TEST (TParaEQ, QuietSignalsThroughTheLaddersAreUntouchedByTheLimit)
{
    const float lowValue = frequencyValue (3000.0), highValue = frequencyValue (120.0);
    Settings s;
    s.lowPass = s.highPass = true;
    s.lowPassFrequency = lowValue;
    s.highPassFrequency = highValue;
    auto eq = makeEq (s);

    // -20 dBFS peak: a 1 kHz sine plus a low one, so both ladders have work.
    auto in = sine (22050, 1000.0, defaultRate, 0.07f);
    const auto low = sine (22050, 60.0, defaultRate, 0.03f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] += low[i];

    // Each ladder has its own memory, and the two are run in series like the filters they stand
    // for.
    UnlimitedLadder lowPass (lowValue, defaultRate), highPass (highValue, defaultRate);
    const auto out = run (eq, in);

    int mismatches = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double afterLow = lowPass.run ((double) in[i]);
        const double d = (double) 1e-15f;
        // The low-pass comes first. The high-pass then subtracts its own low-passed copy from that
        // result, and the tiny constant is added before rounding to float.
        const auto expected = (float) (afterLow - highPass.run (afterLow) + d);
        // Every mismatch is counted, but only the first five are printed.
        if (out[i] != expected && mismatches++ < 5)
            ADD_FAILURE() << "sample " << i << ": " << out[i] << " vs " << expected;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (TParaEQ, UnlimitedLadderWouldBlowUpOnAHotSine)
{
    // Why the limit exists: the bare cubic turns a +6 dBFS sine into NaN.
    UnlimitedLadder lowPass (1.0f, defaultRate);
    bool blewUp = false;
    // The short-circuit stops running the ladder once a non-finite value has appeared.
    for (float x : sine (44100, 1000.0, defaultRate, 2.0f))
        blewUp = blewUp || ! std::isfinite (lowPass.run (x));
    EXPECT_TRUE (blewUp);
}

struct HotCase
{
    const char* name;
    Settings settings;
};

// Gain value 1.0 is +20 dB, so three bands at 1 kHz make +60 dB, a factor of 1000. A sine of
// amplitude 10 at that frequency therefore reaches about 10000. A filter that is off gets the open
// end of its range as its cutoff.
Settings hotSettings (bool bands, bool lowPass, bool highPass)
{
    Settings s;
    if (bands)
        for (int b = 0; b < 3; ++b)
            s.bands[(size_t) b] = { true, 1.0f, frequencyValue (1000.0), wideQ };
    s.lowPass = lowPass;
    s.lowPassFrequency = lowPass ? frequencyValue (6000.0) : 1.0f;
    s.highPass = highPass;
    s.highPassFrequency = highPass ? frequencyValue (6000.0) : 0.0f;
    return s;
}

void PrintTo (const HotCase& c, std::ostream* os) { *os << c.name; }

class TParaEQHotInput : public ::testing::TestWithParam<HotCase>
{
};

TEST_P (TParaEQHotInput, StaysFiniteAndRecovers)
{
    const auto& settings = GetParam().settings;

    for (double amplitude : { 2.0, 10.0 }) // +6 dBFS and +20 dBFS
    {
        auto eq = makeEq (settings);
        const auto hot = concat (sine (22050, 1000.0, defaultRate, (float) amplitude), sine (22050, 150.0, defaultRate, (float) amplitude));
        const auto out = run (eq, hot);

        // This check has to come before peak, because std::max keeps its old value when compared
        // with NaN and the peak would look normal.
        const auto firstBad = std::find_if (out.begin(), out.end(), [] (float v) { return ! std::isfinite (v); });
        ASSERT_EQ (firstBad, out.end()) << "amplitude " << amplitude << ": non-finite at sample "
                                        << (firstBad - out.begin());

        // The low-pass's saturating stage tops out near 0.943.
        if (settings.lowPass && ! settings.highPass)
        {
            // Limited to the low-pass alone: with the high-pass on, a second ladder's output is
            // subtracted, so the bound need not hold.
            EXPECT_LE (peak (out), 0.95) << "amplitude " << amplitude;
        }

        // After a second of silence the filter behaves as if the burst never happened.
        run (eq, std::vector<float> (44100, 0.0f));
        auto fresh = makeEq (settings);
        const auto quiet = sine (4410, 1000.0, defaultRate, 0.001f);
        // The two runs use separate EQ objects, so the unspecified evaluation order of the
        // arguments does not matter.
        EXPECT_LT (maxAbsDifference (run (eq, quiet), run (fresh, quiet)), 1e-6) << "amplitude " << amplitude;
    }
}

INSTANTIATE_TEST_SUITE_P (TParaEQ, TParaEQHotInput,
                          ::testing::Values (HotCase { "Bands", hotSettings (true, false, false) },
                                             HotCase { "LowPass", hotSettings (false, true, false) },
                                             HotCase { "HighPass", hotSettings (false, false, true) },
                                             HotCase { "LowPassWideOpen", [] {
                                                          // Replaces the 6 kHz cutoff with the top of the
                                                          // range, the setting at which the unlimited ladder
                                                          // is shown to leave the finite range on a +6 dBFS
                                                          // sine.
                                                          auto s = hotSettings (false, true, false);
                                                          s.lowPassFrequency = 1.0f;
                                                          return s;
                                                      }() },
                                             HotCase { "Everything", hotSettings (true, true, true) }),
                          [] (const auto& row) { return std::string (row.param.name); });

// ---------------------------------------------------------------------------
// Bypass, switching and memory

TEST (TParaEQ, EverythingOffPassesTheInputExactly)
{
    auto eq = makeEq (Settings {});
    // The 1e-30 sample would be swallowed by even the 1e-15 constant the ladders add, so equality
    // shows that nothing at all is added to the signal.
    auto in = concat (noise (2048), { 0.0f, 1.0f, -1.0f, 3.5f, 1e-30f, -7.25e-3f });
    EXPECT_EQ (run (eq, in), in);
}

TEST (TParaEQ, DisabledEqLeavesTheSampleAndIgnoresBandSettings)
{
    TParaEQ eq;
    eq.prepare (defaultRate);
    ASSERT_FALSE (eq.enabled);

    const Settings boosted = oneBand (0, gainValue (12.0), frequencyValue (1000.0), wideQ);
    apply (eq, boosted);
    const auto in = sine (4410, 1000.0, defaultRate, 0.1f);
    EXPECT_EQ (run (eq, in), in);

    // The band switch given while disabled was not kept: enabling alone still passes.
    eq.enabled = true;
    // Only the pass filters are set here, so no band setting reaches the EQ after it was enabled.
    // Calling apply instead would send the boost again.
    eq.setPassFilters (false, 1.0f, false, 0.0f);
    EXPECT_EQ (run (eq, in), in);

    // Given again while enabled, it takes effect.
    apply (eq, boosted);
    EXPECT_NEAR (sineGainDb (eq, 1000.0, defaultRate), 12.0, 0.15);
}

TEST (TParaEQ, ChannelsAreFilteredIndependently)
{
    auto eq = makeEq (hotSettings (true, true, true));
    double rightPeak = 0.0, leftPeak = 0.0;
    // The channels carry different signals, which run would report as a failure, so process is
    // called directly.
    for (float x : sine (8820, 1000.0, defaultRate, 0.1f))
    {
        float left = x, right = 0.0f;
        eq.process (left, right);
        leftPeak = std::max (leftPeak, (double) std::abs (left));
        rightPeak = std::max (rightPeak, (double) std::abs (right));
    }
    EXPECT_GT (leftPeak, 0.1);
    // Not compared with exact zero, since the ladders add constants of about 1e-15 even to
    // silence.
    EXPECT_LT (rightPeak, 1e-9);
}

TEST (TParaEQ, SwitchingABandClearsThatBandsMemoryOnly)
{
    Settings both;
    // Q 16 makes the bands ring long after the noise stops, so the memory can be heard in the
    // silence.
    both.bands[0] = { true, gainValue (12.0), frequencyValue (300.0), sharpQ };
    both.bands[2] = { true, gainValue (12.0), frequencyValue (3000.0), sharpQ };
    Settings firstOnly = both;
    firstOnly.bands[2].on = false;

    const auto excite = noise (2000);
    const std::vector<float> silence (2000, 0.0f);

    // Band 2 switched off and on again after the excitation...
    auto toggled = makeEq (both);
    run (toggled, excite);
    toggled.setParameters (2, false, both.bands[2].gain, both.bands[2].frequency, both.bands[2].width);
    toggled.setParameters (2, true, both.bands[2].gain, both.bands[2].frequency, both.bands[2].width);
    const auto afterToggle = run (toggled, silence);

    // ...rings exactly like an EQ whose band 2 never saw the excitation,
    auto fresh2 = makeEq (firstOnly);
    run (fresh2, excite);
    // This also sends band 0 again with unchanged values. The exact match with the toggled EQ,
    // where band 0 was left alone, shows that repeating a setting does not clear its memory.
    apply (fresh2, both);
    const auto expected = run (fresh2, silence);
    EXPECT_EQ (afterToggle, expected);

    // band 0 kept ringing,
    EXPECT_GT (peak (afterToggle), 1e-3);

    // and without the switch band 2 would have rung on as well.
    auto untouched = makeEq (both);
    run (untouched, excite);
    EXPECT_GT (maxAbsDifference (run (untouched, silence), expected), 1e-4);
}

TEST (TParaEQ, SwitchingTheLowPassClearsTheHighPassMemory)
{
    Settings highOnly;
    highOnly.highPass = true;
    highOnly.highPassFrequency = frequencyValue (2000.0);
    Settings both = highOnly;
    both.lowPass = true;
    both.lowPassFrequency = frequencyValue (8000.0);

    // 100 Hz lies far below the 2 kHz cutoff, so the low-passed copy inside the high-pass follows
    // it and holds plenty of signal at the switch.
    const auto before = sine (2000, 100.0, defaultRate, 0.5f);
    const auto after = noise (2000, 99);

    auto switched = makeEq (highOnly);
    run (switched, before);
    // The high-pass settings stay the same; the low-pass switch is the one change, so it alone
    // accounts for the loss of the memory.
    apply (switched, both);

    auto fresh = makeEq (both);
    EXPECT_EQ (run (switched, after), run (fresh, after));

    // The high-pass had memory to lose: kept running, it differs from a fresh one.
    auto kept = makeEq (highOnly);
    run (kept, before);
    auto freshHigh = makeEq (highOnly);
    EXPECT_GT (maxAbsDifference (run (kept, after), run (freshHigh, after)), 1e-4);
}

TEST (TParaEQ, RateChangeRetunesAndKeepsTheMemory)
{
    const auto settings = oneBand (0, gainValue (12.0), frequencyValue (1000.0), sharpQ);
    auto eq = makeEq (settings, 44100.0f);
    run (eq, noise (2000));

    eq.followSampleRate (48000.0f);
    // The settings are sent again after the new rate. With the old coefficients the peak would
    // move to 1000 * 48000 / 44100, about 1088 Hz, and at Q 16 the reading at 1 kHz would fall
    // short.
    apply (eq, settings);
    EXPECT_GT (peak (run (eq, std::vector<float> (200, 0.0f))), 1e-3) << "ringing was cleared";

    // Now tuned for 48 kHz: the peak is at 1 kHz of the new rate.
    EXPECT_NEAR (sineGainDb (eq, 1000.0, 48000.0f), 12.0, 0.3);
}

TEST (TParaEQ, RateDifferencesBelowOneHertzAreIgnored)
{
    const auto settings = oneBand (0, gainValue (12.0), frequencyValue (1000.0), narrowQ);
    auto moved = makeEq (settings, 44100.0f);
    // Half a hertz would change the tuning by about one part in 88000, which the bit-for-bit
    // comparison below is meant to catch.
    moved.followSampleRate (44100.5f);
    apply (moved, settings);
    auto fixed = makeEq (settings, 44100.0f);

    const auto in = concat ({ 1.0f }, noise (2048));
    EXPECT_EQ (run (moved, in), run (fixed, in));
}

TEST (TParaEQ, PrepareClearsTheMemoryAndDisables)
{
    const auto settings = hotSettings (true, true, true);
    auto eq = makeEq (settings);
    run (eq, noise (2000));

    eq.prepare (defaultRate);
    EXPECT_FALSE (eq.enabled);
    // Without this, apply would have its band switches dropped and the silence below would prove
    // nothing about the bands' memory.
    eq.enabled = true;
    apply (eq, settings);
    EXPECT_LT (peak (run (eq, std::vector<float> (500, 0.0f))), 1e-9);
}

} // namespace tParaEQTest
