#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <sys/types.h>
#include <thread>

// A named pipe made at a path, for tests of readers that must refuse one
// without opening it. Opening a pipe for reading waits until something opens
// it for writing, so a reader that gets this wrong would hang the test. A
// thread of this object's own watches for such a reader for as long as the
// object lives: when one waits on the pipe, the watcher notes it and releases
// it (it opens the pipe for writing and closes it again, so the reader sees an
// empty file instead of waiting). The test then fails on openedForReading()
// instead of hanging. The watch follows the pipe when it is renamed within its
// folder (set aside under another name). The test itself opens nothing.
class FifoWatch
{
public:
    explicit FifoWatch (const juce::File& path);
    ~FifoWatch();

    // Whether the pipe was made (the test cannot go on without it).
    bool made() const { return made_; }

    // Whether anything opened the pipe for reading while it was watched.
    bool openedForReading() const { return opened; }

    // Whether this path is a named pipe (links not followed), found without opening it.
    static bool isPipe (const juce::File& file);

private:
    void watch();

    juce::File folder;
    dev_t device = 0;
    ino_t inode = 0;
    bool made_ = false;
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> opened { false };
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (FifoWatch)
};
