/*
 * Prepares a plain combo box and runs its list as a modal popup. showPopup passes the box to the
 * static showPopupThroughDialogs, which builds the menu, waits for the dialog service's answer and
 * writes the choice back into the box.
 */
#include "widgets/myMenu1.h"

#include "platform/DialogService.h"

myMenu1::myMenu1 (const CRect& bounds, juce::ComboBox::Listener* listener)
{
    setName ("menu");
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
    setUpMenu (*this, listener, paramIndex, juce::Justification::centred);
}

myMenu1::~myMenu1() = default;

void myMenu1::setUpMenu (juce::ComboBox& box, juce::ComboBox::Listener* listener, int index, juce::Justification justification)
{
    if (listener != nullptr)
        box.addListener (listener);

    box.setComponentID (juce::String (index));
    box.setEditableText (false);
    box.setJustificationType (justification);
    box.setTextWhenNothingSelected ({});
    box.setTextWhenNoChoicesAvailable (" --- ");
}

void myMenu1::showPopup()
{
    showPopupThroughDialogs (*this);
}

void myMenu1::showPopupThroughDialogs (juce::ComboBox& box)
{
    // Works on a copy, so the ticks and the placeholder row stay out of the box's own menu.
    auto menu = *box.getRootMenu();

    if (menu.getNumItems() > 0)
    {
        const auto selectedId = box.getSelectedId();

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();

            // With nothing selected selectedId is 0, so without this test the entries with ID 0,
            // such as separators, would be ticked.
            if (item.itemID != 0)
                item.isTicked = item.itemID == selectedId;
        }
    }
    else
    {
        menu.addItem (1, box.getTextWhenNoChoicesAvailable(), false, false);
    }

    menu.setLookAndFeel (&box.getLookAndFeel());

    // The page may be rebuilt while the menu runs its modal loop.
    juce::Component::SafePointer<juce::ComboBox> alive (&box);
    const int chosen = DialogService::get().showPopupMenu (menu, &box);

    if (alive == nullptr)
        return;

    // Clears the box's menu-active state even when nothing was chosen; while it is set, a click
    // does not open the list again.
    box.hidePopup();

    if (chosen != 0)
        box.setSelectedId (chosen, juce::sendNotificationSync);
}
