#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "layerui/BackLayout.h"

// The back panel's background: a header band with the product name, and one
// card per section of settings (MIDI controller blocking, output, window size,
// controller maps, plug-ins, version). A card is a dark heading strip on the
// left and a light field that holds the section's switches and the panel's
// own black captions, placed from the panel's layout table at the largest
// window, so each field lies under its controls at every scale. The captions
// themselves are labels of the panel and are not drawn here.
class BackPageArt
{
public:
    explicit BackPageArt (const BackLayout::ImageSizeLookup& imageSizeAtFullScale);

    struct Card
    {
        BackLayout::Section section;
        juce::String heading;
        juce::Rectangle<int> headingArea; // the strip with the section's name
        juce::Rectangle<int> field;        // the light area under the controls
    };

    const std::vector<Card>& getCards() const { return cards; }
    int headerBottom() const { return header; }

    // Every widget rectangle of the panel (the click area under all excepted), at scale 1.0.
    const std::vector<juce::Rectangle<int>>& widgets() const { return placed; }

    void draw (juce::Graphics& g, juce::Rectangle<int> page) const;

private:
    std::vector<Card> cards;
    std::vector<juce::Rectangle<int>> placed;
    int header = 0;
};
