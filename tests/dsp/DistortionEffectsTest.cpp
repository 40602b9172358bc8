#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/EffectUnitDriver.h"
#include "support/SignalMeasures.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The distortion types of the effect unit, heard through the unit itself
// (return at unity, wet only, centre pan): the final soft clip and rectifier
// of "Distort", the bit and sample reduction of "Low Fi", the clip levels of
// "Clipper", and the gain of the amplifier and cabinet responses at chosen
// frequencies, at the common rates and above 80 kHz.

namespace distortionEffectsTest
{

using namespace testing_support;

std::unique_ptr<TFX_Unit> makeUnit (float sampleRate, int type, const Params& p)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (sampleRate);
    // The block in which the type changes is silent; the second call stores
    // the return level again.
    unit->setParameters (type, p.data(), 0.75f, 1.0f, 0.5f, 120.0);
    unit->setParameters (type, p.data(), 0.75f, 1.0f, 0.5f, 120.0);
    return unit;
}

// Runs an input through the unit (parameters set again every 256 samples);
// returns the left output.
std::vector<float> render (TFX_Unit& unit, int type, const Params& p, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    for (size_t n = 0; n < in.size(); ++n)
    {
        if (n % 256 == 0)
            unit.setParameters (type, p.data(), 0.75f, 1.0f, 0.5f, 120.0);
        float r;
        unit.doFx (in[n], in[n], out[n], r);
    }
    return out;
}

double maxOf (const std::vector<float>& x, int from)
{
    return *std::max_element (x.begin() + from, x.end());
}

double minOf (const std::vector<float>& x, int from)
{
    return *std::min_element (x.begin() + from, x.end());
}

// Tone value for a corner in Hz (20·2^(10·v)).
float toneFor (double hz)
{
    return (float) (std::log2 (hz / 20.0) / 10.0);
}

// ---------------------------------------------------------------------------
// Distort: Limit, Rect, Sat, Tone, Emp, Post-Boost, Mod Whl.

Params distortParams (float limit, float rect, float boost)
{
    return { limit, rect, 0.0f, toneFor (200.0), 0.0f, boost, 0.5f, 0.0f, 0.0f, 0.0f };
}

TEST (DistortType, SoftClipMapsTheLimitAndFullScale)
{
    // A 200 Hz sine on the tone filter's corner drives the band well past the
    // limits; the final curve 1.5·y − 0.5·y² then gives 0.625 for 0.5 and 1
    // for anything from 1 up.
    struct Row { float limit, boost; double peak; };
    for (const Row& row : { Row { 0.5f, 0.75f, 0.625 }, Row { 1.0f, 1.0f, 1.0 }, Row { 0.25f, 0.75f, 0.34375 } })
    {
        SCOPED_TRACE ("limit " + std::to_string (row.limit));
        const auto p = distortParams (row.limit, 1.0f, row.boost);
        auto unit = makeUnit (44100.0f, 16, p);
        const auto out = render (*unit, 16, p, sine (16384, 200.0, 44100.0, 0.8f));
        EXPECT_NEAR (maxOf (out, 4096), row.peak, 1.0e-4);
        EXPECT_NEAR (minOf (out, 4096), -row.peak, 1.0e-4);
    }
}

TEST (DistortType, RectifierFoldsRemovesOrKeepsTheNegativeHalf)
{
    struct Row { float rect; bool negativeKept; };
    for (const Row& row : { Row { 0.0f, false }, Row { 0.5f, false }, Row { 1.0f, true } })
    {
        SCOPED_TRACE ("rect " + std::to_string (row.rect));
        const auto p = distortParams (1.0f, row.rect, 0.75f);
        auto unit = makeUnit (44100.0f, 16, p);
        const auto out = render (*unit, 16, p, sine (16384, 200.0, 44100.0, 0.1f));
        const double top = maxOf (out, 4096), bottom = minOf (out, 4096);
        EXPECT_GT (top, 0.1);
        if (row.negativeKept)
            EXPECT_NEAR (bottom, -top, 0.02 * top);
        else
            EXPECT_GT (bottom, -1.0e-3);
    }

    // Folding up (factor −1) gives two humps per cycle: twice the mean of
    // removing the negative half.
    const auto fold = distortParams (1.0f, 0.0f, 0.75f), cut = distortParams (1.0f, 0.5f, 0.75f);
    auto unitFold = makeUnit (44100.0f, 16, fold);
    auto unitCut = makeUnit (44100.0f, 16, cut);
    const auto in = sine (44100, 200.0, 44100.0, 0.1f);
    const auto a = render (*unitFold, 16, fold, in), b = render (*unitCut, 16, cut, in);
    double meanFold = 0.0, meanCut = 0.0;
    for (size_t n = 4410; n < in.size(); ++n)
    {
        meanFold += a[n];
        meanCut += b[n];
    }
    EXPECT_NEAR (meanFold / meanCut, 2.0, 0.1);
}

