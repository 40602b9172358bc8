#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Every effect type at the common rates, with loud noise and then half a
// minute of silence: every output sample finite and bounded, and nothing in
// the unit's lines left in denormal range, where the processor would slow down
// by orders of magnitude while a tail dies away.

namespace
{

constexpr float noiseSeconds = 1.0f;
constexpr float silenceSeconds = 30.0f;

// Return at unity (0.75), wet and dry both full: the wet part may be louder
// than the input by the types' own gains, but never by this much.
constexpr float outputBound = 200.0f;

enum class Settings
{
    allZero,
    allOne,
    seeded,
};

struct SweepCase
{
    int type;
    float sampleRate;
    Settings settings;
};

std::string nameOf (const SweepCase& c)
{
    static const char* settingNames[] { "AllZero", "AllOne", "Seeded" };
    return "Type" + std::to_string (c.type) + "_" + std::to_string ((int) c.sampleRate) + "Hz_"
         + settingNames[(int) c.settings];
}

void fillParams (Settings s, int type, float* params)
{
    std::mt19937 random ((unsigned) (1234 + type));
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int k = 0; k < TFX_Unit::numParams; ++k)
        params[k] = s == Settings::allZero ? 0.0f : (s == Settings::allOne ? 1.0f : unit (random));
}

bool isDenormal (float x)
{
    return std::fpclassify (x) == FP_SUBNORMAL;
}

// The first denormal value in any line or recording of the unit, or -1.
long firstDenormal (const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (isDenormal (values[i]))
            return (long) i;
    return -1;
}

void expectNoDenormalsInside (TFX_Unit& unit)
{
    EXPECT_EQ (firstDenormal (unit.delayLineL), -1) << "left delay line";
    EXPECT_EQ (firstDenormal (unit.delayLineR), -1) << "right delay line";
    EXPECT_EQ (firstDenormal (unit.auxLine), -1) << "auxiliary line";
    EXPECT_EQ (firstDenormal (unit.combLines), -1) << "comb histories";
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (firstDenormal (unit.tapeDelay.values[c]), -1) << "tape records " << c;

    for (auto& reverb : unit.reverbs)
    {
        EXPECT_EQ (firstDenormal (reverb.combLines), -1) << "reverb combs";
        for (auto& a : reverb.allpass)
            EXPECT_EQ (firstDenormal (a.line), -1) << "reverb allpass";
        for (auto& line : reverb.tapLine)
            EXPECT_EQ (firstDenormal (line), -1) << "reverb taps";
    }

    EXPECT_FALSE (isDenormal (unit.wetOutL));
    EXPECT_FALSE (isDenormal (unit.wetOutR));
}

class EffectSweep : public ::testing::TestWithParam<SweepCase>
{
protected:
    // One unit for all cases: it is large, and a type change starts it from
    // cleared state anyway.
    static TFX_Unit& sharedUnit()
    {
        static auto unit = std::make_unique<TFX_Unit>();
        return *unit;
    }
};

TEST_P (EffectSweep, NoiseThenSilenceStaysFiniteBoundedAndOutOfDenormals)
{
    const auto& c = GetParam();
    auto& unit = sharedUnit();
    unit.init (c.sampleRate);

    float params[TFX_Unit::numParams];
    fillParams (c.settings, c.type, params);

    const int blockSize = 256;
    const long noiseSamples = (long) (noiseSeconds * c.sampleRate);
    const long totalSamples = noiseSamples + (long) (silenceSeconds * c.sampleRate);

    std::mt19937 random (99);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    // Start from another type so this one starts through a type change, as
    // it does when a preset selects it.
    unit.setParameters (c.type == 0 ? 1 : 0, params, 0.75f, 0.5f, 0.5f, 120.0);

    float peak = 0.0f;
    for (long start = 0; start < totalSamples; start += blockSize)
    {
        unit.setParameters (c.type, params, 0.75f, 0.5f, 0.5f, 120.0);

        for (long n = start; n < std::min (start + blockSize, totalSamples); ++n)
        {
            const float x = n < noiseSamples ? noise (random) : 0.0f;
            float l, r;
            unit.doFx (x, -x, l, r);

            if (! std::isfinite (l) || ! std::isfinite (r) || std::abs (l) > outputBound || std::abs (r) > outputBound)
                FAIL() << "sample " << n << " is " << l << ", " << r;

            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        }
    }

    expectNoDenormalsInside (unit);
    RecordProperty ("peak", std::to_string (peak));
}

