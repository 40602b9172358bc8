/*
 * Stores a caption's measurements and position when it is made, then draws it from them on each
 * paint. Glyph lookup, packing and centring come from myLabelB's static helpers.
 */
#include "widgets/myLabelC.h"

#include "widgets/myLabelB.h"

myLabelC::myLabelC (const CRect& bounds, const juce::String& caption, juce::Image& strip, juce::Colour textCol,
                    juce::Colour backgroundCol)
    : juce::Label ("myLabel", {}), glyphStrip (strip), text (caption), textColour (textCol),
      backgroundColour (backgroundCol)
{
    charCount = text.length();
    const auto place = myLabelB::placePackedCaption (bounds, glyphStrip, charCount);
    glyphWidth = place.glyphWidth;
    glyphHeight = place.glyphHeight;
    textX = place.x;
    // Halves are cut off: a glyph 9 high in a box 20 high starts at row 5.
    textY = place.y;
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

myLabelC::~myLabelC() = default;

void myLabelC::paint (juce::Graphics& g)
{
    if (charCount == 0)
        return;

    g.fillAll (backgroundColour);
    // Without a usable strip the filled box still shows, just without text.
    if (! glyphStrip.isValid())
        return;

    g.setColour (textColour);
    myLabelB::drawPackedCaption (g, glyphStrip, text, textX, textY, glyphWidth, glyphHeight);
}
