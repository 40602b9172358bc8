#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// Plain text of a page: the label's own font made bold at the box's height,
// centred. Views find these by the name "myLabel" when they refresh texts.
class myLabel : public juce::Label
{
public:
    myLabel (const CRect& bounds, const juce::String& initialText);
    ~myLabel() override;

    // The text the label was made with; the label's shown text may change later.
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myLabel)
};
