#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Small tools for driving and looking at components in tests.
namespace ComponentProbe
{
    // A mouse event on target at a point of its own, with these modifiers
    // (button and keys), for a press that began at downAt (default: at).
    juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                              std::optional<juce::Point<float>> downAt = {});

    // Counts the change messages a broadcaster sends.
    struct ChangeCounter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // The component's own painting over black, at its size.
    juce::Image renderOverBlack (juce::Component& component);

    // The brightest channel of any pixel in the area: 0 where nothing was drawn on black.
    int brightestIn (const juce::Image& image, juce::Rectangle<int> area);
}
