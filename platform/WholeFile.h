#pragma once

#include <juce_core/juce_core.h>

#include <limits>

// A file that comes from outside, read whole through one descriptor, so that
// every check and every reader after it works on the same bytes: a file
// replaced meanwhile by another process is read as it was when opened, never
// half one and half the other, and never cut short by a size looked up
// before the read. Only a regular file is opened (a pipe there is never
// opened: opening it for reading would wait for a writer), and the
// descriptor is checked to be one as well, in case the path changed between.
namespace WholeFile
{
    enum class Outcome
    {
        read,        // the bytes are the file's
        missing,     // nothing at the path
        notRegular,  // a folder, a pipe, a socket or a device
        unreadable,  // a regular file that cannot be opened or read (its mode, its owner, the disk)
        tooLarge     // larger than the reader takes: nothing of it was read
    };

    struct Result
    {
        Outcome outcome = Outcome::missing;
        juce::MemoryBlock bytes;
    };

    // A file larger than maxBytes is refused from its size, before any of it
    // is read (one that grows past it while it is read, as soon as it does):
    // a file of gigabytes would otherwise hold that much memory, and the
    // caller, for as long as it takes to read.
    Result read (const juce::File& file, juce::int64 maxBytes = std::numeric_limits<juce::int64>::max());
}
