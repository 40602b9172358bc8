#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

class PluginProcessor;

// A push button drawn from a two-frame strip (upper frame idle, lower frame
// pressed). It fires on the press; the page that listens does the work.
class myButton : public juce::ImageButton
{
public:
    myButton (const CRect& bounds, juce::Button::Listener* listener, int index, juce::Image* strip, PluginProcessor* processor);
    ~myButton() override;

    // Frame `index` of a strip of `frames` frames stacked vertically, sharing the
    // strip's pixels. Every frame is height / frames rows high (a remainder at
    // the bottom is not used); a count below 1 counts as 1, so a bad count
    // never divides by zero. An invalid strip gives an invalid frame.
    static juce::Image stripFrame (const juce::Image& strip, int frames, int index);

    // What the kit's image buttons share: bounds, listener, identifier, firing
    // on the press, and the strip's two frames drawn at their own size,
    // centred, clickable over the whole bounds.
    static void setUpImageButton (juce::ImageButton& button, const CRect& bounds, juce::Button::Listener* listener,
                                  int index, const juce::Image* strip);

    PluginProcessor* processor = nullptr;
    int paramIndex = NO_TARGET;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myButton)
};
