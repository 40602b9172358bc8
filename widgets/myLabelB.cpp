#include "widgets/myLabelB.h"

#include <cctype>
#include <cstring>

int myLabelB::glyphFor (juce::juce_wchar c)
{
    // Only ASCII goes through toupper and strchr: toupper is undefined for
    // values a char cannot hold, and strchr looks at the low byte alone, so a
    // wide character such as U+0141 would otherwise pass for "A" and U+4120
    // for the space.
    if (c == 0 || c > 127)
        return underscoreGlyph;

    const auto upper = std::toupper ((int) c);
    const char* found = std::strchr (glyphAlphabet, upper);

    // strchr also finds the terminating zero; that is no glyph either.
    if (found == nullptr || *found == 0)
        return underscoreGlyph;

    return (int) (found - glyphAlphabet);
}

myLabelB::myLabelB (const CRect& bounds, const juce::String& caption, juce::Image& strip, float windowScale)
    : juce::Label ("myLabel", {}), glyphStrip (strip), text (caption), scale (windowScale)
{
    if (glyphStrip.isValid())
    {
        glyphHeight = glyphStrip.getHeight() / glyphRows;
        glyphWidth = glyphStrip.getWidth();
    }
    charCount = text.length();

    // As wide as the caption needs; the rectangle's right edge is not used.
    setBounds ((int) bounds.left, (int) bounds.top, charCount * glyphWidth + 1, (int) bounds.getHeight());
}

myLabelB::~myLabelB() = default;

void myLabelB::paint (juce::Graphics& g)
{
    if (charCount == 0 || ! glyphStrip.isValid())
        return;

    // Single precision and truncation throughout, so the glyphs land on the
    // same pixels as the panel artwork they sit next to.
    const float s = scale;
    const int sourceX = (int) s;
    const int drawnWidth = (int) ((float) glyphWidth - 2.0f * s);
    const float pitch = (float) glyphWidth - 7.0f * s;

    // No background: the caption sits on the page's picture.
    g.setColour (juce::Colour (0xFF7C7C7C));
    for (int i = 0; i < charCount; ++i)
    {
        const int k = glyphFor (text[i]);
        if (k >= glyphRows)
            continue;

        g.drawImage (glyphStrip, (int) (pitch * (float) i), 0, drawnWidth, glyphHeight,
                     sourceX, k * glyphHeight, drawnWidth, glyphHeight, true);
    }
}

void myLabelB::drawPackedCaption (juce::Graphics& g, const juce::Image& strip, const juce::String& text,
                                  int x, int y, int glyphWidth, int glyphHeight)
{
    for (int i = 0; i < text.length(); ++i)
    {
        const int k = glyphFor (text[i]);
        if (k >= glyphRows)
            continue;

        g.drawImage (strip, x + i * (glyphWidth - 4), y, glyphWidth - 2, glyphHeight,
                     1, k * glyphHeight, glyphWidth - 2, glyphHeight, true);
    }
}

myLabelB::PackedPlacement myLabelB::placePackedCaption (const CRect& box, const juce::Image& strip, int charCount)
{
    PackedPlacement p;
    if (strip.isValid())
    {
        p.glyphHeight = strip.getHeight() / glyphRows;
        p.glyphWidth = strip.getWidth();
    }
    p.x = (int) ((box.right - (std::int64_t) charCount * (p.glyphWidth - 4) - box.left) / 2);
    p.y = (int) ((box.bottom - p.glyphHeight - box.top) / 2);
    return p;
}
