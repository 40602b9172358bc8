#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_processors/juce_audio_processors.h>

class PluginWindow;

// The open windows that show hosted instruments' editors, matched by the
// instance they show. Windows are opened and closed on the message thread, but
// a host may restore a state on its own thread and ask whether an instrument is
// shown, so the list is guarded by a lock of its own.
class PluginWindowList
{
public:
    // The last window (searching from the end) that shows the instance, or none.
    PluginWindow* find (const juce::AudioProcessor* instance) const;
    bool isShown (const juce::AudioProcessor* instance) const;

    // Appends a newly opened window; the list does not own it.
    void add (PluginWindow* window);

    // Deletes the window that shows the instance and removes its entry; the
    // others keep their order. Nothing happens when none shows it. Message thread.
    void close (const juce::AudioProcessor* instance);

    // Removes an entry without deleting the window.
    void remove (PluginWindow* window);

    int size() const;

private:
    juce::Array<PluginWindow*> windows;
    juce::CriticalSection lock;
};

extern PluginWindowList activePluginWindows;
