#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// The back panel: the settings that concern the whole instrument. The main
// view shows it in place of the front page and returns when it sends its
// change message. For now it is a plain panel that a click leaves.
class BackScreenView : public juce::Component, public juce::ChangeBroadcaster
{
public:
    explicit BackScreenView (PluginProcessor* owner);
    ~BackScreenView() override;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Brings the panel up to date when the view shows it.
    void updateView();

    PluginProcessor* processor = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackScreenView)
};
