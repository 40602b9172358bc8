#include <gtest/gtest.h>

#include "RealtimeWatch.h"

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

// The watch itself: a hook that silently stopped counting would let every
// real-time test pass, so each kind of call must be seen, on the watched
// thread only.

namespace
{
struct Row
{
    const char* name;
    std::function<void()> call;
    RealtimeWatch::Kind kind;
};

// Keeps the compiler from dropping an allocation whose result is unused.
void* volatile keptAllocation = nullptr;

void keep (void* p)
{
    keptAllocation = p;
}

long countWhileWatched (const std::function<void()>& fn, RealtimeWatch::Kind kind)
{
    RealtimeWatch::reset();
    {
        const RealtimeWatch::Scope scope;
        fn();
    }
    return RealtimeWatch::count (kind);
}

TEST (RealtimeWatch, SeesEveryKindOfCallOnTheWatchedThread)
{
    std::mutex mutex;
    std::shared_mutex shared;
    std::condition_variable condition;

    const std::vector<Row> rows {
        { "operator new", [] { auto* p = new int (1); keep (p); delete p; }, RealtimeWatch::allocation },
        { "operator new[]", [] { auto* p = new int[4]; keep (p); delete[] p; }, RealtimeWatch::allocation },
        { "nothrow new", [] { auto* p = new (std::nothrow) int (1); keep (p); delete p; }, RealtimeWatch::allocation },
        { "aligned new", [] { struct alignas (64) Wide { float f[16]; }; auto* p = new Wide; keep (p); delete p; },
          RealtimeWatch::allocation },
        { "malloc", [] { auto* p = std::malloc (16); keep (p); std::free (p); }, RealtimeWatch::allocation },
        { "calloc", [] { auto* p = std::calloc (4, 4); keep (p); std::free (p); }, RealtimeWatch::allocation },
        { "realloc", [] { auto* p = std::realloc (nullptr, 16); keep (p); std::free (p); }, RealtimeWatch::allocation },
        { "posix_memalign", [] { void* p = nullptr; if (posix_memalign (&p, 64, 64) == 0) keep (p); std::free (p); },
          RealtimeWatch::allocation },
        { "delete", [] { auto p = std::make_unique<int> (1); keep (p.get()); }, RealtimeWatch::deallocation },
        { "string growth", [] { std::string s (100, 'x'); keep (s.data()); }, RealtimeWatch::allocation },
        { "mutex lock", [&] { mutex.lock(); mutex.unlock(); }, RealtimeWatch::blockingLock },
        { "mutex try_lock", [&] { if (mutex.try_lock()) mutex.unlock(); }, RealtimeWatch::tryLock },
        { "shared lock", [&] { shared.lock_shared(); shared.unlock_shared(); }, RealtimeWatch::blockingLock },
        { "condition wait",
          [&] { std::unique_lock<std::mutex> l (mutex); condition.wait_for (l, std::chrono::microseconds (1)); },
          RealtimeWatch::blockingLock },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_GE (countWhileWatched (row.call, row.kind), 1);
        // A try-lock never waits: seen, but allowed.
        EXPECT_EQ (RealtimeWatch::clean(), row.kind == RealtimeWatch::tryLock);
        EXPECT_NE (RealtimeWatch::describe().find ("first of the"), std::string::npos);

        // Not counted outside a scope.
        RealtimeWatch::reset();
        row.call();
        EXPECT_EQ (RealtimeWatch::count (row.kind), 0);
    }
}

TEST (RealtimeWatch, WatchesOnlyTheThreadThatOpenedTheScope)
{
    // A second thread allocates while the watched one holds its scope open:
    // a watch that kept its flag for the whole process instead of per thread
    // would count that allocation.
    std::mutex gate;
    std::condition_variable turn;
    int step = 0;

    std::thread other ([&]
    {
        std::unique_lock<std::mutex> l (gate);
        turn.wait (l, [&] { return step == 1; });
        std::vector<int> v (100);
        keep (v.data());
        step = 2;
        turn.notify_all();
    });

    long whileOtherAllocated = -1, withOwn = -1;
    RealtimeWatch::reset();
    {
        const RealtimeWatch::Scope scope;
        {
            std::unique_lock<std::mutex> l (gate);
            step = 1;
            turn.notify_all();
            turn.wait (l, [&] { return step == 2; });
        }
        whileOtherAllocated = RealtimeWatch::count (RealtimeWatch::allocation);

        std::vector<int> v (100);   // the watched thread's own: counted
        keep (v.data());
        withOwn = RealtimeWatch::count (RealtimeWatch::allocation);
    }
    other.join();

    EXPECT_EQ (whileOtherAllocated, 0);
    EXPECT_GE (withOwn, 1);
}
} // namespace
