#include <gtest/gtest.h>

#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace
{

using namespace ParameterEncoding;

//==============================================================================
// Index encoding: signed integers (menu ids, hosted parameter numbers, map
// targets) around 0.5.

TEST (IndexEncoding, StoresOneHalfPlusTheClampedIntegerOver65536)
{
    struct Case
    {
        int i;
        double stored;
    };

    constexpr double step = 1.0 / 65536.0;

    const std::vector<Case> cases {
        { 0, 0.5 },                          // none
        { 5, 0.5 + 5 * step },
        { -1, 0.5 - step },
        { 32767, 0.5 + 32767 * step },       // the largest integer it holds
        { 40000, 0.5 + 32767 * step },       // clamped to 32767
        { -40000, 0.5 - 32767 * step }       // clamped to -32767
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.i);
        EXPECT_NEAR (encodeIndex (c.i), c.stored, 1e-12);
    }
}

TEST (IndexEncoding, ReadsBackEveryIntegerItCanHold)
{
    for (int i : { -32767, -72, -1, 0, 1, 7, 72, 73, 1506, 32767 })
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (decodeIndex (encodeIndex (i)), i);
    }
}

TEST (IndexEncoding, OneHalfMeansNoneAndZeroReadsAsMinus32768)
{
    EXPECT_EQ (decodeIndex (0.5f), 0);
    // Below anything the encoder writes: a parameter never set reads as an
    // index no table has.
    EXPECT_EQ (decodeIndex (0.0f), -32768);

    // Anything between two steps truncates toward zero.
    EXPECT_EQ (decodeIndex (0.5f + 1.0f / 131072.0f), 0);
    EXPECT_EQ (decodeIndex (0.5f - 1.0f / 131072.0f), 0);
}

//==============================================================================
// Tag encoding: an 11-place mask per parameter, stored mid-step so that
// truncation reads it back.

TEST (TagEncoding, MaskSitsInTheMiddleOfItsStep)
{
    EXPECT_FLOAT_EQ (encodeTags (5), 5.5f / 4096.0f);
    EXPECT_FLOAT_EQ (encodeTags (0), 0.5f / 4096.0f);
    EXPECT_FLOAT_EQ (encodeTags (2047), 2047.5f / 4096.0f);
}

TEST (TagEncoding, EveryMaskReadsBack)
{
    for (int mask = 0; mask <= 2047; ++mask)
        ASSERT_EQ (decodeTags (encodeTags (mask)), mask) << mask;
}

//==============================================================================
// Text encoding: one byte per slot as byte / 256.

TEST (TextEncoding, EndsAtTheFirstZeroOrTheLastSlot)
{
    struct Case
    {
        const char* what;
        std::vector<float> slots;
        juce::String text;
    };

    auto bytes = [] (const char* s)
    {
        std::vector<float> v;
        for (; *s != 0; ++s)
            v.push_back ((float) *s / 256.0f);
        return v;
    };

    auto ab = bytes ("AB");
    ab.push_back (0.0f);
    ab.push_back (0.125f);

    auto full = bytes ("0123456789abcdefghijklmnopqrstuv");   // 32 bytes, no end mark

    auto spaces = bytes ("Pad");
    spaces.push_back (0.125f);
    spaces.push_back (0.125f);

    const std::vector<Case> cases {
        { "two letters then the end", ab, "AB" },
        { "empty", { 0.0f, 0.125f, 0.125f }, "" },
        { "all slots used", full, "0123456789abcdefghijklmnopqrstuv" },
        { "trailing blanks are part of the text", spaces, "Pad  " },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (decodeText (c.slots.data(), (int) c.slots.size()), c.text);
    }
}

TEST (TextEncoding, ReadsOnlyTheGivenSlots)
{
    const float slots[] = { 72.0f / 256.0f, 105.0f / 256.0f, 33.0f / 256.0f };
    EXPECT_EQ (decodeText (slots, 2), "Hi");
}

//==============================================================================
// Gain: 4 v^3, so 0.63 sits at unity and 1 at +12 dB.

