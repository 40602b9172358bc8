/*
 * A value box whose setValue updates the slider, the stored value, the mapped number and the label
 * together. Set-up, clamping and text rules come from the shared ValueBoxRules helpers.
 */
#include "widgets/myIntBox2.h"

#include "widgets/ValueBoxRules.h"

myIntBox2::myIntBox2 (const CRect& bounds, juce::Slider::Listener* listener, int parameterIndex,
                      juce::Image* backgroundImage, PluginProcessor* owner, int labelWidthAdjustment)
    : juce::Slider ("myIntBox2"), processor (owner), paramIndex (parameterIndex),
      labelWidthAdjust (labelWidthAdjustment), background (backgroundImage)
{
    setUpValueBox (*this, bounds, listener, paramIndex);
    // The adjustment affects the label alone: a box 40 wide with -6 gets a label 34 wide, and its
    // drag area stays 40.
    valueLabel = makeValueBoxLabel (getWidth() + labelWidthAdjust, getHeight(), valueBoxFontHeight (processor, 11));
    addAndMakeVisible (valueLabel.get());
}

myIntBox2::~myIntBox2() = default;

void myIntBox2::setValue (float v)
{
    v = clampValueBoxValue (v);
    juce::Slider::setValue (v, juce::dontSendNotification);
    value = v;
    number = valueBoxNumber (v, minimum, maximum);
    valueLabel->setText (valueBoxText (number, noteMode), juce::dontSendNotification);
}

void myIntBox2::paint (juce::Graphics& g)
{
    paintValueBoxBackground (g, *this, background);
}
