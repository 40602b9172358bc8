#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// Test signals for the DSP tests.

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
inline std::vector<float> sine (std::size_t length, double hz, double sampleRate, float amplitude)
{
    std::vector<float> x (length);
    for (std::size_t n = 0; n < length; ++n)
        x[n] = amplitude * (float) std::sin (6.283185307179586 * hz * (double) n / sampleRate);
    return x;
}
