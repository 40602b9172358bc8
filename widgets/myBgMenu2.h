#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

class PluginProcessor;

// A drop-down menu over a background picture that opens on a press of any
// mouse button, right-click included, with its text left-aligned.
class myBgMenu2 : public juce::ComboBox, public juce::Timer
{
public:
    myBgMenu2 (const CRect& bounds, juce::ComboBox::Listener* listener, int index, CBitmap* background, PluginProcessor* processor);
    ~myBgMenu2() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void showPopup() override;
    void timerCallback() override {}

    PluginProcessor* processor = nullptr;
    int paramIndex = NO_TARGET;
    juce::Image* background = nullptr;
    bool popupOpening = false; // a press while the menu is up opens no second one

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myBgMenu2)
};
