#pragma once

// The multi-output plug-in's eight stereo output buses and how a routing
// parameter (a layer's or an effect unit's output) names one of them.
//
// Bus b is output channels 2b and 2b + 1. Bus 0 carries the main mix and is
// called "STEREO"; the others are named after the 1-based numbers of their
// channel pair. The bus declaration, the routing parameters' texts and the
// output menus all take their names from this one table, in this order.

constexpr int kNumOutputBuses = 8;

inline constexpr const char* kKaleonOutputBusNames[kNumOutputBuses] =
    { "STEREO", "3-4", "5-6", "7-8", "9-10", "11-12", "13-14", "15-16" };

namespace OutputBuses
{
    // The bus a routing value selects: 7 v rounded to the nearest integer,
    // halves to even (3.5 and 4.5 both give 4), limited to 0..7. Anything
    // that is not a number selects bus 0.
    int busOfValue (float v) noexcept;

    // The value that selects bus b (b / 7, in single precision; b limited to
    // 0..7), so that busOfValue gives b back.
    float valueOfBus (int bus) noexcept;

    // The name of the bus a routing value selects.
    const char* nameOfValue (float v) noexcept;
}
