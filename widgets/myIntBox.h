#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

#include <memory>

class PluginProcessor;

// The main view's tempo box: "BPM " and the tempo on a small picture, changed
// by dragging up or down. Unbound to any parameter; its listener sets the
// tempo. The value stays 0..1 and is mapped onto minimum..maximum only for
// the text, which changes only through setValue.
class myIntBox : public juce::Slider
{
public:
    myIntBox (const CRect& bounds, juce::Slider::Listener* listener, juce::Image* background, PluginProcessor* owner,
              const juce::String& textPrefix);
    ~myIntBox() override;

    void paint (juce::Graphics& g) override;

    // Shows v (clamped to 0..1) without telling the listener.
    void setValue (float v);

    PluginProcessor* processor = nullptr;
    int paramIndex = NO_TARGET;
    juce::Image* background = nullptr;
    float value = 0.0f;
    int minimum = 0;
    int maximum = 127;
    int number = 0;
    bool noteMode = false;
    juce::String prefix;
    std::unique_ptr<juce::Label> valueLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myIntBox)
};
