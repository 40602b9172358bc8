#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

class PluginProcessor;

// A drop-down menu drawn over a background picture, bound to a parameter (or
// to none, NO_TARGET). The page fills it and reacts to a choice; the main
// view's refresh leaves it alone.
class myBgMenu : public juce::ComboBox, public juce::Timer
{
public:
    // The box is one pixel less high than the rectangle, and the background's
    // bottom row is left out, so the picture lines up with the row below.
    myBgMenu (const CRect& bounds, juce::ComboBox::Listener* listener, int index, CBitmap* background,
              PluginProcessor* processor);
    ~myBgMenu() override;

    void paint (juce::Graphics& g) override;
    void showPopup() override;
    void timerCallback() override {}

    PluginProcessor* processor = nullptr;
    int paramIndex = NO_TARGET;
    juce::Image* background = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myBgMenu)
};
