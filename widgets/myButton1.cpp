#include "widgets/myButton1.h"

#include "widgets/myButton.h"

myButton1::myButton1 (const CRect& bounds, juce::Button::Listener* listener, juce::Image* strip)
    : releaseListener (listener)
{
    setName ("button");
    myButton::setUpImageButton (*this, bounds, listener, paramIndex, strip);
}

myButton1::~myButton1() = default;

void myButton1::mouseUp (const juce::MouseEvent& e)
{
    // The button fired on the press, so the framework's release makes no
    // second click; the release is told to the listener here instead.
    juce::ImageButton::mouseUp (e);

    if (releaseListener != nullptr)
        releaseListener->buttonClicked (this);
}