TEST (GainEncoding, CubicLaw)
{
    EXPECT_NEAR (gain (0.63f), 1.0002, 1e-4);
    EXPECT_FLOAT_EQ (gain (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (gain (0.5f), 0.5f);
    EXPECT_FLOAT_EQ (gain (1.0f), 4.0f);
}

//==============================================================================
// Ranges: 0..127 as k / 127, read back by dividing by 1/127 in single precision.

TEST (RangeEncoding, EveryStepReadsBack)
{
    for (int k = 0; k <= 127; ++k)
        ASSERT_EQ (decodeRange ((float) k / 127.0f), k) << k;
}

TEST (RangeEncoding, SinglePrecisionDivisorRoundsSomeValuesJustBelowAStepUp)
{
    // 1/127 in single precision is a little below 1/127, so the float just
    // below 9/127 still reads 9 (in double precision it would read 8).
    struct Case
    {
        float v;
        int k;
    };

    const std::vector<Case> cases {
        { std::nextafter (9.0f / 127.0f, 0.0f), 9 },
        { std::nextafter (26.0f / 127.0f, 0.0f), 26 },
        { 0.2f, 25 },
        { 0.5f, 63 },
        { 1.0f, 127 },
        { 9.0f / 127.0f - 1.0e-6f, 8 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.v);
        EXPECT_EQ (decodeRange (c.v), c.k);
    }
}

//==============================================================================
// Transposition: -24..+24 as (k + 24) / 48. Single-precision division makes
// fifteen of the stored steps read back one semitone lower.

TEST (TransposeEncoding, StoredStepsReadBackWithTheKnownLowSteps)
{
    const std::set<int> readOneLower { 5, 7, 10, 14, 17, 20, 23, 25, 28, 31, 34, 37, 40, 43, 46 };

    for (int n = 0; n <= 48; ++n)
    {
        SCOPED_TRACE (n);
        auto expected = n - 24 - (readOneLower.count (n) != 0 ? 1 : 0);
        EXPECT_EQ (decodeTranspose ((float) n / 48.0f), expected);
    }
}

TEST (TransposeEncoding, CentreAndEnds)
{
    EXPECT_EQ (decodeTranspose (0.5f), 0);
    EXPECT_EQ (decodeTranspose (0.0f), -24);
    EXPECT_EQ (decodeTranspose (1.0f), 24);
}

//==============================================================================
// EQ blocks: the layers' EQs at LAYER_EQ of their blocks, the master EQ at
// 1300; a switch, three bands of on, frequency, width and gain, then the
// pass filters. The indices are the ones stored files hold.

TEST (EqIndices, NamedValuesAreTheStoredIndices)
{
    struct Row
    {
        int eq, band, field, index;
    };

    const Row rows[] {
        { 0, 0, EQ_BAND_ON, 381 },
        { 0, 0, EQ_BAND_FREQUENCY, 382 },
        { 0, 1, EQ_BAND_FREQUENCY, 386 },
        { 0, 2, EQ_BAND_FREQUENCY, 390 },
        { 0, 0, EQ_BAND_WIDTH, 383 },
        { 0, 0, EQ_BAND_GAIN, 384 },
        { 0, 2, EQ_BAND_GAIN, 392 },
        { 1, 0, EQ_BAND_FREQUENCY, 582 },
        { 2, 1, EQ_BAND_WIDTH, 787 },
        { 3, 2, EQ_BAND_GAIN, 992 },
        { MASTER_EQ, 0, EQ_BAND_FREQUENCY, 1302 },
        { MASTER_EQ, 0, EQ_BAND_GAIN, 1304 },
        { MASTER_EQ, 2, EQ_BAND_ON, 1309 },
        { MASTER_EQ, 2, EQ_BAND_GAIN, 1312 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        EXPECT_EQ (eqBandParameter (row.eq, row.band, row.field), row.index);
    }

    EXPECT_EQ (eqFirstParameter (0), 380);
    EXPECT_EQ (eqFirstParameter (3), 980);
    EXPECT_EQ (eqFirstParameter (MASTER_EQ), 1300);

    // The pass filters of the first layer and of the master EQ.
    EXPECT_EQ (eqFirstParameter (0) + EQ_LOW_PASS_ON, 393);
    EXPECT_EQ (eqFirstParameter (0) + EQ_HIGH_PASS_FREQUENCY, 396);
    EXPECT_EQ (eqFirstParameter (MASTER_EQ) + EQ_LOW_PASS_FREQUENCY, 1314);
    EXPECT_EQ (eqFirstParameter (MASTER_EQ) + EQ_HIGH_PASS_ON, 1315);
}

//==============================================================================
// Front pages: page k stored as 0.1f * k, read back truncated.

TEST (PageValue, StoredValuesAreTheFamiliarFloatsAndReadBack)
{
    struct Row
    {
        FrontPage page;
        float stored;
    };

    const Row rows[] {
        { layersPage, 0.0f },
        { effectsPage, 0.1f },
        { managerPage, 0.2f },
        { multiControlPage, 0.3f },
    };

    const auto bits = [] (float f)
    {
        std::uint32_t b;
        std::memcpy (&b, &f, sizeof b);
        return b;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((int) row.page);
        EXPECT_EQ (bits (pageValue (row.page)), bits (row.stored));
        EXPECT_EQ (pageOf (pageValue (row.page)), (int) row.page);
        EXPECT_EQ (pageOf (row.stored), (int) row.page);
    }

    // Between two pages the lower one; the view parameter's ends.
    EXPECT_EQ (pageOf (0.15f), 1);
    EXPECT_EQ (pageOf (1.0f), 10);
}

} // namespace
