#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// Where the main window opens, from the screens as they are now, the
// window's size and the top-left corner stored at the last quit (none at a
// first start: centred on the main screen).
//
// A window that fits its screen opens wholly on that screen's usable area:
// where it was, when it lies wholly on the screens; else moved the least way
// onto the screen holding its centre, or the nearest one (a monitor unplugged
// since, a larger scale). A window longer than its screen in a direction
// starts at the screen's edge that way, so that its top-left corner, with
// the title bar and the editor's header, is on the screen: the header's MENU
// is then on the screen too wherever the screen is wide enough for it, and
// the title bar drags the rest into view.
namespace WindowPlacement
{
    // usableAreas: each screen's usable area (without its panels), the main
    // screen first. Returns the window's top-left corner.
    juce::Point<int> place (const std::vector<juce::Rectangle<int>>& usableAreas, juce::Point<int> windowSize,
                            std::optional<juce::Point<int>> stored);
}
