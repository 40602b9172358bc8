#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

// A window that shows one hosted instrument's own editor. The instance it
// shows is the key by which its layer finds it in activePluginWindows.
//
// Deleting a window does not remove it from that list; whoever deletes one
// removes its entry (PluginWindowList::close does both).
class PluginWindow : public juce::DocumentWindow
{
public:
    PluginWindow (const juce::String& title, juce::AudioProcessor* instance);
    ~PluginWindow() override;

    void closeButtonPressed() override;

    juce::AudioProcessor* const plugin;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
