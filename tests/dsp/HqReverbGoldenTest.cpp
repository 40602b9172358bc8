#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/TestSignals.h"

#include <array>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Pins the exact output of the "HQ Reverb" type: FNV-1a over the bit patterns
// of two seconds of stereo output (a second of noise, then a second of
// silence for the tail) at a handful of settings and two rates. The reverb's
// inner loop is performance critical and gets reworked for speed; any such
// rework must leave every output sample bit for bit the same. The constants
// were taken from the plain scalar implementation. A deliberate change of the
// reverb's sound has to regenerate them.

namespace
{

using Params = std::array<float, TFX_Unit::numParams>;


struct GoldenCase
{
    const char* name;
    float sampleRate;
    Params params; // pre-delay, size, length, damp, spread, low-pass, high-pass, gate limit, gate hold, gate decay
    std::uint64_t expectedHash;
};

std::uint64_t fnv1a (std::uint64_t hash, float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
    {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// How the unit is driven: one sample at a time through doFx, or through
// processBlock in pieces of these sizes between the stores of the settings.
enum class Drive
{
    perSample,
    wholeBlocks,   // 256 at once
    unevenPieces,  // 100 + 156
};

struct Run
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    double energy = 0.0;
};

Run runHqReverb (const GoldenCase& c, Drive drive, std::size_t block = 256)
{
    const auto length = (std::size_t) c.sampleRate; // one second each of noise and silence
    const auto inL = noise (length, 0.5f, 11u);
    const auto inR = noise (length, 0.5f, 29u);

    auto unit = std::make_unique<TFX_Unit>();
    unit->init (c.sampleRate);
    auto store = [&] { unit->setParameters (fxHqReverb, c.params.data(), 0.75f, 1.0f, 0.5f, 120.0); };
    store(); // selects the type: that block is silent
    store();

    // Blocks with the settings stored before each, as the processor does.
    std::vector<float> left (2 * length), right (2 * length);
    std::copy (inL.begin(), inL.end(), left.begin());
    std::copy (inR.begin(), inR.end(), right.begin());

    for (std::size_t start = 0; start < 2 * length; start += block)
    {
        if (start > 0)
            store();
        const std::size_t end = std::min (2 * length, start + block);
        switch (drive)
        {
            case Drive::perSample:
                for (std::size_t n = start; n < end; ++n)
                    unit->doFx (left[n], right[n], left[n], right[n]);
                break;
            case Drive::wholeBlocks:
                unit->processBlock (left.data() + start, right.data() + start, (int) (end - start));
                break;
            case Drive::unevenPieces:
            {
                const std::size_t middle = std::min (end, start + 100);
                unit->processBlock (left.data() + start, right.data() + start, (int) (middle - start));
                unit->processBlock (left.data() + middle, right.data() + middle, (int) (end - middle));
                break;
            }
        }
    }

    Run run;
    for (std::size_t n = 0; n < 2 * length; ++n)
    {
        run.hash = fnv1a (fnv1a (run.hash, left[n]), right[n]);
        run.energy += (double) left[n] * left[n] + (double) right[n] * right[n];
    }
    return run;
}

class HqReverbGoldenOutput : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P (HqReverbGoldenOutput, MatchesReferenceBitForBit)
{
    const auto c = GetParam();

    for (auto drive : { Drive::perSample, Drive::wholeBlocks, Drive::unevenPieces })
    {
        SCOPED_TRACE (drive == Drive::perSample ? "per sample" : drive == Drive::wholeBlocks ? "blocks" : "uneven pieces");
        const auto run = runHqReverb (c, drive);
        EXPECT_GT (run.energy, 1.0e-6) << "the case should exercise an audible reverb";
        EXPECT_EQ (run.hash, c.expectedHash) << std::hex << "got 0x" << run.hash;
    }
}

// The unit works through a long block in pieces of its own; the result is the
// same as sample by sample.
TEST (HqReverbBlocks, LongBlocksMatchSampleBySample)
{
    const GoldenCase c { "Typical", 48000.0f, { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.0f, 0.5f, 0.5f }, 0 };
    for (std::size_t block : { 1000u, 4096u })
    {
        const auto bySample = runHqReverb (c, Drive::perSample, block);
        const auto byBlock = runHqReverb (c, Drive::wholeBlocks, block);
        EXPECT_GT (bySample.energy, 1.0e-6);
        EXPECT_EQ (byBlock.hash, bySample.hash) << block;
    }
}

std::string caseName (const ::testing::TestParamInfo<GoldenCase>& info)
{
    return info.param.name + std::string (info.param.sampleRate == 44100.0f ? "_44k" : "_96k");
}

void PrintTo (const GoldenCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.sampleRate << " Hz";
}

// Extremes (with the gate off at "all one", else it never opens), the middle,
// a typical setting, the gate opening and closing, and the longest pre-delay
// with the longest combs.
constexpr Params allZero { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
constexpr Params allOne { 1, 1, 1, 1, 1, 1, 1, 0, 1, 1 };
constexpr Params allHalf { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
constexpr Params typical { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.0f, 0.5f, 0.5f };
constexpr Params gated { 0.2f, 0.6f, 0.7f, 0.6f, 0.3f, 0.7f, 0.3f, 0.45f, 0.2f, 0.3f };
constexpr Params longestPreDelay { 1.0f, 0.9f, 1.0f, 0.1f, 0.8f, 0.5f, 0.4f, 0.0f, 0.5f, 0.5f };

INSTANTIATE_TEST_SUITE_P (HqReverb,
                          HqReverbGoldenOutput,
                          ::testing::Values (GoldenCase { "AllZero", 44100.0f, allZero, 0x277803b51dfe04d1ull },
                                             GoldenCase { "AllOne", 44100.0f, allOne, 0xda2caadf6bb8d2ecull },
                                             GoldenCase { "AllHalf", 44100.0f, allHalf, 0x5113c7675b179685ull },
                                             GoldenCase { "Typical", 44100.0f, typical, 0x74058c8f114e5535ull },
                                             GoldenCase { "Gated", 44100.0f, gated, 0x1d4607ad25558662ull },
                                             GoldenCase { "LongestPreDelay", 44100.0f, longestPreDelay, 0x9456073d3e021426ull },
                                             GoldenCase { "AllZero", 96000.0f, allZero, 0xeb50926c64afcf94ull },
                                             GoldenCase { "AllOne", 96000.0f, allOne, 0x68fb20fae73f9e39ull },
                                             GoldenCase { "AllHalf", 96000.0f, allHalf, 0xdf81f3b8541b5814ull },
                                             GoldenCase { "Typical", 96000.0f, typical, 0xe96c74fce9da705full },
                                             GoldenCase { "Gated", 96000.0f, gated, 0x68bc89ae44076807ull },
                                             GoldenCase { "LongestPreDelay", 96000.0f, longestPreDelay, 0xa1bd5259d4988bd3ull }),
                          caseName);

} // namespace
