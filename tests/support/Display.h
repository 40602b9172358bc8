#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{

// Whether an X display is there for windows to open on.
inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

} // namespace testing_support