// ---------------------------------------------------------------------------
// Low Fi: Bits, Sample, LP Filter, Mod Whl. The low-pass (fully open: 0.2 of
// the rate) passes a steady level with √2 gain.

TEST (LowFiType, BitsQuantiseTowardsZero)
{
    struct Row { float bits, level; double expected; };
    const Row rows[] {
        { 1.0f, 0.3f, 0.0 },                         // trunc(0.6)/2
        { 1.0f, 0.7f, 0.5 * std::sqrt (2.0) },       // trunc(1.4)/2
        { 1.0f, -0.7f, -0.5 * std::sqrt (2.0) },
        { 0.0f, 0.3f, 0.3 * std::sqrt (2.0) },       // 131072 steps: practically exact
        { 0.5f, 0.3f, 0.298828125 * std::sqrt (2.0) }, // 512 steps: trunc(153.6)/512
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE ("bits " + std::to_string (row.bits) + " level " + std::to_string (row.level));
        const Params p { row.bits, 0.0f, 1.0f, 0.5f };
        auto unit = makeUnit (44100.0f, 18, p);
        const auto out = render (*unit, 18, p, std::vector<float> (8192, row.level));
        EXPECT_NEAR (out.back(), row.expected, 1.0e-3);
    }
}

TEST (LowFiType, SampleHoldsEachInputFor32Samples)
{
    // The low-pass opens gradually after init (its cutoff glides); once open,
    // a step just after a held sample shows up only at the next hold, 32
    // samples on.
    const Params p { 0.0f, 1.0f, 1.0f, 0.5f };
    auto unit = makeUnit (44100.0f, 18, p);
    std::vector<float> in (4300, 0.0f);
    std::fill (in.begin() + 4101, in.end(), 0.5f);
    const auto out = render (*unit, 18, p, in);
    for (int n = 4096; n < 4128; ++n)
        EXPECT_LT (std::abs (out[(size_t) n]), 1.0e-6) << n;
    EXPECT_NEAR (out[4140], 0.5 * std::sqrt (2.0), 0.05);
}

// ---------------------------------------------------------------------------
// Clipper: Drive, Tone, Limit, Symmetry, LP Filter, HP Filter, Post-Boost.
// Drive and boost at 0 dB, tone at its lowest (the high output passes the
// sine at √2), limit 0.1 gives a clip level of 2^-1; the band filter open.

TEST (ClipperType, SymmetrySetsBothClipLevels)
{
    struct Row { float symmetry; double top, bottom; };
    const Row rows[] { { 0.5f, 0.5, -0.5 }, { 0.0f, 0.0, -0.5 }, { 1.0f, 0.5, 0.0 }, { 0.25f, 0.25, -0.5 } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE ("symmetry " + std::to_string (row.symmetry));
        const Params p { 0.5f, 0.0f, 0.1f, row.symmetry, 1.0f, 0.0f, 0.5f };
        auto unit = makeUnit (44100.0f, 20, p);
        const auto out = render (*unit, 20, p, sine (16384, 300.0, 44100.0, 1.0f));
        // The band filter's 20 Hz high-pass takes the DC of a lopsided clip
        // away (and lets each plateau sag a little), so the span between the
        // clip levels is what stays, within 10 percent.
        const double span = row.top - row.bottom;
        EXPECT_NEAR (maxOf (out, 4096) - minOf (out, 4096), span, 0.1 * span);
        if (row.top == -row.bottom)
        {
            EXPECT_NEAR (maxOf (out, 4096), row.top, 0.01);
            EXPECT_NEAR (minOf (out, 4096), row.bottom, 0.01);
        }
    }
}

