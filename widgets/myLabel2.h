#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// A status or title line in its own colours and font size. The font is the
// look and feel's label font resized, with the bold style set or cleared as
// asked, so a plain line stays plain under a look and feel that draws bold.
class myLabel2 : public juce::Label
{
public:
    myLabel2 (const CRect& bounds, const juce::String& initialText, juce::Colour background, juce::Colour textCol,
              int fontHeight, bool bold);
    ~myLabel2() override;

    // Stays empty: the shown text lives in the label, and views rewrite it there.
    juce::String spare;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myLabel2)
};
