#include <gtest/gtest.h>

#include "standalone/WindowPlacement.h"

#include <optional>
#include <vector>

namespace windowPlacementTest
{
using Area = juce::Rectangle<int>;
using Point = juce::Point<int>;

// On a 1920 x 1200 screen: the window at the smallest scale (it fits), at the
// middle one (too tall only), one too wide only and one too large both ways.
const Point fits (1112, 814), scale150 (1667, 1207), tooWide (2000, 900), tooLarge (2222, 1600);

// A screen alone, and a larger one; one with a panel along its top and one
// along its left edge; the same screen with a larger one to its right, and
// with one to its left.
const std::vector<Area> one { { 0, 0, 1920, 1200 } };
const std::vector<Area> large { { 0, 0, 2560, 1440 } };
const std::vector<Area> panels { { 64, 32, 1856, 1168 } };
const std::vector<Area> twoRight { { 0, 0, 1920, 1200 }, { 1920, 0, 2560, 1440 } };
const std::vector<Area> twoLeft { { 0, 0, 1920, 1200 }, { -2560, 0, 2560, 1440 } };

struct Row
{
    const char* name;
    const std::vector<Area>& screens;
    Point size;
    std::optional<Point> stored;
    Point expected;
};

// A window that fits its screen opens wholly on that screen's usable area:
// where it was when it is already wholly on the screens, else moved the least
// way onto the screen it was on or nearest to. A window larger than its
// screen in a direction starts at that screen's edge in that direction, so
// that its top-left corner, with the title bar and the header, is on the
// screen; the other direction is placed as for a window that fits.
TEST (WindowPlacement, PlacesTheWindowWhereItCanBeReached)
{
    const std::vector<Row> rows {
        // One screen.
        { "fits, nothing stored: centred", one, fits, std::nullopt, { 404, 193 } },
        { "fits, on the screen: kept", one, fits, Point (100, 50), { 100, 50 } },
        { "fits, at the top-left corner: kept", one, fits, Point (0, 0), { 0, 0 } },
        { "fits, touching the bottom-right corner: kept", one, fits, Point (808, 386), { 808, 386 } },
        { "fits, partly off right and below", one, fits, Point (1500, 900), { 808, 386 } },
        { "fits, partly off left and above", one, fits, Point (-300, -20), { 0, 0 } },
        { "fits, wholly off (a monitor unplugged)", one, fits, Point (2600, 193), { 808, 193 } },
        { "fits, wholly off far below and left", one, fits, Point (-5000, 9000), { 0, 386 } },
        { "150 %, stored where a smaller one was", one, scale150, Point (404, 193), { 253, 0 } },
        { "150 %, nothing stored: centred across", one, scale150, std::nullopt, { 960 - 1667 / 2, 0 } },
        { "150 %, nothing stored, on a screen it fits: centred", large, scale150, std::nullopt, { 447, 117 } },
        { "too wide only, on the screen's height", one, tooWide, Point (300, 100), { 0, 100 } },
        { "too wide only, partly off below", one, tooWide, Point (300, 500), { 0, 300 } },
        { "too large, stored", one, tooLarge, Point (404, 193), { 0, 0 } },
        { "too large, nothing stored", one, tooLarge, std::nullopt, { 0, 0 } },
        { "too large, above and left of the screen", one, tooLarge, Point (-500, -300), { 0, 0 } },

        // Panels: the usable area starts at (64, 32).
        { "panels, fits, nothing stored: centred on the usable area", panels, fits, std::nullopt, { 436, 209 } },
        { "panels, fits, under a panel", panels, fits, Point (0, 0), { 64, 32 } },
        { "panels, fits, on the usable area: kept", panels, fits, Point (100, 50), { 100, 50 } },
        { "panels, 150 %, stored where a smaller one was", panels, scale150, Point (404, 0), { 253, 32 } },
        { "panels, too large, wholly off", panels, tooLarge, Point (2600, 193), { 64, 32 } },

        // Two screens side by side, the main one first.
        { "two, fits, nothing stored: centred on the main screen", twoRight, fits, std::nullopt, { 404, 193 } },
        { "two, fits, on the second: kept", twoRight, fits, Point (2500, 300), { 2500, 300 } },
        { "two, fits, across both and wholly on them: kept", twoRight, fits, Point (1500, 100), { 1500, 100 } },
        { "two, fits, across both, partly below the first: onto the second, which holds its centre", twoRight, fits,
          Point (1500, 1000), { 1920, 626 } },
        { "two, fits, off the second's right", twoRight, fits, Point (4300, 100), { 3368, 100 } },
        { "two, fits, below the first, nearest to it", twoRight, fits, Point (100, 1300), { 100, 386 } },
        { "two, 150 %, on the second, which it fits: kept", twoRight, scale150, Point (2100, 100), { 2100, 100 } },
        { "two, 150 %, partly below the second", twoRight, scale150, Point (2100, 300), { 2100, 233 } },
        { "two, 150 %, mostly on the first", twoRight, scale150, Point (404, 0), { 253, 0 } },
        { "two, too large, mostly on the first", twoRight, tooLarge, Point (100, 100), { 0, 0 } },
        { "two, second on the left, fits on it: kept", twoLeft, fits, Point (-2000, 200), { -2000, 200 } },
        { "two, second on the left, partly off its left", twoLeft, fits, Point (-3000, 200), { -2560, 200 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (WindowPlacement::place (row.screens, row.size, row.stored).toString(), row.expected.toString());
    }
}
} // namespace windowPlacementTest
