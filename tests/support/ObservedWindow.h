#pragma once

#include "layerui/PluginWindow.h"

// A plug-in window that reports its own deletion, so a test can tell whether
// it was deleted or merely forgotten.
class ObservedWindow final : public PluginWindow
{
public:
    ObservedWindow (juce::AudioProcessor* instance, bool& deletedFlag)
        : PluginWindow ("instrument", instance), deleted (deletedFlag)
    {
        deleted = false;
    }

    ~ObservedWindow() override { deleted = true; }

private:
    bool& deleted;
};
