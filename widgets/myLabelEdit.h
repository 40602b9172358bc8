#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// A text the user types into on the page (a name, a search word): one click
// opens the editor, and leaving the field keeps what was typed, so an edit is
// never lost to a stray click elsewhere. The page listens for the change.
class myLabelEdit : public juce::Label
{
public:
    myLabelEdit (const CRect& bounds, const juce::String& componentName, const juce::String& initialText);
    ~myLabelEdit() override;

    // The text the label was made with.
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myLabelEdit)
};
