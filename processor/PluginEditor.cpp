/*
 * Sizes the editor and deletes its children.
 */
#include "processor/PluginEditor.h"
#include "processor/PluginProcessor.h"

PluginEditor::PluginEditor (PluginProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    setSize (400, 300);
}

PluginEditor::~PluginEditor()
{
    // Children must be heap-allocated and owned nowhere else.
    deleteAllChildren();
}
