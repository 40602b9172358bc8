#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/SharedLookAndFeel.h"

#include <memory>

class CBitmap;
class PluginProcessor;

// Kaleon's main editor view. It builds everything the editor shows from the
// processor's current state and sizes itself to its first page's background
// at the window scale (parameter "scale": 0.5, 0.625, 0.75 or 1). For now it
// shows that background; the pages and their widgets come with the main view.
class SubhostView : public juce::Component
{
public:
    explicit SubhostView (PluginProcessor* processor);
    ~SubhostView() override;

    void paint (juce::Graphics& g) override;

    // The image the view takes its size from.
    static const char* firstPageBackgroundName();

    PluginProcessor* const processor;

private:
    // First member: the look is installed before any child exists and stays
    // until every child is gone.
    SharedLookAndFeel lookAndFeel;

    std::unique_ptr<CBitmap> firstPageBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubhostView)
};
