/*
 * Paints a borrowed image scaled to the component's size, or nothing when the bitmap is null or
 * its image invalid.
 */
#include "widgets/myPicture.h"

myPicture::myPicture (const CRect& bounds, CBitmap* bitmap)
    : picture (bitmap != nullptr ? &bitmap->getImage() : nullptr)
{
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

myPicture::~myPicture() = default;

void myPicture::paint (juce::Graphics& g)
{
    if (picture == nullptr || ! picture->isValid())
        return;

    // drawImage blends with the context's current opacity, so that is set to full first.
    g.setOpacity (1.0f);
    g.drawImage (*picture, 0, 0, getWidth(), getHeight(), 0, 0, picture->getWidth(), picture->getHeight(), false);
}
