#include "plugin/OutputBuses.h"

#include <cmath>

namespace OutputBuses
{
int busOfValue (float v) noexcept
{
    // Single precision, as every routing value is stored.
    const float x = v * 7.0f;

    if (! std::isfinite (x))
        return x > 0.0f ? kNumOutputBuses - 1 : 0;

    // Round half to even without depending on the thread's rounding mode,
    // which a host may have changed.
    const float below = std::floor (x);
    const float fraction = x - below;
    float rounded = below;

    if (fraction > 0.5f)
        rounded = below + 1.0f;
    else if (fraction == 0.5f && std::fmod (below, 2.0f) != 0.0f)
        rounded = below + 1.0f;

    if (rounded <= 0.0f)
        return 0;
    if (rounded >= (float) (kNumOutputBuses - 1))
        return kNumOutputBuses - 1;
    return (int) rounded;
}

float valueOfBus (int bus) noexcept
{
    if (bus <= 0)
        return 0.0f;
    if (bus >= kNumOutputBuses - 1)
        return 1.0f;
    return (float) bus / 7.0f;
}

const char* nameOfValue (float v) noexcept
{
    return kKaleonOutputBusNames[busOfValue (v)];
}
} // namespace OutputBuses