// ---------------------------------------------------------------------------
// Amp Sim and Cabinet: Type, Distort, Bass, Treble, Boost. No drive, bass,
// treble and boost at 0 dB; a quiet sine so the saturator stays linear.

struct ResponseRow
{
    std::string name;
    int type;
    float sampleRate;
    int model;
    double hz;
    double gain; // the model's response (times the cabinet gain)
};

class ModelResponse : public ::testing::TestWithParam<ResponseRow>
{
};

TEST_P (ModelResponse, GainAtFrequency)
{
    const auto& row = GetParam();
    const float typeValue = row.type == fxAmpSim ? ((float) row.model + 0.5f) / 5.99f : ((float) row.model + 0.5f) / 3.99f;
    const Params p { typeValue, 0.0f, 0.5f, 0.5f, 0.5f };
    auto unit = makeUnit (row.sampleRate, row.type, p);
    const int length = (int) row.sampleRate;
    const auto out = render (*unit, row.type, p, sine (length, row.hz, row.sampleRate, 0.05f));
    const double gain = amplitudeOf (out, length / 2) / 0.05;
    // The shelves are not perfectly flat at 0 dB around their corners.
    EXPECT_NEAR (gain, row.gain, 0.03 + 0.05 * row.gain);
}

const ResponseRow responseRows[] {
    { "AmpNone1k", 21, 44100.0f, 0, 1000.0, 1.0 },
    { "AmpClean500", 21, 44100.0f, 1, 500.0, 1.264 },
    { "AmpClean8k", 21, 44100.0f, 1, 8000.0, 0.473 },
    { "AmpCrunch1k", 21, 44100.0f, 2, 1000.0, 1.749 },
    { "AmpCrunch16k", 21, 44100.0f, 2, 16000.0, 0.048 },
    { "AmpLead2k", 21, 44100.0f, 3, 2000.0, 1.953 },
    { "AmpDark4k", 21, 44100.0f, 4, 4000.0, 0.373 },
    { "AmpWarm200", 21, 44100.0f, 5, 200.0, 0.718 },
    { "CabNone1k", 22, 44100.0f, 0, 1000.0, 1.0 },
    { "CabOne1k", 22, 44100.0f, 1, 1000.0, 1.45 },
    { "CabOnePresence", 22, 44100.0f, 1, 8000.0, 3.947 },
    { "CabTwo1k", 22, 44100.0f, 2, 1000.0, 4.105 / 3.0 },
    { "CabTwo16k", 22, 44100.0f, 2, 16000.0, 0.137 / 3.0 },
    { "CabThree1k", 22, 44100.0f, 3, 1000.0, 6.021 / 3.0 },
    { "CabThree8k", 22, 44100.0f, 3, 8000.0, 0.868 / 3.0 },
    { "CabNoneHighRate", 22, 96000.0f, 0, 1000.0, 1.0 },
    { "CabOneHighRate", 22, 96000.0f, 1, 2000.0, 1.622 },
    { "CabTwoHighRate", 22, 96000.0f, 2, 2000.0, 3.981 / 3.0 },
    { "CabThreeHighRate8k", 22, 96000.0f, 3, 8000.0, 0.424 / 3.0 },
};

INSTANTIATE_TEST_SUITE_P (AmpAndCabinet, ModelResponse, ::testing::ValuesIn (responseRows),
                          [] (const ::testing::TestParamInfo<ResponseRow>& info) { return info.param.name; });

TEST (AmpAndCabinet, FullDriveStaysInsideTheSaturatorAndShelves)
{
    // Driven hard, the saturator holds the signal to ±1; with the shelves
    // and boost at 0 dB the output stays near it.
    for (int type : { fxAmpSim, fxCabinet })
    {
        SCOPED_TRACE ("type " + std::to_string (type));
        const Params p { 0.5f, 1.0f, 0.5f, 0.5f, 0.5f };
        auto unit = makeUnit (44100.0f, type, p);
        const auto out = render (*unit, type, p, sine (16384, 110.0, 44100.0, 1.0f));
        EXPECT_LT (std::max (maxOf (out, 0), -minOf (out, 0)), 1.6);
        EXPECT_GT (maxOf (out, 4096), 0.8);
    }
}

