/*
 * Raises real SIGINT and SIGTERM in the test process and checks that a QuitSignalWatcher turns
 * them into a callback run by the message loop. Each test first installs a handler of its own
 * through HandlerBefore, so that a signal the watcher does not take sets a flag instead of ending
 * the process.
 */
#include <gtest/gtest.h>

#include "standalone/QuitSignalWatcher.h"
#include "support/MessageLoop.h"

#include <csignal>

namespace quitSignalWatcherTest
{
// Written inside a signal handler, where a plain store to a volatile sig_atomic_t is allowed.
volatile std::sig_atomic_t earlierHandlerRan = 0;
void earlierHandler (int) { earlierHandlerRan = 1; }

std::thread::id messageThread() { return std::this_thread::get_id(); }

struct HandlerBefore
{
    HandlerBefore()
    {
        struct sigaction action {};
        action.sa_handler = earlierHandler;
        sigemptyset (&action.sa_mask);
        ::sigaction (SIGINT, &action, &savedInt);
        ::sigaction (SIGTERM, &action, &savedTerm);
        earlierHandlerRan = 0;
    }

    ~HandlerBefore()
    {
        ::sigaction (SIGINT, &savedInt, nullptr);
        ::sigaction (SIGTERM, &savedTerm, nullptr);
    }

    struct sigaction savedInt {}, savedTerm {};
};

TEST (StandaloneHolderQuitSignals, EachSignalBecomesACallOnTheMessageThread)
{
    HandlerBefore before;

    for (int signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signal);
        int calls = 0;
        std::thread::id calledOn;
        // Made and destroyed in each round, so the SIGTERM round starts with the earlier handlers
        // back in place.
        QuitSignalWatcher watcher ([&] { ++calls; calledOn = std::this_thread::get_id(); });
        ASSERT_TRUE (watcher.isWatching());

        ASSERT_EQ (std::raise (signal), 0);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return calls > 0; }));
        EXPECT_EQ (calledOn, messageThread());
        EXPECT_EQ (earlierHandlerRan, 0);
    }

    // Gone, the watcher has put the earlier handlers back.
    ASSERT_EQ (std::raise (SIGTERM), 0);
    EXPECT_EQ (earlierHandlerRan, 1);
}

TEST (StandaloneHolderQuitSignals, ACallPostedBeforeTheWatcherWentDoesNothing)
{
    HandlerBefore before;
    int calls = 0;

    {
        QuitSignalWatcher watcher ([&] { ++calls; });
        ASSERT_EQ (std::raise (SIGINT), 0);
        // The watcher's thread posts the call; the watcher ends before it runs.
        juce::Thread::sleep (50);
    }

    // The posted call is delivered here, after the watcher has gone; the counter outlives the
    // watcher, so a call that still ran would show.
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (calls, 0);
}

TEST (StandaloneHolderQuitSignals, OnlyOneWatcherAtATime)
{
    HandlerBefore before;
    QuitSignalWatcher first ([] {});
    QuitSignalWatcher second ([] {});
    EXPECT_TRUE (first.isWatching());
    EXPECT_FALSE (second.isWatching());
}
}
