#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Changes to files as other programs make them, for tests of what the preset
// code notices.
namespace testing_support
{
    // Sets a file's modification time to the millisecond, the link followed
    // (JUCE's own setter keeps whole seconds only); its access time stays.
    void setModified (const juce::File& file, juce::int64 millis);

    // Writes these bytes over an existing file through its own inode, as a
    // copy over it does: its folder keeps its times (JUCE's own writers put a
    // new file in its place).
    void writeInPlace (const juce::File& file, const juce::MemoryBlock& bytes);

    // Overwrites the tag bytes of an existing preset file where they are
    // (parameters 10..15, set from these six masks), as a program that edits
    // in place would: the file's folder keeps its times.
    void rewriteTagsInPlace (const juce::File& file, const std::array<int, 6>& masks);

    // The real time this many seconds from now, in nanoseconds since the
    // epoch: a clock for code that asks how long ago a file changed, which a
    // test moves on instead of waiting.
    juce::int64 nanosecondsFromNow (double seconds);
} // namespace testing_support
