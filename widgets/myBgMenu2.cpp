/*
 * Opens the popup straight from mouseDown, without looking at which button was pressed, and paints
 * the whole picture as the box. Set-up and the popup itself go through myMenu1's functions.
 */
#include "widgets/myBgMenu2.h"

#include "widgets/myMenu1.h"

// The picture's CBitmap must outlive this menu, which keeps only a pointer to its image.
myBgMenu2::myBgMenu2 (const CRect& bounds, juce::ComboBox::Listener* listener, int index, CBitmap* picture, PluginProcessor* owner)
    : processor (owner), paramIndex (index), background (picture != nullptr ? &picture->getImage() : nullptr)
{
    setName ("bgmenu");
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
    myMenu1::setUpMenu (*this, listener, index, juce::Justification::centredLeft);
}

myBgMenu2::~myBgMenu2() = default;

void myBgMenu2::mouseDown (const juce::MouseEvent&)
{
    if (popupOpening)
        return;

    // If the menu is deleted while showPopup runs, the SafePointer turns null and the flag is not
    // written to freed memory.
    juce::Component::SafePointer<myBgMenu2> alive (this);
    popupOpening = true;
    showPopup();

    if (alive != nullptr)
        popupOpening = false;
}

void myBgMenu2::paint (juce::Graphics& g)
{
    if (background == nullptr || ! background->isValid())
        return;

    g.setOpacity (1.0f);
    g.drawImage (*background, 0, 0, getWidth(), getHeight(),
                 0, 0, background->getWidth(), background->getHeight(), false);
}

void myBgMenu2::showPopup()
{
    myMenu1::showPopupThroughDialogs (*this);
}
