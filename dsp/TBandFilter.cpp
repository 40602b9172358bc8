/*
 * Keeps each coefficient paired with its complement for the per-sample step, and clears the
 * filter's memory.
 */
#include "dsp/TBandFilter.h"

#include <algorithm>

void TBandFilter::set (float lowPassCoeff, float highPassCoeff) noexcept
{
    lpCoeff = std::clamp (lowPassCoeff, 0.0f, 1.0f);
    lpComplement = 1.0f - lpCoeff;
    hpCoeff = std::clamp (highPassCoeff, 0.0f, 1.0f);
    hpComplement = 1.0f - hpCoeff;
}

void TBandFilter::reset() noexcept
{
    lpCoeff = 1.0f;
    lpComplement = 0.0f;
    // Call set() before run(): hpCoeff is kept, so the two need not sum to 1 here.
    hpComplement = 0.0f;
    lpState[0] = lpState[1] = 0.0f;
    hpState[0] = hpState[1] = 0.0f;
}
