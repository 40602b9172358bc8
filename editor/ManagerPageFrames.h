#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/ManagerLayout.h"

// The frames of the manager page around its widgets, at one window scale:
// recessed wells under the preset list and the bank list, and a raised strip
// under each row of command buttons. The page's background carries the wells;
// the view draws a command strip only while its buttons are shown, since the
// modes that search show none of the preset commands.
class ManagerPageFrames
{
public:
    ManagerPageFrames (float scale, const ManagerLayout::ImageSizeLookup& imageSize);

    juce::Rectangle<int> listWell() const { return presetWell; }
    juce::Rectangle<int> bankWell() const { return banksWell; }
    juce::Rectangle<int> presetCommandPanel() const { return presetCommands; }
    juce::Rectangle<int> folderCommandPanel() const { return folderCommands; }

    // The corner of the frames at this scale.
    float corner() const { return 10.0f * scale; }

    // A command strip as the page shows it.
    void drawCommandPanel (juce::Graphics& g, juce::Rectangle<int> panel) const;

private:
    float scale;
    juce::Rectangle<int> presetWell, banksWell, presetCommands, folderCommands;
};
