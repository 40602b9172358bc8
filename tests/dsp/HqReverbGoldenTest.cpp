#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/TestSignals.h"

#include <array>
#include <cstdint>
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

constexpr int hqReverb = 6;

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

class HqReverbGoldenOutput : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P (HqReverbGoldenOutput, MatchesReferenceBitForBit)
{
    const auto c = GetParam();
    const auto length = (std::size_t) c.sampleRate; // one second each of noise and silence
    const auto inL = noise (length, 0.5f, 11u);
    const auto inR = noise (length, 0.5f, 29u);

    auto unit = std::make_unique<TFX_Unit>();
    unit->init (c.sampleRate);
    auto store = [&] { unit->setParameters (hqReverb, c.params.data(), 0.75f, 1.0f, 0.5f, 120.0); };
    store(); // selects the type: that block is silent
    store();

    // Blocks of 256 with the settings stored before each, as the processor does.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    double energy = 0.0;
    for (std::size_t n = 0; n < 2 * length; ++n)
    {
        if (n % 256 == 0 && n > 0)
            store();
        const float l = n < length ? inL[n] : 0.0f;
        const float r = n < length ? inR[n] : 0.0f;
        float outL = 0.0f, outR = 0.0f;
        unit->doFx (l, r, outL, outR);
        hash = fnv1a (fnv1a (hash, outL), outR);
        energy += (double) outL * outL + (double) outR * outR;
    }

    EXPECT_GT (energy, 1.0e-6) << "the case should exercise an audible reverb";
    EXPECT_EQ (hash, c.expectedHash) << std::hex << "got 0x" << hash;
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
