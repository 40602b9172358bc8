#pragma once

#include <juce_core/juce_core.h>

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

    // The real time this many seconds from now, in nanoseconds since the
    // epoch: a clock for code that asks how long ago a file changed, which a
    // test moves on instead of waiting.
    juce::int64 nanosecondsFromNow (double seconds);
} // namespace testing_support
