/*
 * Shares numbered pieces of work among threads through one atomic counter, so a slow piece holds
 * up only the thread that took it. threadsFor works out a thread count from the usable cores;
 * forEach takes such a count, works on the calling thread too, and joins its helpers before the
 * locals they share go away.
 */
#include "platform/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace ParallelWork
{
    int usableCores()
    {
        cpu_set_t cores;
        CPU_ZERO (&cores);

        if (::sched_getaffinity (0, sizeof (cores), &cores) != 0)
            return 1;

        return std::max (1, CPU_COUNT (&cores));
    }

    int threadsFor (size_t items, size_t itemsPerThread)
    {
        // Whole shares only: 250 items at 100 a thread want 2 threads, while 99 want 0, which the
        // clamp lifts to 1.
        const auto wanted = items / std::max<size_t> (1, itemsPerThread);
        return (int) std::clamp<size_t> (wanted, 1, (size_t) std::min (usableCores(), 8));
    }

    void forEach (size_t count, int threads, const std::function<void (size_t)>& work)
    {
        // A thread beyond one per piece would find nothing to do.
        threads = (int) std::min<size_t> ((size_t) std::max (threads, 1), count);

        if (threads <= 1)
        {
            for (size_t i = 0; i < count; ++i)
                work (i);
            return;
        }

        std::atomic<size_t> next { 0 };
        std::exception_ptr failure;
        std::mutex failureLock;

        const auto run = [&]
        {
            // An exception that left a helper's function would end the program. A thread that
            // catches one takes no further pieces.
            try
            {
                for (auto i = next++; i < count; i = next++)
                    work (i);
            }
            catch (...)
            {
                // The others finish what is left; the first failure is kept.
                const std::lock_guard<std::mutex> lock (failureLock);
                if (failure == nullptr)
                    failure = std::current_exception();
            }
        };

        std::vector<std::thread> helpers;
        // Room is made before a thread starts, as a failed allocation later would destroy threads
        // not yet joined, which ends the program.
        helpers.reserve ((size_t) threads - 1);

        // A thread the system will not give leaves its share to the others.
        for (int t = 1; t < threads; ++t)
        {
            try
            {
                helpers.emplace_back (run);
            }
            catch (const std::system_error&)
            {
                break;
            }
        }

        run();

        for (auto& helper : helpers)
            helper.join();

        if (failure != nullptr)
            std::rethrow_exception (failure);
    }
}