//==============================================================================
// The amplifier's exact output for each model over a second of noise with the
// drive and shelves set, however the unit is driven: one sample at a time,
// whole blocks, or uneven pieces, with the settings stored before each block.
// Its FIR runs along the block; that must leave every sample bit for bit as
// the one-sample step gives it. A deliberate change of the sound regenerates
// the hashes.
// The output hash of a second of noise (seeds seed and seed + 2) through a
// fresh unit of the type, called in the given pieces.
std::uint64_t goldenHash (int type, float sampleRate, const Params& p, unsigned seed, const std::vector<int>& pieces)
{
    auto left = noise (44100, 0.8f, seed);
    auto right = noise (44100, 0.8f, seed + 2);
    auto unit = makeUnit (sampleRate, type, p);
    runInBlocks (*unit, type, p, left, right, pieces);
    return stereoBitHash (left, right);
}

struct AmpGolden
{
    int model;
    std::uint64_t hash;
};

class AmpSimGolden : public ::testing::TestWithParam<AmpGolden> {};

TEST_P (AmpSimGolden, OutputIsBitForBitAsBeforeHoweverDriven)
{
    const auto& row = GetParam();
    const Params p { ((float) row.model + 0.5f) / 5.99f, 0.4f, 0.6f, 0.3f, 0.7f };
    // Piece sizes within each block of 256: one at a time, whole, uneven.
    for (const std::vector<int>& pieces : { std::vector<int> { 1 }, { 256 }, { 100, 156 }, { 3, 61, 64, 128 } })
    {
        SCOPED_TRACE ("first piece " + std::to_string (pieces.front()));
        const auto hash = goldenHash (fxAmpSim, 44100.0f, p, 51u, pieces);
        EXPECT_EQ (hash, row.hash) << "model " << row.model << ": 0x" << std::hex << hash;
    }
}

const AmpGolden ampGoldens[] {
    { 0, 0xf094eea2424b74b1ull },
    { 1, 0x52b9e2f3bd7006abull },
    { 2, 0x81c773457abf6d28ull },
    { 3, 0x215a7d7311501fa5ull },
    { 4, 0xdfe26b2f5a497abfull },
    { 5, 0x4d12dfda5d0ac815ull },
};

INSTANTIATE_TEST_SUITE_P (AmpModels, AmpSimGolden, ::testing::ValuesIn (ampGoldens),
                          [] (const ::testing::TestParamInfo<AmpGolden>& info)
                          { return "Model" + std::to_string (info.param.model); });

// Likewise the cabinet, each model at 44.1 kHz and its high-rate twin at 96 kHz.
struct CabinetGolden
{
    int model;
    float sampleRate;
    std::uint64_t hash;
};

class CabinetGoldenOutput : public ::testing::TestWithParam<CabinetGolden> {};

TEST_P (CabinetGoldenOutput, IsBitForBitAsBeforeHoweverDriven)
{
    const auto& row = GetParam();
    const Params p { ((float) row.model + 0.5f) / 3.99f, 0.4f, 0.6f, 0.3f, 0.7f };
    for (const std::vector<int>& pieces : { std::vector<int> { 1 }, { 256 }, { 100, 156 } })
    {
        SCOPED_TRACE ("first piece " + std::to_string (pieces.front()));
        const auto hash = goldenHash (fxCabinet, row.sampleRate, p, 57u, pieces);
        EXPECT_EQ (hash, row.hash) << "model " << row.model << " at " << row.sampleRate << ": 0x" << std::hex << hash;
    }
}

const CabinetGolden cabinetGoldens[] {
    { 0, 44100.0f, 0x478d9c2ffc10fef8ull },
    { 1, 44100.0f, 0xa6b8070be12b7396ull },
    { 2, 44100.0f, 0x7d2b0f494ae53610ull },
    { 3, 44100.0f, 0xa87a345ac2a5d69cull },
    { 0, 96000.0f, 0x8c69e0dc92a3c8c0ull },
    { 1, 96000.0f, 0x88ef5b444319dd68ull },
    { 2, 96000.0f, 0xbfb9cc09381077bull },
    { 3, 96000.0f, 0x9935770ea065089cull },
};

INSTANTIATE_TEST_SUITE_P (CabinetModels, CabinetGoldenOutput, ::testing::ValuesIn (cabinetGoldens),
                          [] (const ::testing::TestParamInfo<CabinetGolden>& info)
                          { return "Model" + std::to_string (info.param.model) + "At" + std::to_string ((int) info.param.sampleRate); });

} // namespace distortionEffectsTest
