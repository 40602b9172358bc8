#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;
class SubhostView;

// The editor the processor hands out: a frame around Kaleon's main view, which
// it takes the size of when it is made. All drawing, polling and user actions
// belong to the view; the frame draws nothing and does not lay the view out
// again when its owner resizes it.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Timer
{
public:
    explicit PluginEditor (PluginProcessor& owner);
    ~PluginEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void timerCallback() override {}   // the editor's timer is never started

    PluginProcessor& processor;
    SubhostView* subhostView = nullptr; // owned as the one child component

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
