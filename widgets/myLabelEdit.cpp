#include "widgets/myLabelEdit.h"

myLabelEdit::myLabelEdit (const CRect& bounds, const juce::String& componentName, const juce::String& initialText)
    : juce::Label (componentName, initialText), text (initialText)
{
    // Single click edits, double click adds nothing, focus loss keeps the edit.
    // Being editable on a click also makes the label want the keyboard focus.
    setEditable (true, false, false);
    setFont (getFont().withHeight ((float) bounds.getHeight()).boldened());
    setJustificationType (juce::Justification::centred);
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

myLabelEdit::~myLabelEdit() = default;
