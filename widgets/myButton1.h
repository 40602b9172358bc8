#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

// A push button that reports both ends of a click: the listener hears
// buttonClicked on the press and again on the release (wherever the mouse is
// then), so it can hold something for as long as the button is held.
class myButton1 : public juce::ImageButton
{
public:
    myButton1 (const CRect& bounds, juce::Button::Listener* listener, juce::Image* strip);
    ~myButton1() override;

    void mouseUp (const juce::MouseEvent& e) override;

    int paramIndex = NO_TARGET;
    juce::Button::Listener* releaseListener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myButton1)
};
