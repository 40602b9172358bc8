#pragma once

#include <juce_graphics/juce_graphics.h>

// A raised field of the editor's art: a light edge round a panel that darkens
// downwards, optionally with a drop shadow under it. The image generator
// draws its frames with it at the largest window; a view draws the frames
// that must follow its controls with it at the window's own scale.
class RaisedPanel
{
public:
    // unit: the pixels that one pixel of the largest window's art takes here
    // (1 in the generated images, the window scale in a view).
    static void draw (juce::Graphics& g, juce::Rectangle<float> area, float corner, float unit, bool withShadow);
};
