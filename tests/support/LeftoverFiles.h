#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// Files as other programs and earlier runs leave them, for tests of what
// Kaleon's removal of its own leftover temporary files may touch.
namespace testing_support
{
    // Sets the last-modified time of the entry itself (a link is not
    // followed) to this many seconds ago.
    void setModifiedAgo (const juce::File& entry, double seconds);

    // Another program that holds a record lock (fcntl, a write lock over the
    // whole file, as programs sharing a file lock it) on each of these files
    // for as long as this object lives: a child process takes the locks and
    // waits until it is let go.
    class RecordLocksInOtherProcess
    {
    public:
        explicit RecordLocksInOtherProcess (const juce::Array<juce::File>& files);
        ~RecordLocksInOtherProcess();

        // Whether the child holds every lock (the test cannot go on without).
        bool holding() const { return held; }

    private:
        pid_t child = -1;
        int release = -1;
        bool held = false;
        JUCE_DECLARE_NON_COPYABLE (RecordLocksInOtherProcess)
    };
} // namespace testing_support
