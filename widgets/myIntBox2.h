#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

#include <memory>

class PluginProcessor;

// A layer page's value box (key and velocity ranges, transpose, trigger-zone
// bounds): a number or a note name on a small picture, bound to a parameter
// and changed by dragging up or down. The page's listener writes the
// parameter; the text changes only through setValue, which the view's refresh
// calls for every box of this name whose parameter changed.
class myIntBox2 : public juce::Slider
{
public:
    myIntBox2 (const CRect& bounds, juce::Slider::Listener* listener, int parameterIndex, juce::Image* background,
               PluginProcessor* owner, int labelWidthAdjustment);
    ~myIntBox2() override;

    void paint (juce::Graphics& g) override;

    // Shows v (clamped to 0..1) without telling the listener.
    void setValue (float v);

    PluginProcessor* processor = nullptr;
    int paramIndex = NO_TARGET;
    int labelWidthAdjust = 0; // added to the box's width for the text
    juce::Image* background = nullptr;
    float value = 0.0f;
    int minimum = 0;
    int maximum = 127;
    int number = 0;
    bool noteMode = false;
    std::unique_ptr<juce::Label> valueLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myIntBox2)
};
