#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "editor/ManagerLayout.h"

// The working area of the manager page's background: a band under the switch
// row, recessed wells under the preset list and the bank list, and a raised
// strip under the command buttons, split between the preset and the folder
// commands. Placed from the page's own layout table at the largest window,
// like the header art, so the frames follow the widgets.
class ManagerPageArt
{
public:
    explicit ManagerPageArt (const ManagerLayout::ImageSizeLookup& imageSizeAtFullScale);

    // The areas it draws, in pixels at scale 1.0.
    juce::Rectangle<int> switchBand() const { return switches; }
    juce::Rectangle<int> listWell() const { return presetWell; }
    juce::Rectangle<int> bankWell() const { return banksWell; }
    juce::Rectangle<int> presetCommandPanel() const { return presetCommands; }
    juce::Rectangle<int> folderCommandPanel() const { return folderCommands; }

    // Every widget rectangle of the page, at scale 1.0.
    const std::vector<juce::Rectangle<int>>& widgets() const { return placed; }

    void draw (juce::Graphics& g) const;

private:
    std::vector<juce::Rectangle<int>> placed;
    juce::Rectangle<int> switches, presetWell, banksWell, presetCommands, folderCommands;
};
