/*
 * Drives the effect unit through its public calls and compares what comes back with tables of
 * expected values. A test sets the sample rate with init, hands over type, parameters and return
 * settings with setParameters, then feeds samples through doFx. A type change mutes the unit until
 * setParameters is called again, so the mix, pan and volume checks go through select to get past
 * that silence. The tempo tables and LFO increments are static functions and are checked without a
 * unit. The closing test demands that processBlock give exactly the samples that doFx gives.
 */
#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The effect unit's frame: the return level, pan and wet/dry laws, the silent
// block of a type change, the tempo-derived values and the LFO rates.

namespace
{

// What a muted unit puts out. The tests compare with equality, so silence means exactly this value
// and not 0.
constexpr float tiny = 1.0e-15f;
constexpr float noParams[TFX_Unit::numParams] {};

// The comb filter with "Feed" 0.5 and no modulation returns the other
// channel's input after a fixed number of samples: a clean wet signal for
// measuring the mix laws. Both frequencies 1: the shortest comb, 3 samples.
const float cleanComb[TFX_Unit::numParams] { 1.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f };
constexpr int cleanCombDelay = 3;

// Field order differs from nothing in setParameters: volume, mix, pan. The tables fill it by
// position, so reordering the fields would silently change every row.
struct Return
{
    float volume, mix, pan;
};

// Sets a type and its return twice, so the silent block of the type change is
// behind it.
void select (TFX_Unit& unit, int type, const float* params, Return r, double bpm = 120.0)
{
    unit.setParameters (type, params, r.volume, r.mix, r.pan, bpm);
    unit.setParameters (type, params, r.volume, r.mix, r.pan, bpm);
}

struct LawCase
{
    const char* name;
    Return r;
    float gainL, gainR; // of a dry input through type 0
};

class TFX_UnitReturnLaw : public ::testing::TestWithParam<LawCase> {};

// The two inputs differ in size and sign, so swapped or blended channels fail as well as wrong
// gains. With pan 0.25, for instance, 0.5 and -0.25 must come back as 0.5 and -0.125.
TEST_P (TFX_UnitReturnLaw, DryInputComesBackScaledAndPanned)
{
    const auto& c = GetParam();
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (44100.0f);
    select (*unit, 0, noParams, c.r);

    float l, r;
    // The first sample is already held to the full gain, so new return settings have to apply at
    // once, without a ramp.
    unit->doFx (0.5f, -0.25f, l, r);
    EXPECT_NEAR (l, 0.5f * c.gainL, 1.0e-6f);
    EXPECT_NEAR (r, -0.25f * c.gainR, 1.0e-6f);
}

// The volume rows lie on a straight line in decibels, 80 * volume - 60: 0.75 gives 0 dB, 0.5 gives
// -20 dB or 0.1, and 0.001 gives -59.92 dB or 0.00100925. Below 0.001 the line is abandoned for
// true zero. Pan only ever lowers the side it moves away from: the right gain is 2 * pan below the
// centre, the left gain 2 * (1 - pan) above it.
INSTANTIATE_TEST_SUITE_P (
    Table, TFX_UnitReturnLaw,
    ::testing::Values (LawCase { "volume 0.75 is unity", { 0.75f, 0.0f, 0.5f }, 1.0f, 1.0f },
                       LawCase { "volume 1 is +20 dB", { 1.0f, 0.0f, 0.5f }, 10.0f, 10.0f },
                       LawCase { "volume 0.5 is -20 dB", { 0.5f, 0.0f, 0.5f }, 0.1f, 0.1f },
                       LawCase { "volume 0.001 is -59.92 dB", { 0.001f, 0.0f, 0.5f }, 0.0010092529f, 0.0010092529f },
                       LawCase { "volume below 0.001 is silence", { 0.0009f, 0.0f, 0.5f }, 0.0f, 0.0f },
                       LawCase { "negative volume is silence", { -3.0f, 0.0f, 0.5f }, 0.0f, 0.0f },
                       LawCase { "volume above 1 is held at +20 dB", { 7.0f, 0.0f, 0.5f }, 10.0f, 10.0f },
                       LawCase { "pan 0.25 halves the right", { 0.75f, 0.0f, 0.25f }, 1.0f, 0.5f },
                       LawCase { "pan 0 is left only", { 0.75f, 0.0f, 0.0f }, 1.0f, 0.0f },
                       LawCase { "pan 1 is right only", { 0.75f, 0.0f, 1.0f }, 0.0f, 1.0f },
                       LawCase { "pan 0.75 halves the left", { 0.75f, 0.0f, 0.75f }, 0.5f, 1.0f },
                       LawCase { "mix 0.75 halves the dry", { 0.75f, 0.75f, 0.5f }, 0.5f, 0.5f },
                       LawCase { "mix 1 is wet only: type 0 is silent", { 0.75f, 1.0f, 0.5f }, 0.0f, 0.0f },
                       LawCase { "mix above 1 counts as 1", { 0.75f, 4.0f, 0.5f }, 0.0f, 0.0f },
                       LawCase { "mix below 0 counts as 0", { 0.75f, -4.0f, 0.5f }, 1.0f, 1.0f }),
    [] (const auto& info)
    {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique. "volume 0.75 is unity" becomes "volume_0_75_is_unity", so two rows that differ
        // in punctuation alone would collide.
        std::string name = info.param.name;
        for (auto& ch : name)
            if (! std::isalnum ((unsigned char) ch))
                ch = '_';
        return name;
    });

struct WetDryCase
{
    float mix, wet, dry;
};

class TFX_UnitWetDry : public ::testing::TestWithParam<WetDryCase> {};

TEST_P (TFX_UnitWetDry, WetAndDryFollowTheMix)
{
    // An impulse on the right: the dry part comes out at once on the right,
    // the wet part three samples later on the left (the combs cross over).
    const auto& c = GetParam();
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (44100.0f);
    select (*unit, 5, cleanComb, { 0.75f, c.mix, 0.5f });

    std::vector<float> left, right;
    for (int n = 0; n < 8; ++n)
    {
        float l, r;
        unit->doFx (0.0f, n == 0 ? 1.0f : 0.0f, l, r);
        left.push_back (l);
        right.push_back (r);
    }

    EXPECT_NEAR (right[0], c.dry, 1.0e-6f);
    EXPECT_NEAR (left[cleanCombDelay], c.wet, 1.0e-6f);
    // Eight samples are enough to reach sample 6, where a second trip round the three-sample comb
    // would show. Its silence confirms that the comb setting has no repeats.
    for (int n = 0; n < 8; ++n)
        if (n != cleanCombDelay)
        {
            EXPECT_NEAR (left[(size_t) n], 0.0f, 1.0e-6f) << "sample " << n;
        }
}

// Each part stays at full level for half of the mix range: wet is 2 * mix held at 1, dry is 2 * (1
// - mix) held at 1. Mix 0.25 therefore gives wet 0.5 and dry 1, and only at 0.5 are both at 1.
INSTANTIATE_TEST_SUITE_P (Table, TFX_UnitWetDry,
                          ::testing::Values (WetDryCase { 0.0f, 0.0f, 1.0f }, WetDryCase { 0.25f, 0.5f, 1.0f },
                                             WetDryCase { 0.5f, 1.0f, 1.0f }, WetDryCase { 0.75f, 1.0f, 0.5f },
                                             WetDryCase { 1.0f, 1.0f, 0.0f }));

TEST (TFX_Unit, TheBlockOfATypeChangeIsSilentAndTheNextSounds)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (44100.0f);
    const Return dryAndWet { 0.75f, 0.5f, 0.5f };
    select (*unit, 0, noParams, dryAndWet);

