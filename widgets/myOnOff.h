#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

class PluginProcessor;

// A switch bound to one parameter, drawn from a two-frame strip: upper frame
// off, lower frame on. A press toggles it and tells the listener; the page
// writes the parameter, and the main view's refresh sets the switch from it.
class myOnOff : public juce::ImageButton, public juce::Timer
{
public:
    myOnOff (const CRect& bounds, juce::Button::Listener* listener, int index, juce::Image* strip, PluginProcessor* processor);
    ~myOnOff() override;

    void timerCallback() override {}

    PluginProcessor* processor = nullptr;
    int paramIndex = NO_TARGET;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myOnOff)
};
