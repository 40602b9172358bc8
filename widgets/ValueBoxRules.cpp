/*
 * Turns a parameter value into a value box's text, and sets up the slider, label and background
 * around it. A value passes through clampValueBoxValue, then valueBoxNumber, then valueBoxText.
 * The functions keep no state between calls, so the number depends only on the value and range
 * given.
 */
#include "widgets/ValueBoxRules.h"

#include "processor/PluginProcessor.h"

#include <algorithm>

float clampValueBoxValue (float v)
{
    // NaN fails the comparison and so takes the 0 branch.
    return v > 0.0f ? std::min (v, 1.0f) : 0.0f;
}

int valueBoxNumber (float v, int minimum, int maximum)
{
    const int range = maximum != minimum ? maximum - minimum : 1;
    const float step = 1.0f / (float) range;
    // The cut comes before minimum is added: 0.5 over -64..63 gives 63.5, cut to 63, hence -1.
    return minimum + (int) (v / step);
}

juce::String int2midi (int noteNumber)
{
    static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int n = juce::jlimit (0, 127, noteNumber);
    // 61 is 5 * 12 + 1, so it reads C# with octave 5 - 2 = 3.
    return juce::String (noteNames[n % 12]) + juce::String (n / 12 - 2);
}

juce::String valueBoxText (int number, bool noteMode)
{
    return noteMode ? int2midi (number) : juce::String (number);
}

int valueBoxFontHeight (const PluginProcessor* processor, int base)
{
    if (processor == nullptr || processor->settings == nullptr)
        return base;

    const float s = (float) processor->settings->getDoubleValue ("scale");
    // The negated test also sends a NaN scale to base.
    if (! (s > 0.0f))
        return base;

    // Adding 0.5 rounds to nearest: base 11 at scale 0.75 gives 16.5, hence 17. At scale 0.5 the
    // height is base itself.
    return (int) ((float) base * 2.0f * s + 0.5f);
}

void setUpValueBox (juce::Slider& box, const CRect& bounds, juce::Slider::Listener* listener, int identifier)
{
    box.setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
    if (listener != nullptr)
        box.addListener (listener);
    box.setRange (0.0, 1.0, 0.0);
    box.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    box.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    box.setComponentID (juce::String (identifier));
    box.setInterceptsMouseClicks (true, true);
    box.setWantsKeyboardFocus (false);
}

std::unique_ptr<juce::Label> makeValueBoxLabel (int width, int height, int fontHeight)
{
    auto label = std::make_unique<juce::Label> ("midibox", "none");
    label->setBounds (0, 0, width, height);
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    label->setFont (juce::Font ((float) fontHeight, juce::Font::bold));
    return label;
}

void paintValueBoxBackground (juce::Graphics& g, const juce::Component& box, const juce::Image* background)
{
    if (background == nullptr || ! background->isValid())
        return;

    // drawImage uses the context's current opacity, which an earlier translucent colour would have
    // lowered.
    g.setOpacity (1.0f);
    g.drawImage (*background, box.getLocalBounds().toFloat());
}
