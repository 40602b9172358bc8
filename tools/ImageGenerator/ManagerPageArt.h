#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "editor/ManagerPageFrames.h"

// The working area of the manager page's background: a band under the switch
// row and recessed wells under the preset list and the bank list. Placed from
// the page's own layout table at the largest window, like the header art, so
// the frames follow the widgets. The raised strips under the command buttons
// are not part of it: the view draws each while its buttons are shown.
class ManagerPageArt
{
public:
    explicit ManagerPageArt (const ManagerLayout::ImageSizeLookup& imageSizeAtFullScale);

    // The areas it draws, in pixels at scale 1.0.
    juce::Rectangle<int> switchBand() const { return switches; }
    juce::Rectangle<int> listWell() const { return frames.listWell(); }
    juce::Rectangle<int> bankWell() const { return frames.bankWell(); }

    // Every widget rectangle of the page, at scale 1.0.
    const std::vector<juce::Rectangle<int>>& widgets() const { return placed; }

    void draw (juce::Graphics& g) const;

private:
    ManagerPageFrames frames;
    std::vector<juce::Rectangle<int>> placed;
    juce::Rectangle<int> switches;
};
