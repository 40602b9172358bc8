#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

#include "editor/FxLayout.h"

// The working area of the effects page's background: a raised frame around
// each of the four effect units and one around the master EQ, the captions
// that no widget draws (each unit's name, "TYPE" over its menu, the EQ's
// heading, its switch names and column headings), an engraved line between a
// unit's level knobs and its effect knobs and a recess under the EQ curve.
// The knob captions are the page's own labels, which follow the effect type,
// so the art leaves them out.
//
// Placed from the page's layout table at the largest window, like the header
// art, so the frames and captions follow the widgets.
class FxPageArt
{
public:
    explicit FxPageArt (const FxLayout::ImageSizeLookup& imageSizeAtFullScale);

    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> box;
        juce::Justification justification;
    };

    static constexpr float captionFontHeight = 22.0f;

    juce::Rectangle<int> unitFrame (int unit) const { return units[(size_t) unit]; }
    juce::Rectangle<int> eqFrame() const { return eq; }
    juce::Rectangle<int> eqScreenWell() const { return screenWell; }
    const std::vector<Caption>& getCaptions() const { return captions; }
    const std::vector<juce::Rectangle<int>>& getSeparators() const { return separators; }

    // Every widget rectangle of the page, at scale 1.0.
    const std::vector<juce::Rectangle<int>>& widgets() const { return placed; }

    void draw (juce::Graphics& g) const;

private:
    std::vector<juce::Rectangle<int>> placed;
    std::array<juce::Rectangle<int>, FxLayout::numUnits> units;
    juce::Rectangle<int> eq, screenWell;
    std::vector<Caption> captions;
    std::vector<juce::Rectangle<int>> separators; // engraved lines, 2 pixels across
};
