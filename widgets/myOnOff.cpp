/*
 * Builds an image button through myButton's shared setup, then makes it a toggle that flips on
 * each click.
 */
#include "widgets/myOnOff.h"

#include "widgets/myButton.h"

myOnOff::myOnOff (const CRect& bounds, juce::Button::Listener* listener, int index, juce::Image* strip, PluginProcessor* owner)
    : processor (owner), paramIndex (index)
{
    setName ("toggle");
    myButton::setUpImageButton (*this, bounds, listener, index, strip);
    setClickingTogglesState (true);
}

myOnOff::~myOnOff() = default;
