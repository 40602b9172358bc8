#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// The stereo output level meter: two thin bars on a dark ground over a 70 dB
// scale, left channel on top, right below, each with a red mark at its right
// end while the channel stands at the top of the scale. The main view writes
// the two levels; the meter's own timer turns them into bar lengths.
class meterHorizontal : public juce::Component,
                        public juce::Timer
{
public:
    explicit meterHorizontal (const CRect& bounds);
    ~meterHorizontal() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The bar length for a linear peak level on this meter's scale.
    int barLengthFor (float level) const;

    static constexpr int rowHeight = 3;
    static constexpr int rightRowTop = 5;
    static constexpr int clipWidth = 2;

    juce::Colour barColour { 0xFFC38A00 };
    juce::Colour clipColour { 0xFFC30000 };
    juce::Colour backgroundColour { 0xFF111112 };
    float levelLeft = 0.0f;  // linear peak, 1.0 = full scale
    float levelRight = 0.0f;
    float pixelsPerDb = 0.0f;
    int minDb = -70;
    int barLeft = 0; // pixels
    int barRight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (meterHorizontal)
};
