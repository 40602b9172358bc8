#pragma once

#include <juce_core/juce_core.h>

// What a start has to tell the user (a damaged file it set aside), shown as
// MessageStringWithoutWaiting shows it. An application whose main window is
// not yet on screen holds them back meanwhile: a box shown before the window
// would be covered by it as it opens. They are shown, in the order told, when
// the last hold ends; a start that nothing holds shows them at once (the
// plug-in inside its host, a processor on its own).
class StartNotices
{
public:
    static void tell (const juce::String& text);

    // Holds the notices told while it lives, from its making until end() or
    // its end, whichever comes first; then shows them. Message thread only.
    class Hold
    {
    public:
        Hold();
        ~Hold();

        void end();
        bool hasEnded() const { return ended; }

    private:
        bool ended = false;
        JUCE_DECLARE_NON_COPYABLE (Hold)
    };
};
