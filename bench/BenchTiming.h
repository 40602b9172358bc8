#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Timing helpers shared by the benchmark files.

inline double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// With --benchmark_repetitions, the fastest repetition is the one least
// disturbed by whatever else the machine was doing; it is reported beside
// the mean as "min".
inline benchmark::internal::Benchmark* reportFastestRepetition (benchmark::internal::Benchmark* b)
{
    return b->ComputeStatistics ("min", [] (const std::vector<double>& v)
    {
        return *std::min_element (v.begin(), v.end());
    });
}
