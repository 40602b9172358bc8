#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The tempo as the header strip handles it: tap tempo over a series of taps,
// and the tempo box's 0..1 value for 30..500 BPM.
namespace Tempo
{
    // Adds a tap made at time t (milliseconds) to the series. A tap 1001 ms or
    // more after the last one empties the series and is not kept, so the next
    // tap starts a new one. From the fourth tap on, the tempo is the mean over
    // every interval of the series: 60 x (1000 / mean) BPM. A mean under one
    // millisecond gives no tempo (it would be infinite).
    std::optional<float> addTap (juce::Array<int>& taps, int t);

    // The tempo box's value for a tempo: its whole BPM, limited to 30..500,
    // which the box then shows. The plain (b - 30) / 470 in single precision
    // falls a hair short of some steps (61 BPM would show as 60), so the value
    // is moved up to the first one the box reads as b.
    float boxValueFor (double tempo);

    // The tempo a dragged tempo box asks for: 30..500 BPM, as the box shows it.
    int tempoForBoxValue (float value);
}
