#include <gtest/gtest.h>

#include "platform/ParallelWork.h"

#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <utility>
#include <vector>

// Work shared out among threads: every piece done exactly once whatever the
// number of threads, a failure reported to the caller, and no more threads
// than the cores the process may run on.

namespace parallelWorkTest
{

TEST (ParallelWork, EveryPieceRunsOnceOnAnyNumberOfThreads)
{
    const std::pair<size_t, int> cases[] { { 0, 4 }, { 1, 4 }, { 7, 1 }, { 5, 8 }, { 1000, 3 }, { 1000, 0 } };

    for (const auto& [count, threads] : cases)
    {
        SCOPED_TRACE (juce::String ((int) count) + " pieces, " + juce::String (threads) + " threads");
        std::vector<std::atomic<int>> runs (count);
        ParallelWork::forEach (count, threads, [&] (size_t i) { ++runs[i]; });

        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ (runs[i].load(), 1) << i;
    }
}

TEST (ParallelWork, AFailureReachesTheCallerAfterTheOtherPiecesAreDone)
{
    std::vector<std::atomic<int>> runs (100);
    const auto work = [&] (size_t i)
    {
        ++runs[i];
        if (i == 17)
            throw std::runtime_error ("piece 17");
    };

    EXPECT_THROW (ParallelWork::forEach (runs.size(), 4, work), std::runtime_error);

    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ (runs[i].load(), 1) << i;
}

TEST (ParallelWork, ThreadsFollowTheCoresTheProcessMayUse)
{
    EXPECT_EQ (ParallelWork::threadsFor (0, 1000), 1);
    EXPECT_EQ (ParallelWork::threadsFor (1999, 1000), 1);
    EXPECT_LE (ParallelWork::threadsFor (1000000, 1), juce::jmin (ParallelWork::usableCores(), 8));

    // Narrowed to one core, as a user or host may do: one thread.
    cpu_set_t all, one;
    ASSERT_EQ (::sched_getaffinity (0, sizeof (all), &all), 0);
    CPU_ZERO (&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (CPU_ISSET (cpu, &all))
        {
            CPU_SET (cpu, &one);
            break;
        }
    }
    ASSERT_EQ (::sched_setaffinity (0, sizeof (one), &one), 0);
    EXPECT_EQ (ParallelWork::usableCores(), 1);
    EXPECT_EQ (ParallelWork::threadsFor (1000000, 1), 1);
    ASSERT_EQ (::sched_setaffinity (0, sizeof (all), &all), 0);
}

} // namespace parallelWorkTest
