#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"
#include "widgets/GlowRefresh.h"

class PluginProcessor;

// A vertical fader drawn from a filmstrip of numFrames frames stacked
// vertically, bound to one parameter. Like myKnob it leaves the writing of its
// parameter to the page that listens to it, opens the parameter menu on a
// right-click or Ctrl-click and shows the learn glow.
class mySlider2 : public juce::Slider, private GlowRefresh::Control
{
public:
    mySlider2 (const CRect& bounds, juce::Slider::Listener* listener, int parameterIndex, juce::Image* strip,
               int frameCount, PluginProcessor* owner);
    ~mySlider2() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // One refresh of the glow, as the shared timer gives it.
    void timerCallback();

    // The frame shown for a value in 0..1.
    int frameFor (double value) const;

    int paramIndex = NO_TARGET;
    juce::Image* filmstrip = nullptr;
    int defaultDragSensitivity = 250;
    int frameHeight = 0;
    int frameWidth = 0;
    int numFrames = 1;
    PluginProcessor* processor = nullptr;
    juce::GlowEffect glow;
    juce::Image cachedFrame; // the frame last drawn, so a still fader copies nothing
    int cachedFrameIndex = -1;

private:
    void refreshGlow (GlowRefresh::MapReader& maps) override;

    juce::SharedResourcePointer<GlowRefresh> glowRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (mySlider2)
};
