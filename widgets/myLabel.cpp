/*
 * The constructor does all the work once, taking the font height from the bounds given there, so a
 * later resize leaves it unchanged.
 */
#include "widgets/myLabel.h"

myLabel::myLabel (const CRect& bounds, const juce::String& initialText)
    : juce::Label ("myLabel", initialText), text (initialText)
{
    setFont (getFont().withHeight ((float) bounds.getHeight()).boldened());
    setJustificationType (juce::Justification::centred);
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

myLabel::~myLabel() = default;
