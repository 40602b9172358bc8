#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

// A plain drop-down menu of the pages, bound to no parameter. The items and
// the reaction to a choice are the listening page's.
class myMenu1 : public juce::ComboBox
{
public:
    myMenu1 (const CRect& bounds, juce::ComboBox::Listener* listener);
    ~myMenu1() override;

    // The kit's menus open their list through the dialog service, so that the
    // popup is modal like every other dialog and tests can answer it. The list
    // is the framework's: the items with the current one ticked, or the
    // disabled "no choices" text when there are none. A choice selects its item
    // and tells the listeners.
    void showPopup() override;
    static void showPopupThroughDialogs (juce::ComboBox& box);

    // Shared by the kit's menus: listener, identifier, fixed text, justification
    // and the texts for no selection and for no items.
    static void setUpMenu (juce::ComboBox& box, juce::ComboBox::Listener* listener, int index, juce::Justification justification);

    int paramIndex = NO_TARGET;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myMenu1)
};
