#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support
{

// Test signals for the DSP tests.

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.283185307179586;

// The two channels of a rendered signal.
struct Stereo
{
    std::vector<float> left, right;
};

// A single sample of the given height at the start, zeros after it.
inline std::vector<float> impulse (std::size_t length, float height = 1.0f)
{
    std::vector<float> x (length, 0.0f);
    if (length > 0)
        x[0] = height;
    return x;
}

// White noise in [-amplitude, amplitude). A plain linear congruential
// generator: the same samples from every compiler and library, so a test that
// passes here passes everywhere.
inline std::vector<float> noise (std::size_t length, float amplitude, unsigned seed)
{
    std::vector<float> x (length);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * ((float) (seed >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
    }
    return x;
}

// A sine of the given frequency and peak, starting at phase 0.
inline std::vector<float> sine (std::size_t length, double hz, double sampleRate, float amplitude = 1.0f)
{
    std::vector<float> x (length);
    for (std::size_t n = 0; n < length; ++n)
        x[n] = amplitude * (float) std::sin (twoPi * hz * (double) n / sampleRate);
    return x;
}

// Whether no sample is infinite or NaN.
inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float s) { return std::isfinite (s); });
}

// FNV-1a over the bit patterns of a signal's samples, added to hash: pins an
// output bit for bit in a few bytes.
constexpr std::uint64_t bitHashStart = 0xcbf29ce484222325ull;

inline std::uint64_t bitHash (std::uint64_t hash, float value)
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

// The bit hash of a stereo signal, its samples taken left, right, in turn.
inline std::uint64_t stereoBitHash (const std::vector<float>& left, const std::vector<float>& right)
{
    std::uint64_t hash = bitHashStart;
    for (std::size_t n = 0; n < left.size() && n < right.size(); ++n)
        hash = bitHash (bitHash (hash, left[n]), right[n]);
    return hash;
}

} // namespace testing_support
