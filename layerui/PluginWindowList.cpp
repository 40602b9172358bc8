/*
 * Keeps pointers to open editor windows behind one lock and finds them by the instance they show.
 * Only close deletes a window; the other methods just read or change the list.
 */
#include "layerui/PluginWindowList.h"
#include "layerui/PluginWindow.h"

PluginWindowList activePluginWindows;

PluginWindow* PluginWindowList::find (const juce::AudioProcessor* instance) const
{
    // The lock covers the search, not the returned pointer, which is good only until that window
    // is deleted.
    const juce::ScopedLock sl (lock);

    for (int i = windows.size(); --i >= 0;)
        if (windows.getUnchecked (i)->plugin == instance)
            return windows.getUnchecked (i);

    return nullptr;
}

bool PluginWindowList::isShown (const juce::AudioProcessor* instance) const
{
    return instance != nullptr && find (instance) != nullptr;
}

void PluginWindowList::add (PluginWindow* window)
{
    const juce::ScopedLock sl (lock);
    windows.add (window);
}

void PluginWindowList::close (const juce::AudioProcessor* instance)
{
    // Stays null when nothing matches, and deleting null does nothing.
    PluginWindow* window = nullptr;

    {
        const juce::ScopedLock sl (lock);

        for (int i = windows.size(); --i >= 0;)
        {
            if (windows.getUnchecked (i)->plugin == instance)
            {
                window = windows.getUnchecked (i);
                // Unlisted while the lock is held, so no other thread can find the window once its
                // deletion begins.
                windows.remove (i);
                break;
            }
        }
    }

    // Deleted outside the lock: a window's destruction may take a while and
    // must not hold up a reader on another thread.
    delete window;
}

void PluginWindowList::remove (PluginWindow* window)
{
    const juce::ScopedLock sl (lock);
    windows.removeFirstMatchingValue (window);
}

int PluginWindowList::size() const
{
    const juce::ScopedLock sl (lock);
    return windows.size();
}
