/*
 * Works out a tempo from a series of tap times and converts between BPM and the tempo box's 0..1
 * value. The caller owns the series, so nothing is kept here between taps. Both box conversions
 * read the value through valueBoxNumber with the same limits.
 */
#include "editor/Tempo.h"

#include "widgets/ValueBoxRules.h"

#include <cmath>

namespace Tempo
{
    namespace
    {
        constexpr int lowest = 30;
        constexpr int highest = 500;
    }

    std::optional<float> addTap (juce::Array<int>& taps, int t)
    {
        if (taps.isEmpty())
        {
            taps.add (t);
            return std::nullopt;
        }

        if (t - taps.getLast() >= 1001)
        {
            taps.clearQuick();
            return std::nullopt;
        }

        taps.add (t);
        const int n = taps.size();
        if (n < 4)
            return std::nullopt;

        // The intervals add up to last minus first, in whole milliseconds: taps at 0, 500, 1000
        // and 1500 give 1500 / 3 = 500, so 120 BPM.
        const int mean = (taps.getLast() - taps.getFirst()) / (n - 1);
        if (mean < 1)
            return std::nullopt;

        return 60.0f * (float) (1000.0 / (double) mean);
    }

    float boxValueFor (double tempo)
    {
        int b = lowest;
        // NaN and infinity skip the cast and leave the lowest tempo.
        if (std::isfinite (tempo))
            b = (int) juce::jlimit ((double) lowest, (double) highest, tempo);

        float value = (float) (b - lowest) / (float) (highest - lowest);
        while (valueBoxNumber (value, lowest, highest) < b && value < 1.0f)
            value = std::nextafter (value, 2.0f);
        return value;
    }

    int tempoForBoxValue (float value)
    {
        return valueBoxNumber (clampValueBoxValue (value), lowest, highest);
    }
}
