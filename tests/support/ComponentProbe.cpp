/*
 * Builds mouse events and draws components into images by calling JUCE directly, so a test can
 * press and look at one with no window opened here. The black ground laid by renderOverBlack is
 * what gives brightestIn its meaning: a channel above 0 can then only come from the component's
 * own painting.
 */
#include "support/ComponentProbe.h"

#include <algorithm>

namespace ComponentProbe
{
    juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                              std::optional<juce::Point<float>> downAt)
    {
        const auto now = juce::Time::getCurrentTime();
        // Both component arguments are the target, so the two points are in its coordinates. The
        // press has the event's own time, with one click and no drag flag, even where downAt
        // differs from at.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt.value_or (at),
                                 now, 1, false);
    }

    juce::Image renderOverBlack (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Calling paint directly leaves out child components and paintOverChildren.
        component.paint (g);
        return image;
    }

    int brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        int most = 0;
        // An area wholly outside the image becomes empty here and yields 0.
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                most = std::max ({ most, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
            }
        return most;
    }
}
