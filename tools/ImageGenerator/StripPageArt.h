#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "layerui/StripLayout.h"

// The layer strips' art: the backgrounds of the four layer pages that have
// one (ranges, trigger zones, EQ, MIDI filters), and the part of the front
// pages' backgrounds that lies behind each strip's header (a raised frame
// around the instrument and mixer controls with the captions that their
// widgets do not draw, and, on the layers page, the page tabs' names).
//
// On the layers page each strip's tab row and page stand in one frame, which
// the page backgrounds continue.
//
// Everything is placed from the strip's layout table at the largest window
// (scale 1.0), like the other page art, so a caption stays at its control at
// every window size.
class StripPageArt
{
public:
    explicit StripPageArt (const StripLayout::ImageSizeLookup& imageSizeAtFullScale);

    struct Caption
    {
        // dim: a control's name; light: a name that must read in the smallest
        // window; title: a page's large, faint name.
        enum class Tone { dim, light, title };

        juce::String text;
        juce::Rectangle<int> box;
        juce::Justification justification;
        float fontHeight;
        Tone tone = Tone::dim;
    };

    struct Picture
    {
        std::vector<juce::Rectangle<int>> sections;   // raised fields
        std::vector<juce::Rectangle<int>> wells;      // recesses (the EQ curve)
        std::vector<juce::Rectangle<int>> separators; // engraved lines, 2 pixels across
        std::vector<Caption> captions;
        std::vector<juce::Rectangle<int>> widgets;    // what the strip puts over it
    };

    // A page background's content, in the picture's own pixels (its top-left
    // corner is where the strip draws it).
    const Picture& page (int pageNumber) const { return pages[(size_t) pageNumber]; }
    juce::Rectangle<int> pageArea (int pageNumber) const;

    // The frame of a strip's page area, in strip pixels: it holds the tab row
    // and the page under it. The layers page draws it behind each strip, and
    // each page background continues it from its own top down.
    juce::Rectangle<int> pageFrame() const;

    // A strip's header art, in strip pixels; layersPage adds the tabs' names.
    Picture header (bool layersPage) const;

    // Draws a page background (1300 x 282 for the pages that have one).
    void drawPage (juce::Graphics& g, int pageNumber) const;

    // Draws the headers of the four strips onto a 2220-wide front page.
    void drawHeaders (juce::Graphics& g, bool layersPage) const;

    static void drawPicture (juce::Graphics& g, const Picture& picture);

private:
    juce::Rectangle<int> at (StripLayout::Kind kind, int slot = 0) const;
    // Where a page's fields may reach, in the page background's pixels.
    juce::Rectangle<int> pageLimit (int pageNumber) const;
    void buildRangePage();
    void buildZonePage();
    void buildEqPage();
    void buildMidiPage();

    StripLayout::ImageSizeLookup size;
    std::vector<Picture> pages;
};
