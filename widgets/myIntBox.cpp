/*
 * Keeps a 0..1 slider value and the text shown for it in step. The shared ValueBoxRules helpers do
 * the set-up, clamping, mapping and background, while setValue ties them together and adds the
 * prefix.
 */
#include "widgets/myIntBox.h"

#include "widgets/ValueBoxRules.h"

myIntBox::myIntBox (const CRect& bounds, juce::Slider::Listener* listener, juce::Image* backgroundImage,
                    PluginProcessor* owner, const juce::String& textPrefix)
    : juce::Slider ("myIntBox"), processor (owner), background (backgroundImage), prefix (textPrefix)
{
    setUpValueBox (*this, bounds, listener, paramIndex);
    valueLabel = makeValueBoxLabel (getWidth(), getHeight(), valueBoxFontHeight (processor, 13));
    addAndMakeVisible (valueLabel.get());
}

myIntBox::~myIntBox() = default;

void myIntBox::setValue (float v)
{
    v = clampValueBoxValue (v);
    juce::Slider::setValue (v, juce::dontSendNotification);
    value = v;
    // The range and noteMode are read here, so changing them shows at the next setValue.
    number = valueBoxNumber (v, minimum, maximum);
    valueLabel->setText (prefix + valueBoxText (number, noteMode), juce::dontSendNotification);
}

void myIntBox::paint (juce::Graphics& g)
{
    paintValueBoxBackground (g, *this, background);
}
