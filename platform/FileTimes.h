#pragma once

#include <juce_core/juce_core.h>

// When a file's or folder's times alone tell that it has not changed.
//
// File-system times are coarse (a clock tick), so a file or folder changed in
// the same tick as it was read keeps its times. The coarsest tick is two
// seconds: FAT and exFAT sticks, which a folder may be a link to, stamp times
// that way. What was read of a file or folder is trusted on its unchanged
// times only once those times are settleNanoseconds older than the moment it
// was read.
namespace FileTimes
{
    // A two-second tick, and a second more for the kernel's file clock, which
    // runs behind the real time, and for a stamp rounded up rather than down.
    constexpr juce::int64 settleNanoseconds = 3000000000;

    // Whether something last changed at `latestChange` (nanoseconds of the
    // real-time clock) had settled when it was read at `readAt`.
    constexpr bool hadSettled (juce::int64 latestChange, juce::int64 readAt)
    {
        return latestChange + settleNanoseconds < readAt;
    }
}
