#pragma once

#include <juce_core/juce_core.h>

// Huge files that cost no disk space, for tests of readers that must not read
// them whole, and what the process has read meanwhile.
namespace testing_support
{
    // Makes a file of `size` bytes that begins with `head` and reads as zero
    // bytes after it. The rest is a hole (ftruncate), so even gigabytes take
    // only the head's blocks on disk. False when it could not be made.
    bool makeSparseFile (const juce::File& file, const juce::MemoryBlock& head, juce::int64 size);

    // The bytes this process has had handed to it by read calls of every kind
    // (files, pipes, sockets) since it started, all threads together: what
    // /proc/self/io counts as "rchar". -1 when it cannot be told.
    juce::int64 bytesReadByThisProcess();
} // namespace testing_support
