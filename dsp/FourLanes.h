#pragma once

#include <cmath>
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

// |x| of each lane, as std::abs gives it (the sign bit cleared).
inline FourLanes absOf (FourLanes x) noexcept
{
    using FourBits = unsigned int __attribute__ ((vector_size (16)));
    return (FourLanes) ((FourBits) x & 0x7fffffffu);
}

inline float absOf (float x) noexcept
{
    return std::abs (x);
}
