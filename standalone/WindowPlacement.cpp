#include "standalone/WindowPlacement.h"

#include <limits>

namespace
{
    // The position along one direction: a window that fits its screen that
    // way is moved the least way onto it; a longer one starts at the screen's
    // start (the left or top edge), where its title bar and header begin.
    int placeAlong (int position, int length, int areaStart, int areaLength)
    {
        if (length > areaLength)
            return areaStart;

        return juce::jlimit (areaStart, areaStart + areaLength - length, position);
    }

    // The screen the window belongs to: the one holding its centre, else the
    // nearest to it; the main screen where two are as near.
    const juce::Rectangle<int>& screenFor (const std::vector<juce::Rectangle<int>>& usableAreas,
                                           juce::Rectangle<int> window)
    {
        const auto centre = window.getCentre();
        const auto* nearest = &usableAreas.front();
        auto nearestDistance = std::numeric_limits<long long>::max();

        for (const auto& area : usableAreas)
        {
            const auto offset = area.getConstrainedPoint (centre) - centre;
            const auto distance = (long long) offset.x * offset.x + (long long) offset.y * offset.y;

            if (distance < nearestDistance)
            {
                nearest = &area;
                nearestDistance = distance;
            }
        }

        return *nearest;
    }
}

namespace WindowPlacement
{
juce::Point<int> place (const std::vector<juce::Rectangle<int>>& usableAreas, juce::Point<int> windowSize,
                        std::optional<juce::Point<int>> stored)
{
    if (usableAreas.empty())
        return stored.value_or (juce::Point<int>());

    const auto& main = usableAreas.front();
    const auto position = stored.value_or (juce::Point<int> (main.getCentreX() - windowSize.x / 2,
                                                             main.getCentreY() - windowSize.y / 2));
    const juce::Rectangle<int> window (position.x, position.y, windowSize.x, windowSize.y);

    // Where the user left it wholly on the screens, even across two, it stays.
    juce::RectangleList<int> screens;

    for (const auto& area : usableAreas)
        screens.add (area);

    if (stored.has_value() && screens.containsRectangle (window))
        return position;

    const auto& area = screenFor (usableAreas, window);
    return { placeAlong (position.x, windowSize.x, area.getX(), area.getWidth()),
             placeAlong (position.y, windowSize.y, area.getY(), area.getHeight()) };
}
}