    float l, r;
    unit->doFx (0.5f, 0.5f, l, r);
    ASSERT_NEAR (l, 0.5f, 1.0e-6f);

    // The change: the return settings of this block are gone with the old
    // type, whatever comes in.
    unit->setParameters (fxCombFilter, cleanComb, dryAndWet.volume, dryAndWet.mix, dryAndWet.pan, 120.0);
    // The mute lasts until the next setParameters call, not for a fixed time, so the length of
    // this loop is free as long as it exceeds the comb's three samples.
    for (int n = 0; n < 64; ++n)
    {
        unit->doFx (0.5f, 0.5f, l, r);
        ASSERT_EQ (l, tiny) << "sample " << n;
        ASSERT_EQ (r, tiny) << "sample " << n;
    }

    // Same type again, so this call brings the return back. The comb kept recording while muted:
    // the next sample already carries the 0.5 from three samples earlier on top of the dry 0.5.
    unit->setParameters (fxCombFilter, cleanComb, dryAndWet.volume, dryAndWet.mix, dryAndWet.pan, 120.0);
    unit->doFx (0.5f, 0.5f, l, r);
    EXPECT_NEAR (l, 1.0f, 1.0e-6f) << "dry 0.5 and the comb's wet 0.5 from the silent block";
}

// Equality with the silent value leaves no room for a faint tail: the return has to remove the wet
// part entirely, whatever the type produces. Going through select keeps the mute of the type
// change from passing the test on its own.
TEST (TFX_Unit, VolumeBelowTheFloorSilencesEveryType)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (48000.0f);

    float noise = 0.3f;
    for (int type = 0; type < TFX_Unit::numTypes; ++type)
    {
        select (*unit, type, cleanComb, { 0.0005f, 0.5f, 0.5f });
        for (int n = 0; n < 256; ++n)
        {
            noise = -noise * 0.97f;
            float l, r;
            unit->doFx (noise, -noise, l, r);
            ASSERT_EQ (l, tiny) << "type " << type;
            ASSERT_EQ (r, tiny) << "type " << type;
        }
    }
}

