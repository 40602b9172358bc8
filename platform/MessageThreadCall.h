#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs a function on the message thread and waits for it, for a while. Unlike
// juce::MessageManager::callFunctionOnMessageThread the wait has an end: a
// message thread that does not take the call in time (a host's UI thread
// that is itself waiting for the caller) gets it withdrawn, and the call is
// then never made at all. A call that has started is always waited for.
class MessageThreadCall
{
public:
    // True when the function ran (on the message thread, or at once when the
    // caller is that thread); false when it was withdrawn unmade.
    static bool runWithin (int timeoutMs, std::function<void()> function);
};
