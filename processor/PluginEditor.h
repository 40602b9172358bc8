#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The processor's editor: the frame that holds Kaleon's main view.
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit PluginEditor (PluginProcessor& owner);
    ~PluginEditor() override;

    PluginProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
