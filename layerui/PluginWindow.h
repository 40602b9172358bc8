#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

// A desktop window that shows one hosted instrument's own editor (or, for an
// instrument without one, the generic parameter editor). The window owns the
// editor and deletes it with itself.
//
// Every open window is listed in activePluginWindows, keyed by the instance it
// shows, and there is at most one per instance. Nobody deletes a window but
// closeWindowFor, which also takes it off the list: a window must be closed
// before the instance it shows is deleted, and whoever unloads, replaces or
// deletes an instance asks hasWindowFor / closeWindowFor first. The engine
// asks the same two questions through HostedEditorWindows, which every
// window's constructor points at these windows.
class PluginWindow : public juce::DocumentWindow
{
public:
    // Puts the window on the desktop (hidden) with a black background and the
    // minimise and close buttons. It is not listed yet. Makes these windows
    // the ones the engine asks about (HostedEditorWindows).
    PluginWindow (const juce::String& title, juce::AudioProcessor* instance);
    ~PluginWindow() override;

    int getDesktopWindowStyleFlags() const override;

    // Closes this window through closeWindowFor: the window is deleted by the
    // call, so nothing of it may be touched afterwards.
    void closeButtonPressed() override;

    //==============================================================================
    // Whether a listed window shows this instance; false for null.
    static bool hasWindowFor (const juce::AudioProcessor* instance);

    // Deletes the last listed window that shows the instance (and with it the
    // editor) and takes it off the list; the other windows keep their order.
    // Nothing happens when none shows it.
    static void closeWindowFor (const juce::AudioProcessor* instance);

    // Opens the instance's editor in a new window at (20, 20), sized to the
    // editor, in front and always on top, and lists it. The caller has made sure
    // that no window shows the instance yet.
    static PluginWindow* openFor (juce::AudioProcessor& instance);

    // Closes the instance's window when one is listed, else opens one
    // (openFor). Nothing for null.
    static void toggleFor (juce::AudioProcessor* instance);

    //==============================================================================
    // The instance whose editor the window shows (not owned).
    juce::AudioProcessor* const plugin;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};

// The open editor windows in the order they were opened. The list refers to the
// windows without owning them. Windows are made and deleted on the message
// thread; the lock lets a host restoring a state on a thread of its own ask
// whether a window is open.
extern juce::Array<PluginWindow*, juce::CriticalSection> activePluginWindows;
