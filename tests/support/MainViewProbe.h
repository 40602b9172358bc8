#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SubhostView;

// What the main view shows, for tests of its pages.
namespace MainViewProbe
{
    // A component's children, in order.
    std::vector<juce::Component*> childrenOf (const juce::Component& parent);

    // The header strip in the order every page adds it.
    std::vector<juce::Component*> headerOf (const SubhostView& view);

    // The header strip and the layer strips: where pages 0, 1 and 3 begin.
    std::vector<juce::Component*> headerAndStripsOf (const SubhostView& view);

    // The multi-control page's own widgets, in the order the page adds them.
    std::vector<juce::Component*> multiControlPageOf (const SubhostView& view);
}
