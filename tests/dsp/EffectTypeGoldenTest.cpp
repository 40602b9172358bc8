#include <gtest/gtest.h>

#include "dsp/FxType.h"
#include "support/EffectUnitDriver.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <cstdint>
#include <ios>
#include <iterator>
#include <string>

// Every effect type's exact output at one setting over a second of noise and
// a second of its tail, run in blocks with the settings stored before each, as
// the processor runs a unit. The types' inner loops get reworked for speed;
// such a rework must leave every sample bit for bit as it was. A deliberate
// change of a type's sound regenerates its hash (the failure prints it).

namespace effectTypeGoldenTest
{

using namespace testing_support;

struct TypeGolden
{
    int type;
    std::uint64_t hash;
};

class EffectTypeGolden : public ::testing::TestWithParam<TypeGolden> {};

TEST_P (EffectTypeGolden, OutputIsBitForBitAsBefore)
{
    const auto& row = GetParam();
    const Params p { 0.3f, 0.6f, 0.45f, 0.2f, 0.55f, 0.35f, 0.65f, 0.05f, 0.25f, 0.5f };
    constexpr std::size_t length = 2 * 44100;

    auto unit = makeUnit (44100.0f);
    select (*unit, row.type, p);
    auto left = noise (length, 0.7f, 61u);
    auto right = noise (length, 0.7f, 67u);
    std::fill (left.begin() + length / 2, left.end(), 0.0f);
    std::fill (right.begin() + length / 2, right.end(), 0.0f);

    runInBlocks (*unit, row.type, p, left, right, { 256 }, 0.5f, 0.4f);

    const auto hash = stereoBitHash (left, right);
    EXPECT_EQ (hash, row.hash) << "type " << row.type << ": 0x" << std::hex << hash;
}

const TypeGolden typeGoldens[] {
    { 0, 0xa3f58dd49682c6edull },
    { 1, 0x2062f6087745080aull },
    { 2, 0x81fbf4ed31de46e8ull },
    { 3, 0x3cf824738d215e22ull },
    { 4, 0x94e811b1845fa78cull },
    { 5, 0x5544d36d1bd2d7eeull },
    { 6, 0xf00a4b2faaf4e647ull },
    { 7, 0x9aeb97eccea21369ull },
    { 8, 0xca7e07e79aa93d0cull },
    { 9, 0xe8b77db83bffc89cull },
    { 10, 0x8870fb583362cfccull },
    { 11, 0xde93867e8a65e1acull },
    { 12, 0xdb5dfe0dd1870a91ull },
    { 13, 0x589b877c0f92684ull },
    { 14, 0xbcbf71e7c28fd9b9ull },
    { 15, 0xde6535e066c3429bull },
    { 16, 0x6ed669ffddbb77f4ull },
    { 17, 0xa54104fcc37ba69cull },
    { 18, 0x519951ed58a5f02aull },
    { 19, 0xb87979bbed02b91cull },
    { 20, 0x670aa89cd0bf24e9ull },
    { 21, 0x65a87e07045413e0ull },
    { 22, 0x948e461ad564c7a3ull },
    { 23, 0xa184da537df47adcull },
    { 24, 0xa8f0997410b4ce3eull },
    { 25, 0x97df79851a761e75ull },
    { 26, 0x9c1007a14d65f23aull },
    { 27, 0xe20ea73b97ec33a7ull },
    { 28, 0xd5c9a8b92b9e555eull },
    { 29, 0xca437a28e8e0dd5ull },
    { 30, 0x37f4859828e4be69ull },
    { 31, 0xd57693773dc1bb59ull },
    { 32, 0xb1af92cc7c919f9ull },
};

static_assert (std::size (typeGoldens) == fxTypeCount, "one row for every type");

INSTANTIATE_TEST_SUITE_P (EffectTypes, EffectTypeGolden, ::testing::ValuesIn (typeGoldens),
                          [] (const ::testing::TestParamInfo<TypeGolden>& info)
                          { return "Type" + std::to_string (info.param.type); });

} // namespace effectTypeGoldenTest