// At mix 0.5 wet and dry both have gain 1, so any wet signal would add to the result. A type that
// merely returned its input would give 0.5 on the left instead of 0.25.
TEST (TFX_Unit, ATypeWithoutAStepOrBeyondTheRangeOnlyPassesTheDry)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (44100.0f);

    for (int type : { 0, 33, 1000 })
    {
        select (*unit, type, cleanComb, { 0.75f, 0.5f, 0.5f });
        float l, r;
        unit->doFx (0.25f, 0.125f, l, r);
        EXPECT_NEAR (l, 0.25f, 1.0e-6f) << "type " << type;
        EXPECT_NEAR (r, 0.125f, 1.0e-6f) << "type " << type;
    }
}

struct TempoCase
{
    double bpm;
    float sampleRate;
    float samplesPerBar;
};

class TFX_UnitTempo : public ::testing::TestWithParam<TempoCase> {};

TEST_P (TFX_UnitTempo, BarLengthFollowsTheTempoAndUnusableTemposCountAs120)
{
    const auto& c = GetParam();
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (c.sampleRate);
    select (*unit, 1, noParams, { 0.75f, 0.5f, 0.5f }, c.bpm);
    EXPECT_FLOAT_EQ (unit->samplesPerBar, c.samplesPerBar);
}

// A bar is four beats, so its length is 240 / bpm * sampleRate: 90 bpm at 48000 gives 2.6667 s, or
// 128000 samples. Zero, negative, NaN and infinite tempos land on two seconds, the bar at 120.
INSTANTIATE_TEST_SUITE_P (
    Table, TFX_UnitTempo,
    ::testing::Values (TempoCase { 120.0, 44100.0f, 88200.0f }, TempoCase { 120.0, 96000.0f, 192000.0f },
                       TempoCase { 90.0, 48000.0f, 128000.0f }, TempoCase { 240.0, 44100.0f, 44100.0f },
                       TempoCase { 0.0, 44100.0f, 88200.0f }, TempoCase { -60.0, 48000.0f, 96000.0f },
                       TempoCase { std::numeric_limits<double>::quiet_NaN(), 44100.0f, 88200.0f },
                       TempoCase { std::numeric_limits<double>::infinity(), 44100.0f, 88200.0f }));

