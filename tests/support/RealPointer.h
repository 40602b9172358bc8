#pragma once

#include <juce_graphics/juce_graphics.h>

// The X server's own pointer and buttons, moved and pressed through the XTEST
// extension, for the parts of JUCE that read the real pointer rather than the
// events they are sent: a popup menu follows the pointer on a timer, and a
// whole application under test takes input only from the server.
class RealPointer
{
public:
    RealPointer();
    ~RealPointer();

    // False when there is no display or the server lacks XTEST.
    bool isAvailable() const { return display != nullptr; }

    void moveTo (juce::Point<int> screenPosition);

    // The same move in the server's own pixels, which physicalPosition gives
    // on the message thread: a pointer of its own may then be moved from any
    // thread.
    static juce::Point<int> physicalPosition (juce::Point<int> screenPosition);
    void moveToPhysical (juce::Point<int> physical);

    // Whether the X server itself has the given window (a peer's native
    // handle) under the pointer: where a press now would go. JUCE's own idea
    // of its windows' places can run ahead of the server's on a busy machine.
    bool isOverWindow (void* nativeWindow) const;
    void press (int button = 1);
    void release (int button = 1);

private:
    void* display = nullptr; // Display*, kept out of this header with Xlib's macros

    JUCE_DECLARE_NON_COPYABLE (RealPointer)
};
