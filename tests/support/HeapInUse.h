#pragma once

#include <juce_core/juce_core.h>

// The bytes this process holds allocated right now, all threads together, so
// that a test can tell how many copies of a large block the code under test
// keeps at a given moment (a copy of tens of megabytes stands out from
// everything else that is allocated meanwhile). Under AddressSanitizer its
// allocator is asked; otherwise glibc's.
namespace testing_support
{
    juce::int64 heapBytesInUse();
} // namespace testing_support
