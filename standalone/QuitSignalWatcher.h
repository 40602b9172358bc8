#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

// Turns SIGINT and SIGTERM into a call on the message thread.
//
// A signal handler may do almost nothing safely, so the handler only writes
// one byte into a pipe; a thread of this object waits on the pipe and posts
// the call to the message thread, where quitting runs like any other quit.
// Signals that arrive together give one call. While the
// watcher lives it replaces the handlers of both signals; it puts the earlier
// ones back when it goes. At most one watcher exists at a time.
class QuitSignalWatcher : private juce::Thread
{
public:
    explicit QuitSignalWatcher (std::function<void()> onQuitSignal);
    ~QuitSignalWatcher() override;

    bool isWatching() const { return watching; }

private:
    void run() override;

    std::function<void()> onQuitSignal;
    bool watching = false;
    std::shared_ptr<std::atomic<bool>> alive;

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
};
