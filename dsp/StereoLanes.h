#pragma once

// Both channels of a value in the two lanes of one small vector. Steps that
// treat the channels alike run once for both: each lane goes through exactly
// the operations of its channel alone, so the output is the same to the bit,
// and the two channels' chains of dependent steps overlap.
using StereoLanes = float __attribute__ ((vector_size (8)));
using StereoDoubles = double __attribute__ ((vector_size (16)));

inline StereoLanes lanesOf (const float (&v)[2]) noexcept
{
    return StereoLanes { v[0], v[1] };
}

inline void storeLanes (float (&v)[2], StereoLanes lanes) noexcept
{
    v[0] = lanes[0];
    v[1] = lanes[1];
}
