#include "editor/PluginEditor.h"

#include "editor/SubhostView.h"
#include "processor/PluginProcessor.h"

PluginEditor::PluginEditor (PluginProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    setSize (400, 300);

    // The view builds itself at the window scale and sizes itself to its
    // first page; the frame takes that size.
    subhostView = new SubhostView (&processor);
    setSize (subhostView->getWidth(), subhostView->getHeight());
    addAndMakeVisible (subhostView);
}

PluginEditor::~PluginEditor()
{
    // deleteAllChildren removes the children from the last to the first: the
    // view takes its pages with it.
    deleteAllChildren();

    subhostView = nullptr;
}
