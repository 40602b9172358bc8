#pragma once

namespace juce { class AudioProcessor; }

// What the engine needs to know of the windows that show a hosted
// instrument's own editor: whether one is open for an instance, and how to
// close it before the instance goes. The windows themselves belong to the
// pages; the engine asks through this interface and never sees them.
//
// The windows' side installs its answerer once it makes its first window.
// Until then no window can be open: the questions answer false and closing
// does nothing. A host restoring a state on a thread of its own asks
// anyOpenFor from that thread, so the installed answerer is read atomically
// and its own answers must be safe on any thread.
class HostedEditorWindows
{
public:
    // Whether a window shows this instance; false for null.
    virtual bool isOpenFor (const juce::AudioProcessor* instance) = 0;

    // Closes (deletes) the window that shows this instance; nothing when none does.
    virtual void closeFor (const juce::AudioProcessor* instance) = 0;

    // Makes `windows` the one the engine asks (null: none). Gives back the one
    // installed before, so that a caller can put it back.
    static HostedEditorWindows* install (HostedEditorWindows* windows) noexcept;
    static HostedEditorWindows* installed() noexcept;

    // The installed answerer's isOpenFor and closeFor; false and nothing
    // without one.
    static bool anyOpenFor (const juce::AudioProcessor* instance);
    static void close (const juce::AudioProcessor* instance);

protected:
    // Nobody deletes an answerer through this interface. Left trivial, so that
    // an answerer that lives to the end of the program is never torn down
    // while a processor that goes after it may still ask.
    ~HostedEditorWindows() = default;
};
