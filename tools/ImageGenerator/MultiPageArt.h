#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "editor/MultiLayout.h"

// The working area of the multi-control page's background: each of the four
// multi-controls on a raised section of its own, titled with its number, its
// fader and name field at the top and its four slots below, parted by
// engraved lines. Each slot is captioned where its widgets say nothing
// themselves: the slot number and "DEPTH" beside the knob, "HOLD" under the
// switch. Placed from the page's own layout table at the largest window, like
// the header art, so the frames follow the widgets.
class MultiPageArt
{
public:
    explicit MultiPageArt (const MultiLayout::ImageSizeLookup& imageSizeAtFullScale);

    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> box;
        juce::Justification justification;
        float fontHeight;
    };

    // The areas it draws, in pixels at scale 1.0.
    const std::vector<juce::Rectangle<int>>& getSections() const { return sections; }
    const std::vector<juce::Rectangle<int>>& getSeparators() const { return separators; }
    const std::vector<Caption>& getCaptions() const { return captions; }

    // Every widget rectangle of the page, at scale 1.0.
    const std::vector<juce::Rectangle<int>>& widgets() const { return placed; }

    void draw (juce::Graphics& g) const;

private:
    std::vector<juce::Rectangle<int>> placed, sections, separators;
    std::vector<Caption> captions;
};