TEST (TFX_Unit, ParametersAreHeldInsideTheUnitRange)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (44100.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float wild[TFX_Unit::numParams] { -1.0f, 2.0f, nan, 0.5f, 1.0e30f, -1.0e30f, 0.0f, 1.0f, 0.25f, nan };
    select (*unit, 2, wild, { 0.75f, 0.5f, 0.5f });

    // Out-of-range values go to the nearer end, while NaN has to become 0. NaN fails every ordered
    // comparison, so the outcome of a min/max clamp depends on its operand order; keep this case
    // when changing the clamp.
    const float expected[TFX_Unit::numParams] { 0.0f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.25f, 0.0f };
    for (int k = 0; k < TFX_Unit::numParams; ++k)
        EXPECT_EQ (unit->params[k], expected[k]) << "parameter " << k;
}

TEST (TFX_Unit, TempoTablesReadAtTheirScaledIndex)
{
    struct Row
    {
        float value, period, delayLength;
    };

    // The same knob value steps through the two tables at different places: from 0 to 0.033 the
    // period moves from 0 to 18 while the delay length is still 1/48.
    for (auto row : { Row { 0.0f, 0.0f, 1.0f / 48.0f }, Row { 0.033f, 18.0f, 1.0f / 48.0f },
                      Row { 0.46f, 1.0f, 1.0f / 12.0f }, Row { 1.0f, 1.0f / 48.0f, 0.75f } })
    {
        EXPECT_FLOAT_EQ (TFX_Unit::periodFor (row.value), row.period) << row.value;
        EXPECT_FLOAT_EQ (TFX_Unit::delayLengthFor (row.value), row.delayLength) << row.value;
    }
}

TEST (TFX_Unit, LfoIncrementsGiveTheirFrequencies)
{
    const float sr = 44100.0f, inv = 1.0f / sr;
    // A full LFO cycle is 2^24, so an increment of 1 per sample is 44100 / 16777216, about 0.0026
    // Hz. The tolerances below have to leave room for that step.
    const double fullPhase = 16777216.0;

    // Free modulation rate: 0.0067 Hz at 0, 6.875 Hz at 1.
    EXPECT_NEAR (sr * TFX_Unit::freeRateIncrement (1.0f, inv) / fullPhase, 6.875, 0.005);
    // The range spans ten octaves, so half the knob is five octaves down: 6.875 / 32.
    EXPECT_NEAR (sr * TFX_Unit::freeRateIncrement (0.5f, inv) / fullPhase, 6.875 / 32.0, 0.005);

    // Delay modulation: 440 Hz at 1, 0.43 Hz at 0.
    EXPECT_NEAR (sr * TFX_Unit::delayRateIncrement (1.0f, inv) / fullPhase, 440.0, 0.1);
    EXPECT_NEAR (sr * TFX_Unit::delayRateIncrement (0.0f, inv) / fullPhase, 0.4297, 0.01);

    // In tempo: "1/1" (period 1) lasts about two bars (the increment is
    // truncated to a whole number); value 0 runs a cycle of about four
    // samples; an unusable tempo counts as 120.
    const int whole = TFX_Unit::syncedRateIncrement (0.46f, sr, 120.0f);
    // Two bars are 176400 samples, which asks for an increment of 95.1; cut to 95, the cycle
    // becomes about 176602 samples. Losing up to one part in 95 is why 1 % is allowed.
    EXPECT_NEAR (fullPhase / whole, 2.0 * 2.0 * sr, 0.01 * 2.0 * 2.0 * sr);
    // Half the tempo halves the increment to 47.55, cut to 47, which is already 1.2 % off, hence
    // the wider tolerance.
    EXPECT_NEAR (fullPhase / TFX_Unit::syncedRateIncrement (0.46f, sr, 60.0f), 4.0 * 2.0 * sr, 0.02 * 4.0 * 2.0 * sr);
    // One less than 2^24 / 4 = 4194304.
    EXPECT_EQ (TFX_Unit::syncedRateIncrement (0.0f, sr, 120.0f), 4194303);
    EXPECT_EQ (TFX_Unit::syncedRateIncrement (0.46f, sr, 0.0f), whole);
    EXPECT_EQ (TFX_Unit::syncedRateIncrement (0.46f, sr, -10.0f), whole);
}

