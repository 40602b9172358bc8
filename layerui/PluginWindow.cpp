#include "layerui/PluginWindow.h"
#include "layerui/PluginWindowList.h"

PluginWindow::PluginWindow (const juce::String& title, juce::AudioProcessor* instance)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton),
      plugin (instance)
{
}

PluginWindow::~PluginWindow()
{
    clearContentComponent();
}

void PluginWindow::closeButtonPressed()
{
    // Deletes this window.
    activePluginWindows.close (plugin);
}
