#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

class PluginProcessor;

// The 16-step on/off pattern of a Clampa gate, held in one parameter as the
// integer int(v * 65535.9) with step i in bit i. A press toggles the step under
// it. The display keeps nothing of its own: every paint and press reads the
// parameter again, so it always shows what the host or a preset load left.
class clampaDisplay : public juce::Component
{
public:
    clampaDisplay (const CRect& bounds, int parameterIndex, PluginProcessor* owner);
    ~clampaDisplay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The pattern a parameter value holds, and the value that holds a pattern.
    static int patternOf (float value);
    static float valueOf (int pattern);

    // The step under horizontal position x (pixels from the display's left
    // edge), or -1 where there is no step: the effects page makes the display
    // wider than its cells, and a press out there must not reach bits 16 and
    // up, which would push the value past 1 (stored as 1, every step on).
    static int stepAt (float x);

    static constexpr int numSteps = 16;
    static constexpr int cellPitch = 10;
    static constexpr int cellWidth = 8;
    static constexpr int cellHeight = 12;

    PluginProcessor* processor = nullptr;
    int paramIndex = 0;
    juce::Colour onColour { 0xFFB58308 };
    juce::Colour offColour { 0xFF000000 };
    juce::Colour frameColour { 0xFF000000 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (clampaDisplay)
};
