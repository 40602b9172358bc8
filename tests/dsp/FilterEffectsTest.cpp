#include <gtest/gtest.h>

#include "support/EffectUnitDriver.h"
#include "support/SignalMeasures.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// The filter types of the effect unit heard through the unit (return at unity,
// wet only, centre pan): each model of the "Filter" engine by its gain at
// chosen frequencies, its drive stage, comb delays and ring carrier; "Bass",
// "WahWah Delay" and "AutoWah" by the levels and echo positions they give.

namespace filterEffectsTest
{

using namespace testing_support;

// Plain value of the "Type" parameter that selects a model.
float modelValue (int model)
{
    return ((float) model + 0.5f) / 29.99f;
}

// Plain value of a cutoff (or any 20·2^(10·v) Hz control) in Hz.
float cutoffValue (double hz)
{
    return (float) (std::log2 (hz / 20.0) / 10.0);
}

std::vector<float> square (int length, int period, float amplitude)
{
    std::vector<float> x ((size_t) length);
    for (int n = 0; n < length; ++n)
        x[(size_t) n] = (n % period) < period / 2 ? amplitude : -amplitude;
    return x;
}

double dB (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// Runs a sine through a unit set to `type` and `p` (parameters set again every
// 256 samples, as the processor does per block) and returns the left output's
// gain in dB once the cutoff has glided in and the filter has settled.
double gainAt (int type, const Params& p, double hz, float sampleRate = 44100.0f, float amplitude = 0.25f)
{
    auto unit = makeUnit (sampleRate);
    select (*unit, type, p);

    const int length = (int) sampleRate;
    const auto in = sine (length, hz, sampleRate, amplitude);
    std::vector<float> out ((size_t) length);
    for (int n = 0; n < length; ++n)
    {
        if (n % 256 == 0)
            unit->setParameters (type, p.data(), unityVolume, wetOnly, centrePan, 120.0);
        float right;
        unit->doFx (in[(size_t) n], in[(size_t) n], out[(size_t) n], right);
    }
    return dB (amplitudeOf (out, length / 2) / amplitude);
}

Params filterParams (int model, double cutoffHz, float resonance, float vowel = 0.0f)
{
    Params p {};
    p[0] = modelValue (model);
    p[2] = cutoffValue (cutoffHz);
    p[3] = resonance;
    p[4] = vowel;
    p[9] = 0.5f; // no mod wheel amount
    return p;
}

//==============================================================================
// Most models run two sub-steps per sample and add them, so their pass bands
// sit at +3 dB (state-variable outputs times 0.7071) or +6 dB (ladder sums);
// the fixed biquads of the 12 LP2/HP2 and 24/36 models are damped at 2√2 and
// lie about 9 dB down at the corner.
struct ModelResponse
{
    int model;
    const char* name;
    // Gain in dB at 125 Hz, 1 kHz (the cutoff) and 8 kHz, no resonance.
    double low, atCutoff, high;
};

class FilterModelResponse : public ::testing::TestWithParam<ModelResponse> {};

TEST_P (FilterModelResponse, GainAtChosenFrequencies)
{
    const auto& row = GetParam();
    const auto p = filterParams (row.model, 1000.0, 0.0f);
    const double measured[3] { gainAt (fxFilter, p, 125.0), gainAt (fxFilter, p, 1000.0),
                               gainAt (fxFilter, p, 8000.0) };
    EXPECT_NEAR (measured[0], row.low, 0.5);
    EXPECT_NEAR (measured[1], row.atCutoff, 0.5);
    EXPECT_NEAR (measured[2], row.high, 0.5);
}

const ModelResponse modelResponses[] {
    { 1, "SixLP", -0.60, -10.17, -27.34 },
    { 2, "SixHP", -9.12, -0.64, -0.21 },
    { 3, "TwelveLP", 3.07, 2.99, -33.27 },
    { 4, "TwelveHP", -33.06, 2.99, 3.39 },
    { 5, "TwelveBP", -11.98, 6.00, -12.22 },
    { 6, "TwelveN", 3.21, 9.01, 3.50 },
    { 7, "TwelveLP2", -0.36, -8.69, -36.99 },
    { 8, "TwelveHP2", -36.66, -9.03, -0.38 },
    { 9, "TwelveBP2", -7.21, 10.78, -8.22 },
    { 10, "TwelveN2", -0.07, -57.93, -0.07 },
    { 11, "EighteenLP", 2.48, -7.17, -60.61 },
    { 12, "EighteenHP", -42.18, 2.35, 3.18 },
    { 13, "TwentyFourLP", 2.71, -5.68, -69.49 },
    { 14, "TwentyFourHP", -69.03, -6.06, 2.98 },
    { 15, "TwentyFourBP", -3.46, 5.18, -33.31 },
    { 16, "TwentyFourN", -2.62, -0.44, 0.06 },
    { 17, "TwentyFourLP2", 5.26, -1.97, -58.75 },
    { 18, "TwentyFourHP2", -2.74, 8.66, 6.02 },
    { 19, "TwentyFourBP2", -19.18, 16.74, -19.70 },
    { 20, "TwentyFourN2", 3.13, -55.17, 3.41 },
    { 21, "ThirtySixLP", 4.94, -10.58, -95.03 },
    { 22, "ThirtySixHP", -40.41, -7.02, -1.31 },
};

INSTANTIATE_TEST_SUITE_P (FilterEffects, FilterModelResponse, ::testing::ValuesIn (modelResponses),
                          [] (const auto& info) { return std::string (info.param.name); });


//==============================================================================
// Resonance lifts the response at the cutoff.

TEST (FilterEffects, ResonanceLiftsTheCutoff)
{
    // The ladders' peak lies a little above their nominal corner, and they
    // lose bass as the resonance rises, as ladders do.
    struct Row { int model; double peakHz; double lift; bool keepsBass; };
    const Row rows[] { { 3, 1000.0, 15.0, true },
                       { 7, 1000.0, 15.0, true },
                       { 13, 1000.0, 15.0, true },
                       { 17, 1200.0, 10.0, false },
                       { 21, 1200.0, 10.0, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("model " + std::to_string (row.model));
        const auto flat = filterParams (row.model, 1000.0, 0.0f);
        const auto resonant = filterParams (row.model, 1000.0, 1.0f);
        EXPECT_GT (gainAt (fxFilter, resonant, row.peakHz) - gainAt (fxFilter, flat, row.peakHz), row.lift);
        if (row.keepsBass)
        {
            EXPECT_NEAR (gainAt (fxFilter, resonant, 125.0), gainAt (fxFilter, flat, 125.0), 1.0);
        }
    }
}

// The corner stops rising at 0.4 of the rate (the one-pole stage at 0.2): a
// cutoff of 20480 Hz at 44.1 kHz filters like one of 17640 Hz.
TEST (FilterEffects, CornersStopAtTheirLimits)
{
    for (int model : { 1, 3, 7, 17 })
    {
        SCOPED_TRACE ("model " + std::to_string (model));
        const double top = gainAt (fxFilter, filterParams (model, 20480.0, 0.5f), 12000.0);
        const double limit = gainAt (fxFilter, filterParams (model, model == 1 ? 8820.0 : 17640.0, 0.5f), 12000.0);
        EXPECT_NEAR (top, limit, 0.05);
    }
}

//==============================================================================
// The drive stage alone (model 0).

TEST (FilterEffects, BypassLimitsAndDrives)
{
    struct Row { float drive; float in; float out; };
    const Row rows[] {
        { 0.0f, 0.5f, 0.5f },     // drive 0: unchanged inside [-1, 1]
        { 0.0f, 3.0f, 1.0f },     // and hard-limited outside it
        { 0.0f, -2.0f, -1.0f },
        { 0.5f, 0.001f, 0.015764f }, // drive 2^4 − 1: (x + 15x)/(15|x| + 1), nearly 16x
        { 0.5f, 0.5f, 0.941176f },   // saturating towards 1
        { 1.0f, -0.5f, -0.9961f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("drive " + std::to_string (row.drive) + " in " + std::to_string (row.in));
        auto unit = makeUnit (44100.0f);
        Params p {};
        p[0] = modelValue (0);
        p[1] = row.drive;
        select (*unit, fxFilter, p);
        float left = 0.0f, right = 0.0f;
        for (int n = 0; n < 16; ++n)
            unit->doFx (row.in, -row.in, left, right);
        EXPECT_NEAR (left, row.out, 2.0e-4f);
        EXPECT_NEAR (right, -row.out, 2.0e-4f);
    }
}

//==============================================================================
// Comb models: the delay is the rate over the cutoff, rounded up to whole
// samples, never below 3 and never a whole history (8192 samples).

struct CombRow
{
    const char* name;
    float sampleRate;
    double cutoffHz;
    int delay;
};

class FilterComb : public ::testing::TestWithParam<CombRow> {};

TEST_P (FilterComb, EchoesAtTheCutoffPeriod)
{
    const auto& row = GetParam();

    for (int model : { 23, 24 })
    {
        SCOPED_TRACE ("model " + std::to_string (model));
        auto unit = makeUnit (row.sampleRate);
        const auto p = filterParams (model, row.cutoffHz, 1.0f);
        select (*unit, fxFilter, p);

        // Let the cutoff glide in on silence, then send an impulse.
        float left, right;
        for (int n = 0; n < 20000; ++n)
            unit->doFx (0.0f, 0.0f, left, right);

        const int length = 3 * row.delay + 10;
        std::vector<float> out ((size_t) length);
        for (int n = 0; n < length; ++n)
        {
            unit->doFx (n == 0 ? 0.5f : 0.0f, 0.0f, out[(size_t) n], right);
            EXPECT_LT (std::abs (right), 1.0e-6f);
        }

        // Feedback r^(1/4) at the most resonance (r = 0.95); negative for "Comb -".
        const float feedback = (model == 24 ? -1.0f : 1.0f) * std::pow (0.95f, 0.25f);
        EXPECT_NEAR (peakOf (out.data(), 0, row.delay), 0.0, 1.0e-6);
        EXPECT_NEAR (out[(size_t) row.delay], 0.5f, 1.0e-5f);
        EXPECT_NEAR (peakOf (out.data(), row.delay + 1, 2 * row.delay), 0.0, 1.0e-6);
        EXPECT_NEAR (out[(size_t) (2 * row.delay)], 0.5f * feedback, 1.0e-4f);
        EXPECT_NEAR (out[(size_t) (3 * row.delay)], 0.5f * feedback * feedback, 1.0e-4f);
    }
}

const CombRow combRows[] {
    { "At1kHz", 44100.0f, 1000.0, 45 },     // 44.1 samples, rounded up
    { "At20Hz48k", 48000.0f, 20.0, 2400 },
    { "Highest", 44100.0f, 20480.0, 3 },    // 2.15 samples
    { "LowRate", 32000.0f, 20480.0, 3 },    // 1.56 samples, raised to the shortest
    { "Longest192k", 192000.0f, 20.0, 8191 }, // 9600 samples, held inside the history
};

INSTANTIATE_TEST_SUITE_P (FilterEffects, FilterComb, ::testing::ValuesIn (combRows),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The ring model's carrier: its frequency is the cutoff, and after ten
// minutes it is still exactly where a steady carrier would be.

TEST (FilterEffects, RingCarrierHoldsItsPhase)
{
    const float sampleRate = 44100.0f;
    auto unit = makeUnit (sampleRate);
    const auto p = filterParams (28, 1000.0, 1.0f); // depth 0.95
    select (*unit, fxFilter, p);

    const float target = p[2];
    const double step = (double) (20.0f * std::exp2 (10.0f * target) * 6.28318f / sampleRate + 1.0e-15f);
    const double depth = 0.95;

    const std::int64_t tenMinutes = (std::int64_t) (600 * 44100);
    const int window = 4410;
    std::vector<float> late ((size_t) window);
    float right;
    for (std::int64_t n = 0; n < tenMinutes + window; ++n)
    {
        float left;
        unit->doFx (0.5f, 0.5f, left, right);
        if (n >= tenMinutes)
        {
            late[(size_t) (n - tenMinutes)] = left;
        }
        else if (n == 1000)
        {
            EXPECT_NEAR (left, 0.5 * ((1.0 - depth) + depth * std::sin (1000.0 * step)), 1.0e-4);
        }
    }

    double worst = 0.0;
    for (int i = 0; i < window; ++i)
    {
        const double n = (double) (tenMinutes + i);
        const double expected = 0.5 * ((1.0 - depth) + depth * std::sin (std::fmod (n * step, twoPi)));
        worst = std::max (worst, std::abs (late[(size_t) i] - expected));
    }
    EXPECT_LT (worst, 2.0e-3);

    // 1000 Hz: count the carrier's periods around its mean.
    for (auto& x : late)
        x -= 0.5f * (float) (1.0 - depth);
    EXPECT_NEAR (frequencyOf (late.data(), 0, window, sampleRate), 1000.0, 1.0);
}

//==============================================================================
// A new model starts from silent memories.

TEST (FilterEffects, ModelChangeClearsTheMemories)
{
    auto unit = makeUnit (44100.0f);
    auto p = filterParams (3, 300.0, 1.0f);
    select (*unit, fxFilter, p);

    const auto loud = noise (20000, 1.0f, 7u);
    float left, right;
    for (float x : loud)
        unit->doFx (x, x, left, right);

    // Same family (the state-variable filter): without the clearing, the high
    // output would ring on with what the low-pass left behind.
    p[0] = modelValue (4);
    unit->setParameters (fxFilter, p.data(), unityVolume, wetOnly, centrePan, 120.0);
    double peak = 0.0;
    for (int n = 0; n < 4000; ++n)
    {
        unit->doFx (0.0f, 0.0f, left, right);
        if (n >= 4)
            peak = std::max (peak, (double) std::abs (left));
    }
    EXPECT_LT (peak, 1.0e-6);
}

//==============================================================================
// Formant banks.

TEST (FilterEffects, VowelPositionsMoveTheFormants)
{
    // A cutoff of 440 Hz leaves the formants where the vowels have them. Each
    // row probes one of the vowel's formants against a frequency where it has
    // none; past U the bank blends back to A.
    struct Row { const char* vowel; float position; double formantHz, elsewhereHz; };
    const Row rows[] { { "A", 0.0f, 1080.0, 350.0 },  { "E", 0.2f, 1700.0, 650.0 },
                       { "I", 0.4f, 1870.0, 800.0 },  { "O", 0.6f, 800.0, 1080.0 },
                       { "U", 0.8f, 350.0, 1080.0 },  { "A again", 1.0f, 1080.0, 350.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.vowel);
        const auto p = filterParams (25, 440.0, 0.5f, row.position);
        EXPECT_GT (gainAt (fxFilter, p, row.formantHz) - gainAt (fxFilter, p, row.elsewhereHz), 6.0);
    }
}

TEST (FilterEffects, SpreadSplitsTheFormantBands)
{
    // "Form2" puts two bands an octave below the cutoff and two an octave above
    // at spread 0.5; at 0 all four sit on it.
    const auto together = filterParams (26, 1000.0, 0.7f, 0.0f);
    const auto apart = filterParams (26, 1000.0, 0.7f, 0.5f);
    EXPECT_GT (gainAt (fxFilter, together, 1000.0) - gainAt (fxFilter, together, 500.0), 6.0);
    EXPECT_GT (gainAt (fxFilter, apart, 500.0) - gainAt (fxFilter, apart, 1000.0), 6.0);
    EXPECT_GT (gainAt (fxFilter, apart, 2000.0) - gainAt (fxFilter, apart, 1000.0), 6.0);

    // "Form4" spreads its four bands evenly in octaves: at spread 1 they sit
    // at 1/4, 0.63, 1.59 and 4 times the cutoff, none on it.
    const auto four = filterParams (27, 1000.0, 0.7f, 1.0f);
    const double between = gainAt (fxFilter, four, 1000.0);
    for (double band : { 250.0, 630.0, 1587.0, 4000.0 })
        EXPECT_GT (gainAt (fxFilter, four, band) - between, 6.0) << band;
}

//==============================================================================
// The LFO moves the cutoff; at depth 0 the level holds.

TEST (FilterEffects, LfoSweepsTheCutoff)
{
    const auto levelSwing = [] (float depth)
    {
        auto unit = makeUnit (44100.0f);
        auto p = filterParams (3, 1000.0, 0.0f);
        p[5] = 0.0f;   // sine
        p[6] = depth;  // depth²
        p[7] = 1.0f;   // 6.875 Hz
        select (*unit, fxFilter, p);

        const int length = 44100;
        const auto in = sine (length, 4000.0, 44100.0, 0.25f);
        double lowest = 1.0e9, highest = 0.0;
        float left, right;
        double sum = 0.0;
        for (int n = 0; n < length; ++n)
        {
            unit->doFx (in[(size_t) n], in[(size_t) n], left, right);
            sum += (double) left * left;
            // Short-time level over 441 samples (ten cycles of the sine).
            if (n % 441 == 440)
            {
                if (n > length / 4)
                {
                    lowest = std::min (lowest, sum);
                    highest = std::max (highest, sum);
                }
                sum = 0.0;
            }
        }
        return 10.0 * std::log10 (highest / lowest);
    };

    EXPECT_LT (levelSwing (0.0f), 0.1);
    EXPECT_GT (levelSwing (1.0f), 20.0);
}

//==============================================================================
// Every model stays finite and bounded at its hardest settings, and dies away.

class FilterModelStability : public ::testing::TestWithParam<int> {};

TEST_P (FilterModelStability, HardestSettingsStayBounded)
{
    const int model = GetParam();
    const bool isComb = model == 23 || model == 24;
    const bool isLadder = (model >= 15 && model <= 18) || model == 21 || model == 22;

    for (float sampleRate : { 44100.0f, 96000.0f })
        for (float resonance : { 0.9f, 1.0f })
            for (float cutoff : { 0.0f, 0.3f, 0.75f, 1.0f })
            {
                SCOPED_TRACE ("rate " + std::to_string (sampleRate) + " resonance " + std::to_string (resonance)
                              + " cutoff " + std::to_string (cutoff));
                auto unit = makeUnit (sampleRate);
                Params p {};
                p[0] = modelValue (model);
                p[1] = 1.0f; // full drive
                p[2] = cutoff;
                p[3] = resonance;
                p[4] = 0.5f;
                p[9] = 0.5f;
                select (*unit, fxFilter, p);

                // Loud noise on the left, a full-scale square on the right.
                const int loudLength = (int) sampleRate / 2;
                const auto hiss = noise ((size_t) loudLength, 4.0f, 11u);
                const auto buzz = square (loudLength, 97, 1.0f);
                double peak = 0.0;
                bool finite = true;
                float left, right;
                for (int n = 0; n < loudLength; ++n)
                {
                    unit->doFx (hiss[(size_t) n], buzz[(size_t) n], left, right);
                    finite = finite && std::isfinite (left) && std::isfinite (right);
                    peak = std::max ({ peak, (double) std::abs (left), (double) std::abs (right) });
                }

                double tail = 0.0;
                const int quietLength = 2 * (int) sampleRate;
                for (int n = 0; n < quietLength; ++n)
                {
                    unit->doFx (0.0f, 0.0f, left, right);
                    finite = finite && std::isfinite (left) && std::isfinite (right);
                    if (n >= quietLength - (int) sampleRate / 10)
                        tail = std::max ({ tail, (double) std::abs (left), (double) std::abs (right) });
                }

                EXPECT_TRUE (finite);
                EXPECT_LT (peak, 150.0);
                // Two seconds after the input stops: the combs (up to 2205
                // samples at 0.987) are still dying away, and a ladder at full
                // resonance sings on at a bounded level, as ladders do; every
                // other model has fallen silent.
                if (isComb)
                    EXPECT_LT (tail, 0.8 * peak);
                else if (isLadder && resonance == 1.0f)
                    EXPECT_LT (tail, 3.5);
                else
                    EXPECT_LT (tail, 0.05);
            }
}

INSTANTIATE_TEST_SUITE_P (FilterEffects, FilterModelStability, ::testing::Range (0, 29));

//==============================================================================
// "Bass": the band below the corner is driven and boosted, the rest passes.

struct BassRow
{
    const char* name;
    float corner, preBoost, drive, postBoost;
    double hz;
    float amplitude;
    double expectedDb, tolerance;
};

class BassEffect : public ::testing::TestWithParam<BassRow> {};

TEST_P (BassEffect, GainOfTheBands)
{
    const auto& row = GetParam();
    Params p {};
    p[0] = row.corner;
    p[1] = row.preBoost;
    p[2] = row.drive;
    p[3] = row.postBoost;
    EXPECT_NEAR (gainAt (fxBass, p, row.hz, 44100.0f, row.amplitude), row.expectedDb, row.tolerance);
}

// The corner is a one-pole coefficient of 40·2^(5·v) Hz over the rate, so
// the band splits about 2π lower: at "Freq" 1 (1280 Hz) near 205 Hz.
const BassRow bassRows[] {
    // Post-boost 0: only the part above the corner remains.
    { "HighsPass", 0.4f, 0.0f, 0.0f, 0.0f, 8000.0, 0.25f, 0.0, 0.1 },
    { "LowsRemoved", 1.0f, 0.0f, 0.0f, 0.0f, 20.0, 0.25f, -20.2, 1.0 },
    // Post-boost 0.5 (0 dB) and no drive: the low band comes back, twice low-passed.
    { "LowsBack", 1.0f, 0.0f, 0.0f, 0.5f, 20.0, 0.25f, 0.0, 0.5 },
    // Post-boost 1 (+30 dB) on a quiet low sine.
    { "LowsBoosted", 1.0f, 0.0f, 0.0f, 1.0f, 20.0, 0.01f, 30.0, 1.0 },
};

INSTANTIATE_TEST_SUITE_P (FilterEffects, BassEffect, ::testing::ValuesIn (bassRows),
                          [] (const auto& info) { return std::string (info.param.name); });


// Pre-boost +30 dB into the saturator holds the low band near full scale, so
// a quiet and a four times louder bass line come out alike.
TEST (FilterEffects, BassSaturationHoldsTheLowBand)
{
    Params p {};
    p[0] = 1.0f;
    p[1] = 1.0f;
    p[2] = 0.5f;
    p[3] = 0.5f;
    const double quiet = gainAt (fxBass, p, 20.0, 44100.0f, 0.05f) + dB (0.05);
    const double loud = gainAt (fxBass, p, 20.0, 44100.0f, 0.2f) + dB (0.2);
    EXPECT_NEAR (quiet, loud, 1.0);
    EXPECT_NEAR (quiet, 3.0, 1.0); // a square wave of ±1: its RMS as a sine amplitude
}


//==============================================================================
// "WahWah Delay" and "AutoWah": the swept filter at rest, by its gain.

struct WahRow
{
    const char* name;
    int type;
    Params p;
    double hz;
    float amplitude;
    double expectedDb, tolerance;
};

class WahResponse : public ::testing::TestWithParam<WahRow> {};

TEST_P (WahResponse, GainAtRest)
{
    const auto& row = GetParam();
    EXPECT_NEAR (gainAt (row.type, row.p, row.hz, 44100.0f, row.amplitude), row.expectedDb, row.tolerance);
}

// WahWah Delay with "Low Freq" = "High Freq" = 0.5 (640 Hz), no resonance and
// the echo silent: a steady low-pass at +3 dB in its pass band.
constexpr Params steadyWah { 0.5f, 0.5f, 0.0f, 0.0f, 0.7f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f };
// AutoWah with "Amount" 0 stays at "Low Freq" (640 Hz); "Type" picks the
// low-pass (+3 dB pass band) or the band-pass (+6 dB at its centre).
constexpr Params restingLowPass { 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f };
constexpr Params restingBandPass { 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f };

const WahRow wahRows[] {
    { "WahPassBand", fxWahWahDelay, steadyWah, 100.0, 0.25f, 3.0, 0.3 },
    { "WahStopBand", fxWahWahDelay, steadyWah, 5000.0, 0.25f, -30.0, 3.0 },
    { "AutoLowPassQuiet", fxAutoWah, restingLowPass, 100.0, 0.01f, 3.0, 0.3 },
    { "AutoLowPassLoud", fxAutoWah, restingLowPass, 100.0, 0.5f, 3.0, 0.3 },
    { "AutoLowPassStop", fxAutoWah, restingLowPass, 5000.0, 0.5f, -30.0, 3.0 },
    { "AutoBandPassCentre", fxAutoWah, restingBandPass, 640.0, 0.25f, 6.0, 0.5 },
    { "AutoBandPassBelow", fxAutoWah, restingBandPass, 80.0, 0.25f, -12.0, 2.0 },
};

INSTANTIATE_TEST_SUITE_P (FilterEffects, WahResponse, ::testing::ValuesIn (wahRows),
                          [] (const auto& info) { return std::string (info.param.name); });

// One follower, fed by both channels, opens the AutoWah: a quiet 3 kHz probe
// on the right passes while the left is loud and is held back while it is
// quiet.
TEST (FilterEffects, AutoWahFollowsBothChannels)
{
    const auto probeGain = [] (float leftAmplitude)
    {
        auto unit = makeUnit (44100.0f);
        const Params p { 0.0f, 0.3f, 1.0f, 1.0f, 0.0f, 0.3f };
        select (*unit, fxAutoWah, p);
        const int length = 44100;
        const auto probe = sine (length, 3000.0, 44100.0, 0.001f);
        const auto drive = sine (length, 50.0, 44100.0, leftAmplitude);
        std::vector<float> right ((size_t) length);
        float left;
        for (int n = 0; n < length; ++n)
            unit->doFx (drive[(size_t) n], probe[(size_t) n], left, right[(size_t) n]);
        return dB (amplitudeOf (right, length / 2) / 0.001);
    };

    EXPECT_NEAR (probeGain (0.5f), 3.0, 1.0);
    EXPECT_LT (probeGain (0.0f), -20.0);
}

//==============================================================================
// The WahWah Delay's echo.

struct EchoRow
{
    const char* name;
    float length; // "Delay Len"
    double bpm;
    int delay;    // samples
};

class WahEcho : public ::testing::TestWithParam<EchoRow> {};

TEST_P (WahEcho, RepeatsInTimeWithTheSong)
{
    const auto& row = GetParam();
    auto unit = makeUnit (44100.0f);
    // Wide open (held at 0.2 of the rate), echo at full volume, feedback 0.5.
    const Params p { 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, row.length, 0.5f, 1.0f };
    select (*unit, fxWahWahDelay, p, row.bpm);

    const int length = 3 * row.delay;
    std::vector<float> out ((size_t) length);
    float right;
    for (int n = 0; n < length; ++n)
        unit->doFx (n == 0 ? 1.0f : 0.0f, 0.0f, out[(size_t) n], right);

    // The wah's own answer, then the same answer once per delay, halving.
    const int direct = peakIndex (std::vector<float> (out.begin(), out.begin() + row.delay / 2));
    const float directPeak = out[(size_t) direct];
    EXPECT_NEAR (out[(size_t) (direct + row.delay)], directPeak, 1.0e-5f);
    EXPECT_NEAR (out[(size_t) (direct + 2 * row.delay)], 0.5f * directPeak, 1.0e-5f);
    EXPECT_LT (peakOf (out.data(), row.delay / 2, direct + row.delay - 40), 1.0e-4);
}

const EchoRow echoRows[] {
    { "EighthAt120", 0.5f, 120.0, 11026 },     // 88200 / 8 + 1
    { "EighthAt90", 0.5f, 90.0, 14701 },       // 117600 / 8 + 1
    { "SixteenthAt126", 0.3f, 126.0, 5251 },  // 84000 / 16 + 1
};

INSTANTIATE_TEST_SUITE_P (FilterEffects, WahEcho, ::testing::ValuesIn (echoRows),
                          [] (const auto& info) { return std::string (info.param.name); });

// "Delay Feed" 1 is held just below unity, so the repeats die away.
TEST (FilterEffects, WahEchoAtFullFeedbackDecays)
{
    auto unit = makeUnit (44100.0f);
    const Params p { 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f }; // 1/48 bar
    select (*unit, fxWahWahDelay, p, 126.0);
    const int delay = 1751; // 84000 / 48 + 1

    const int repeats = 100;
    std::vector<float> out ((size_t) (delay * (repeats + 1)));
    float right;
    for (size_t n = 0; n < out.size(); ++n)
    {
        if (n % 512 == 0)
            unit->setParameters (fxWahWahDelay, p.data(), unityVolume, wetOnly, centrePan, 126.0);
        unit->doFx (n == 0 ? 1.0f : 0.0f, 0.0f, out[n], right);
    }

    const int direct = peakIndex (std::vector<float> (out.begin(), out.begin() + delay / 2));
    const float first = out[(size_t) (direct + delay)];
    const float last = out[(size_t) (direct + repeats * delay)];
    EXPECT_NEAR (last / first, std::pow (0.999, repeats - 1), 1.0e-3);
}

// A new delay length glides when it is within a factor of ten of the old one
// and jumps otherwise.
TEST (FilterEffects, WahEchoLengthGlidesOrJumps)
{
    struct Row { const char* name; float from, to; float target; bool jumps; };
    const Row rows[] {
        { "EighthToDottedEighth", 0.5f, 0.567f, 16538.5f, false }, // 1/8 → 3/16 bar
        { "ThreeQuartersToA48th", 0.967f, 0.0f, 1838.5f, true },   // 3/4 → 1/48 bar
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto unit = makeUnit (44100.0f);
        Params p { 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, row.from, 0.0f, 1.0f };
        select (*unit, fxWahWahDelay, p);
        float left, right;
        for (int n = 0; n < 64; ++n)
            unit->doFx (0.0f, 0.0f, left, right);
        const float before = unit->echoTime;

        p[7] = row.to;
        unit->setParameters (fxWahWahDelay, p.data(), unityVolume, wetOnly, centrePan, 120.0);
        for (int n = 0; n < 4; ++n)
            unit->doFx (0.0f, 0.0f, left, right);

        if (row.jumps)
        {
            EXPECT_FLOAT_EQ (unit->echoTime, row.target);
        }
        else
        {
            // One control step moves a hundredth of the way...
            EXPECT_NEAR (unit->echoTime, 0.99f * before + 0.01f * row.target, 0.5f);
            // ...and after a few thousand samples it has arrived.
            for (int n = 0; n < 8000; ++n)
                unit->doFx (0.0f, 0.0f, left, right);
            EXPECT_NEAR (unit->echoTime, row.target, 0.5f);
        }
    }
}

//==============================================================================
// Every model's exact output over a second of hot noise with the drive, the
// resonance and the LFO moving the cutoff, run in blocks with the settings
// stored before each, as the processor runs it. The models' inner steps get
// reworked for speed; such a rework must leave every sample bit for bit as it
// was. A deliberate change of a model's sound regenerates its hash.
struct ModelGolden
{
    int model;
    std::uint64_t hash;
};

class FilterModelGolden : public ::testing::TestWithParam<ModelGolden> {};

TEST_P (FilterModelGolden, OutputIsBitForBitAsBefore)
{
    const auto& row = GetParam();
    auto p = filterParams (row.model, 1500.0, 0.8f, 0.4f);
    p[1] = 0.4f;  // drive
    p[5] = 0.3f;  // LFO wave
    p[6] = 0.7f;  // LFO depth
    p[7] = 0.55f; // LFO rate

    auto unit = makeUnit (44100.0f);
    select (*unit, fxFilter, p);
    auto left = noise (44100, 0.9f, 41u);
    auto right = noise (44100, 0.9f, 43u);
    runInBlocks (*unit, fxFilter, p, left, right);

    const auto hash = stereoBitHash (left, right);
    EXPECT_EQ (hash, row.hash) << "model " << row.model << ": 0x" << std::hex << hash;
}

void PrintTo (const ModelGolden& row, std::ostream* os)
{
    *os << "model " << row.model;
}

const ModelGolden modelGoldens[] {
    { 0, 0x781e4a867a938b52ull },
    { 1, 0x873b74918d4ff07dull },
    { 2, 0x744b647be1be2586ull },
    { 3, 0x6da1246c57dde7b4ull },
    { 4, 0x50bfaf5d3dad0c2aull },
    { 5, 0x9912964c5ab9a5cbull },
    { 6, 0xf5f12dac1ea48a09ull },
    { 7, 0xaf03729443384607ull },
    { 8, 0x75bd410812062546ull },
    { 9, 0x1cfc5d12b440bd0full },
    { 10, 0x114ab1725f430da2ull },
    { 11, 0x787e87b381e61a7ull },
    { 12, 0xedfac711008188d9ull },
    { 13, 0x3598f8659e4cb168ull },
    { 14, 0x12e43194f1092c82ull },
    { 15, 0xc5f39e9c5ef3b29cull },
    { 16, 0x54b3f1512307561ull },
    { 17, 0xf74394ac1c0b81eull },
    { 18, 0x6bedbc03d314df69ull },
    { 19, 0x9d527ed6c8cc0b6ull },
    { 20, 0x8f28c7b4d0a0eee6ull },
    { 21, 0x982217883290f8b1ull },
    { 22, 0x5086af9611c22bd0ull },
    { 23, 0xb9154857b411b41ull },
    { 24, 0x31e82c8c146e0b4full },
    { 25, 0x5d77c0c56a6cb54full },
    { 26, 0xfe7ad451cd2bfbcull },
    { 27, 0xaa2f1120b9dd4f36ull },
    { 28, 0x58f66e40c420bc36ull },
};

INSTANTIATE_TEST_SUITE_P (FilterModels, FilterModelGolden, ::testing::ValuesIn (modelGoldens),
                          [] (const ::testing::TestParamInfo<ModelGolden>& info)
                          { return "Model" + std::to_string (info.param.model); });

// The wah delay's exact output at a few settings (a slow and a fast sweep,
// strong resonance, an echo that glides when the length moves by a little
// and jumps when it moves by more than ten times), in pieces of odd sizes.
// Reworks of its loop for speed must leave every sample as it was.
TEST (WahDelayGolden, OutputIsBitForBitAsBefore)
{
    struct Row
    {
        Params p;
        float laterLength; // the echo length from the second half on
        std::vector<int> pieces;
        std::uint64_t hash;
    };
    const Row rows[] {
        { { 0.2f, 0.8f, 0.0f, 0.4f, 0.6f, 0.0f, 0.9f, 0.45f, 0.6f, 0.5f }, 0.47f, { 1, 100, 155 }, 0xcd2fb78d84980a24ull },
        { { 0.1f, 0.6f, 0.5f, 0.1f, 0.9f, 0.0f, 0.3f, 0.2f, 0.95f, 0.8f }, 0.9f, { 256 }, 0xd52f1ad56f69ffd3ull },
        { { 0.4f, 0.5f, 1.0f, 0.9f, 0.3f, 1.0f, 0.99f, 0.6f, 0.2f, 0.3f }, 0.1f, { 3, 61 }, 0xd0cd4155eba0e919ull },
    };

    for (const auto& r : rows)
    {
        auto unit = makeUnit (44100.0f);
        select (*unit, fxWahWahDelay, r.p);
        auto left = noise (44100, 0.8f, 101u);
        auto right = noise (44100, 0.8f, 103u);
        auto later = r.p;
        later[7] = r.laterLength;
        constexpr std::size_t half = 22016;
        std::vector<float> firstL (left.begin(), left.begin() + half), firstR (right.begin(), right.begin() + half);
        std::vector<float> secondL (left.begin() + half, left.end()), secondR (right.begin() + half, right.end());
        runInBlocks (*unit, fxWahWahDelay, r.p, firstL, firstR, r.pieces, 0.6f, 0.35f);
        runInBlocks (*unit, fxWahWahDelay, later, secondL, secondR, r.pieces, 0.6f, 0.35f);
        firstL.insert (firstL.end(), secondL.begin(), secondL.end());
        firstR.insert (firstR.end(), secondR.begin(), secondR.end());

        const auto hash = stereoBitHash (firstL, firstR);
        EXPECT_EQ (hash, r.hash) << "row " << (&r - rows) << ": 0x" << std::hex << hash;
    }
}

// The filter moving from model to model (each change clears the memories and
// starts the ring and the combs afresh), driven in pieces of odd sizes, pinned
// by hash. Reworks of the filter's loop for speed must leave every sample as
// it was.
TEST (FilterModelSwitchGolden, OutputIsBitForBitAsBefore)
{
    const int models[] { 3, 17, 23, 28, 25, 0, 21, 28, 9 };
    const std::vector<int> pieces { 1, 77, 178 };
    auto unit = makeUnit (44100.0f);
    auto left = noise (9 * 6144, 0.9f, 113u);
    auto right = noise (9 * 6144, 0.9f, 127u);

    for (std::size_t k = 0; k < std::size (models); ++k)
    {
        auto p = filterParams (models[k], 900.0 + 300.0 * (double) k, 0.6f, 0.3f);
        p[1] = 0.3f; // drive
        p[6] = 0.5f; // LFO depth
        p[7] = 0.6f; // LFO rate
        if (k == 0)
            select (*unit, fxFilter, p);
        std::vector<float> l (left.begin() + (long) k * 6144, left.begin() + (long) (k + 1) * 6144);
        std::vector<float> r (right.begin() + (long) k * 6144, right.begin() + (long) (k + 1) * 6144);
        runInBlocks (*unit, fxFilter, p, l, r, pieces, 0.8f, 0.55f);
        std::copy (l.begin(), l.end(), left.begin() + (long) k * 6144);
        std::copy (r.begin(), r.end(), right.begin() + (long) k * 6144);
    }

    const auto hash = stereoBitHash (left, right);
    EXPECT_EQ (hash, 0xc42453265aa95594ull) << "0x" << std::hex << hash;
}

} // namespace filterEffectsTest
