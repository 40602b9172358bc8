#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// A button that shows a bitmap-font caption (see myLabelB and myLabelC) on a
// filled background and fires on the press, like every image button of the
// kit. It looks the same up, down and under the mouse.
class myKickTextButton : public juce::ImageButton
{
public:
    myKickTextButton (const CRect& bounds, juce::Button::Listener* listener, const juce::String& caption,
                      juce::Image& strip, juce::Colour textCol, juce::Colour backgroundCol);
    ~myKickTextButton() override;

    juce::Image glyphStrip;
    juce::String text;
    int glyphHeight = 0;
    int glyphWidth = 0;
    int textX = 0;
    int textY = 0;
    int charCount = 0;
    juce::Colour textColour;
    juce::Colour backgroundColour;

protected:
    // Drawn here rather than in paint so that Button keeps its own
    // bookkeeping of the state last painted.
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myKickTextButton)
};
