#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support
{

// Measures of a rendered signal, over the samples [from, to).

// The largest magnitude.
template <typename Sample>
double peakOf (const Sample* x, int from, int to)
{
    double peak = 0.0;

    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs ((double) x[i]));

    return peak;
}

// Rising zero crossings per second between the first and the last one.
template <typename Sample>
double frequencyOf (const Sample* x, int from, int to, double sampleRate = 44100.0)
{
    int first = -1, last = -1, count = 0;

    for (int i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0 && x[i] >= 0)
        {
            if (first < 0)
                first = i;
            else
                ++count;

            last = i;
        }
    }

    return (count > 0 && last > first) ? count * sampleRate / (last - first) : 0.0;
}

// Amplitude of a steady sine from its RMS over [from, end).
inline double amplitudeOf (const std::vector<float>& x, int from)
{
    double sum = 0.0;
    for (std::size_t n = (std::size_t) from; n < x.size(); ++n)
        sum += (double) x[n] * x[n];
    return std::sqrt (2.0 * sum / (double) (x.size() - (std::size_t) from));
}

} // namespace testing_support
