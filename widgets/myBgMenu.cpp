/*
 * Paints a combo box as a stretched picture, while myMenu1's functions do the set-up and open the
 * popup.
 */
#include "widgets/myBgMenu.h"

#include "widgets/myMenu1.h"

// background points at the image inside picture and is no copy, so that CBitmap must outlive the
// menu.
myBgMenu::myBgMenu (const CRect& bounds, juce::ComboBox::Listener* listener, int index, CBitmap* picture,
                    PluginProcessor* owner)
    : processor (owner), paramIndex (index), background (picture != nullptr ? &picture->getImage() : nullptr)
{
    setName ("bgmenu");
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight() - 1);
    myMenu1::setUpMenu (*this, listener, index, juce::Justification::centred);
}

myBgMenu::~myBgMenu() = default;

void myBgMenu::paint (juce::Graphics& g)
{
    // Below two rows nothing would be left to draw once the bottom one is dropped.
    if (background == nullptr || ! background->isValid() || background->getHeight() < 2)
        return;

    g.setOpacity (1.0f);
    g.drawImage (*background, 0, 0, getWidth(), getHeight(),
                 0, 0, background->getWidth(), background->getHeight() - 1, false);
}

void myBgMenu::showPopup()
{
    myMenu1::showPopupThroughDialogs (*this);
}
