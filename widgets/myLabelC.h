#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// A bitmap-font caption (see myLabelB for the font) centred in its box on a
// filled background, in colours of its own. Neighbouring glyphs overlap by two
// pixels. An empty caption draws nothing, not even its background.
class myLabelC : public juce::Label
{
public:
    myLabelC (const CRect& bounds, const juce::String& caption, juce::Image& strip, juce::Colour textCol,
              juce::Colour backgroundCol);
    ~myLabelC() override;

    void paint (juce::Graphics& g) override;

    juce::Image glyphStrip;
    juce::String text;
    int glyphHeight = 0;
    int glyphWidth = 0;
    int textX = 0;
    int textY = 0;
    int charCount = 0;
    juce::Colour textColour;
    juce::Colour backgroundColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myLabelC)
};
