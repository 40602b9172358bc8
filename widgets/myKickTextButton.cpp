#include "widgets/myKickTextButton.h"

#include "widgets/myLabelB.h"

myKickTextButton::myKickTextButton (const CRect& bounds, juce::Button::Listener* listener, const juce::String& caption,
                                    juce::Image& strip, juce::Colour textCol, juce::Colour backgroundCol)
    : juce::ImageButton ("myKickTextButton"), glyphStrip (strip), text (caption), textColour (textCol),
      backgroundColour (backgroundCol)
{
    if (glyphStrip.isValid())
    {
        glyphHeight = glyphStrip.getHeight() / myLabelB::glyphRows;
        glyphWidth = glyphStrip.getWidth();
    }
    charCount = text.length();

    textX = (int) ((bounds.right - (std::int64_t) charCount * (glyphWidth - 4) - bounds.left) / 2);
    textY = (int) ((bounds.bottom - glyphHeight - bounds.top) / 2);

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
