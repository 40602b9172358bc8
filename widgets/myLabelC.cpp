#include "widgets/myLabelC.h"

#include "widgets/myLabelB.h"

myLabelC::myLabelC (const CRect& bounds, const juce::String& caption, juce::Image& strip, juce::Colour textCol,
                    juce::Colour backgroundCol)
    : juce::Label ("myLabel", {}), glyphStrip (strip), text (caption), textColour (textCol),
      backgroundColour (backgroundCol)
{
    if (glyphStrip.isValid())
    {
        glyphHeight = glyphStrip.getHeight() / myLabelB::glyphRows;
        glyphWidth = glyphStrip.getWidth();
    }
    charCount = text.length();

    // Centred by integer division; a caption wider than the box starts left
    // of it and is clipped on both sides.
    textX = (int) ((bounds.right - (std::int64_t) charCount * (glyphWidth - 4) - bounds.left) / 2);
    textY = (int) ((bounds.bottom - glyphHeight - bounds.top) / 2);
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

myLabelC::~myLabelC() = default;

void myLabelC::paint (juce::Graphics& g)
{
    if (charCount == 0)
        return;

    g.fillAll (backgroundColour);
    if (! glyphStrip.isValid())
        return;

    g.setColour (textColour);
    myLabelB::drawPackedCaption (g, glyphStrip, text, textX, textY, glyphWidth, glyphHeight);
}