// NaN is neither above nor below zero, so a test for "rate <= 0" alone would let it through. The
// inverse rate has to follow the fallback too.
TEST (TFX_Unit, InitWithAnUnusableRateFallsBackToTheDefault)
{
    auto unit = std::make_unique<TFX_Unit>();
    for (float bad : { 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        unit->init (bad);
        EXPECT_EQ (unit->sampleRate, 44100.0f);
        EXPECT_FLOAT_EQ (unit->invSampleRate, 1.0f / 44100.0f);
    }
}

TEST (TFX_Unit, InitResetsTheCountersAndTheReturn)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (44100.0f);
    select (*unit, 1, noParams, { 0.75f, 0.5f, 0.5f });
    float l, r;
    for (int n = 0; n < 100; ++n)
        unit->doFx (0.1f, 0.1f, l, r);
    // The counter starts at -1 and the first sample makes it 0, so 100 samples end on 99.
    EXPECT_EQ (unit->writeCounter, 99);

    unit->init (48000.0f);
    EXPECT_EQ (unit->controlCounter, -1);
    EXPECT_EQ (unit->writeCounter, -1);
    EXPECT_EQ (unit->type, 1) << "the type stays";
    EXPECT_EQ (unit->outputGain, 0.0f);
    // Recomputed for the new rate: two seconds at 48000, where it was 88200 before.
    EXPECT_FLOAT_EQ (unit->samplesPerBar, 96000.0f);
    unit->doFx (0.1f, 0.1f, l, r);
    EXPECT_EQ (l, tiny);
}

// Whole blocks, blocks cut unevenly and blocks longer than the unit's inner
// pieces give exactly what one sample at a time gives, for every type (the
// reverb and the ensemble run along the block in passes of their own).
std::vector<float> runUnit (int type, const float* params, int blockLength, bool bySample, bool uneven)
{
    constexpr std::size_t length = 6000;
    auto left = testing_support::noise (length, 0.6f, 5u);
    auto right = testing_support::noise (length, 0.6f, 6u);

    auto unit = std::make_unique<TFX_Unit>();
    unit->init (48000.0f);
    unit->setParameters (type, params, 0.75f, 0.6f, 0.4f, 120.0); // selects the type

    for (std::size_t start = 0; start < length; start += (std::size_t) blockLength)
    {
        // Called once per block in every mode, also when the block is then cut in two, so
        // parameter updates fall on the same samples and only the processing differs.
        unit->setParameters (type, params, 0.75f, 0.6f, 0.4f, 120.0);
        const int n = (int) std::min<std::size_t> ((std::size_t) blockLength, length - start);
        float* const l = left.data() + start;
        float* const r = right.data() + start;

        if (bySample)
            for (int i = 0; i < n; ++i)
                unit->doFx (l[i], r[i], l[i], r[i]);
        else if (uneven)
        {
            // Cuts 256 into 86 and 170, and 1000 into 334 and 666.
            const int first = std::min (n, n / 3 + 1);
            unit->processBlock (l, r, first);
            unit->processBlock (l + first, r + first, n - first);
        }
        else
            unit->processBlock (l, r, n);
    }

    left.insert (left.end(), right.begin(), right.end());
    return left;
}

TEST (TFX_Unit, BlocksGiveWhatSamplesGiveForEveryType)
{
    const float settings[2][TFX_Unit::numParams] { { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f },
                                                   { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.2f, 0.5f, 0.9f } };

    for (int type = 0; type < TFX_Unit::numTypes; ++type)
        for (const auto& params : settings)
            for (int blockLength : { 256, 1000 })
            {
                SCOPED_TRACE ("type " + std::to_string (type) + ", blocks of " + std::to_string (blockLength));
                // The reference needs the same block length, because that sets how often
                // setParameters runs.
                const auto expected = runUnit (type, params, blockLength, true, false);
                // Vector equality is exact, and a NaN in either result also fails it.
                EXPECT_TRUE (runUnit (type, params, blockLength, false, false) == expected);
                EXPECT_TRUE (runUnit (type, params, blockLength, false, true) == expected) << "uneven pieces";
            }
}

} // namespace
