#include "widgets/myLabel2.h"

myLabel2::myLabel2 (const CRect& bounds, const juce::String& initialText, juce::Colour background, juce::Colour textCol,
                    int fontHeight, bool bold)
    : juce::Label ("myLabel2", initialText)
{
    // Made before it has a parent, so this is the process-wide default look
    // and feel, which the main view installs before it creates any child.
    auto font = getLookAndFeel().getLabelFont (*this).withHeight ((float) fontHeight);
    font.setBold (bold);
    setFont (font);
    setColour (juce::Label::textColourId, textCol);
    setColour (juce::Label::backgroundColourId, background);
    setJustificationType (juce::Justification::centred);
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

myLabel2::~myLabel2() = default;
