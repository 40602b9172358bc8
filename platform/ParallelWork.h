#pragma once

#include <cstddef>
#include <functional>

// Work that waits on the system more than it computes (thousands of file
// statuses, each a call into the kernel) is shared out among the cores the
// process may run on.
namespace ParallelWork
{
    // How many cores this process may run on at once (its CPU affinity, which
    // a user or a host may have narrowed), at least 1.
    int usableCores();

    // How many threads `items` pieces of work want when one thread is worth
    // `itemsPerThread` of them: at least 1, at most usableCores(), and never
    // more than eight.
    int threadsFor (size_t items, size_t itemsPerThread);

    // Calls work (i) once for each i from 0 to count - 1: on the calling
    // thread alone when threads is 1, otherwise on that many threads, or one
    // per piece when there are fewer pieces (the calling thread among them),
    // each taking the next i as it comes free.
    // Returns when every call has returned; the first exception a call threw
    // is thrown again here.
    void forEach (size_t count, int threads, const std::function<void (size_t)>& work);
}