std::vector<SweepCase> allCases()
{
    std::vector<SweepCase> cases;
    for (int type = 0; type < TFX_Unit::numTypes; ++type)
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
            for (auto s : { Settings::allZero, Settings::allOne, Settings::seeded })
                cases.push_back ({ type, rate, s });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (AllTypes, EffectSweep, ::testing::ValuesIn (allCases()),
                          [] (const auto& info) { return nameOf (info.param); });

// The highest rate a host may ask for, with the extreme settings: short, so
// that it can run under the address sanitizer, which then checks that no tap,
// comb or pre-delay reaches outside its line.
class EffectAtTopRate : public ::testing::TestWithParam<int> {};

TEST_P (EffectAtTopRate, ExtremeSettingsStayInsideTheLines)
{
    static auto unit = std::make_unique<TFX_Unit>();
    const float rate = 384000.0f;
    unit->init (rate);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (auto s : { Settings::allOne, Settings::allZero, Settings::seeded })
    {
        float params[TFX_Unit::numParams];
        fillParams (s, GetParam(), params);
        unit->setParameters (GetParam() == 0 ? 1 : 0, params, 0.75f, 0.5f, 0.5f, 120.0);

        for (int block = 0; block < 200; ++block)
        {
            unit->setParameters (GetParam(), params, 0.75f, 0.5f, 0.5f, 30.0);
            for (int n = 0; n < 512; ++n)
            {
                const float x = noise (random);
                float l, r;
                unit->doFx (x, -x, l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "block " << block;
                ASSERT_LE (std::max (std::abs (l), std::abs (r)), outputBound) << "block " << block;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (AllTypes, EffectAtTopRate, ::testing::Range (0, TFX_Unit::numTypes));

} // namespace

// The host chooses the block size. Every type sets its control values either
// per block from parameters alone or at its own control rate from the sample
// counter, so with constant settings the output must not depend on how the
// samples are cut into blocks. (The HQ reverb's comb drift is read from the
// counter at each block's start, so its blocks cut the slow drift into steps
// of their own size: it is left out.)
class EffectBlockSize : public ::testing::TestWithParam<int> {};

TEST_P (EffectBlockSize, BlocksOf64And512GiveTheSameOutput)
{
    const int type = GetParam();
    static auto first = std::make_unique<TFX_Unit>();
    static auto second = std::make_unique<TFX_Unit>();

    float params[TFX_Unit::numParams];
    fillParams (Settings::seeded, type, params);

    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int length = 48000;
    std::vector<float> input ((size_t) length);
    for (auto& x : input)
        x = noise (random);

    auto render = [&] (TFX_Unit& unit, int blockSize)
    {
        unit.init (48000.0f);
        unit.setParameters (type == 0 ? 1 : 0, params, 0.75f, 0.5f, 0.5f, 120.0);
        unit.setParameters (type, params, 0.75f, 0.5f, 0.5f, 120.0);
        std::vector<float> out ((size_t) length * 2);
        for (int start = 0; start < length; start += blockSize)
        {
            unit.setParameters (type, params, 0.75f, 0.5f, 0.5f, 120.0);
            for (int n = start; n < std::min (start + blockSize, length); ++n)
                unit.doFx (input[(size_t) n], -0.5f * input[(size_t) n], out[(size_t) (2 * n)], out[(size_t) (2 * n + 1)]);
        }
        return out;
    };

    const auto small = render (*first, 64);
    const auto large = render (*second, 512);
    for (size_t i = 0; i < small.size(); ++i)
        ASSERT_EQ (small[i], large[i]) << "sample " << i / 2 << (i % 2 == 0 ? " left" : " right");
}

std::vector<int> blockInvariantTypes()
{
    std::vector<int> types;
    for (int type = 0; type < TFX_Unit::numTypes; ++type)
        if (type != fxHqReverb)
            types.push_back (type);
    return types;
}

INSTANTIATE_TEST_SUITE_P (AllTypes, EffectBlockSize, ::testing::ValuesIn (blockInvariantTypes()));
