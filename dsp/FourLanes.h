#pragma once

#include <cstring>

// Four consecutive samples of one channel in one small vector. Steps that do
// the same to every sample of a stretch, with no sample depending on the one
// before, run four at a time: each lane goes through exactly the operations
// of its sample alone, so the output is the same to the bit.
using FourLanes = float __attribute__ ((vector_size (16)));

inline FourLanes loadFour (const float* p) noexcept
{
    FourLanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void storeFour (float* p, FourLanes v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}
