#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// A caption in the panel style, drawn from a bitmap font: a strip of 40 glyph
// images stacked vertically, one per character of the alphabet below, each
// copied as an alpha mask filled with the caption's grey. The glyphs are
// packed tighter than the strip's cells, by an amount that follows the window
// scale. The label's own text stays empty; the caption is fixed when made.
class myLabelB : public juce::Label
{
public:
    // The strip is shared, not copied: the page may delete its CBitmap first.
    myLabelB (const CRect& bounds, const juce::String& caption, juce::Image& strip, float windowScale);
    ~myLabelB() override;

    void paint (juce::Graphics& g) override;

    // The font's characters in glyph order; the trailing space has no glyph.
    static constexpr const char* glyphAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678-_.+/ ";
    static constexpr int glyphRows = 40;
    static constexpr int blankGlyph = 40;
    static constexpr int underscoreGlyph = 36;

    // The glyph row that draws character c, or blankGlyph for a space (which
    // draws nothing). Lower case draws as capitals; anything else the font
    // lacks draws as the underscore. Shared by every bitmap-font widget.
    static int glyphFor (juce::juce_wchar c);

    // Draws text from (x, y) in the graphics' current colour, glyphs packed
    // glyphWidth - 4 apart and cut glyphWidth - 2 wide: the captions on a
    // ground of their own (myLabelC, myKickTextButton).
    // Where a packed caption (glyphs overlapping by two pixels) of charCount
    // glyphs of the strip stands centred in a box: the glyph size and the
    // caption's top-left corner, by integer division. A caption wider than
    // the box starts left of it and is clipped on both sides.
    struct PackedPlacement
    {
        int glyphWidth = 0, glyphHeight = 0, x = 0, y = 0;
    };
    static PackedPlacement placePackedCaption (const CRect& box, const juce::Image& strip, int charCount);

    static void drawPackedCaption (juce::Graphics& g, const juce::Image& strip, const juce::String& text,
                                   int x, int y, int glyphWidth, int glyphHeight);

    juce::Image glyphStrip;
    juce::String text;
    int glyphHeight = 0;
    int glyphWidth = 0;
    int charCount = 0;
    float scale = 0.5f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myLabelB)
};
