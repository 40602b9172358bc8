/*
 * Measures and centres a bitmap-font caption once in the constructor, then repaints it from the
 * stored position. The glyph work is left to the static helpers of myLabelB.
 */
#include "widgets/myKickTextButton.h"

#include "widgets/myLabelB.h"

myKickTextButton::myKickTextButton (const CRect& bounds, juce::Button::Listener* listener, const juce::String& caption,
                                    juce::Image& strip, juce::Colour textCol, juce::Colour backgroundCol)
    : juce::ImageButton ("myKickTextButton"), glyphStrip (strip), text (caption), textColour (textCol),
      backgroundColour (backgroundCol)
{
    charCount = text.length();
    // The position is relative to the box, so paintButton can use it directly. Five glyphs 12 wide
    // advance 8 each, so in a box 100 wide textX is (100 - 40) / 2 = 30.
    const auto place = myLabelB::placePackedCaption (bounds, glyphStrip, charCount);
    glyphWidth = place.glyphWidth;
    glyphHeight = place.glyphHeight;
    textX = place.x;
    textY = place.y;

    setTriggeredOnMouseDown (true);
    if (listener != nullptr)
        addListener (listener);
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

myKickTextButton::~myKickTextButton() = default;

void myKickTextButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (charCount == 0)
        return;

    g.fillAll (backgroundColour);
    if (! glyphStrip.isValid())
        return;

    g.setColour (textColour);
    myLabelB::drawPackedCaption (g, glyphStrip, text, textX, textY, glyphWidth, glyphHeight);
}
