/*
 * Drives the X server's pointer through the XTest extension, so that moves and clicks arrive as
 * server events instead of calls into JUCE. The object holds its own display connection, which the
 * constructor keeps only if XTest is present; without it moves and buttons do nothing and
 * isOverWindow is false. moveTo converts logical to physical pixels before sending.
 */
#include "support/RealPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }
}

RealPointer::RealPointer()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (d);
        return;
    }

    display = d;
}

RealPointer::~RealPointer()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void RealPointer::moveTo (juce::Point<int> screenPosition)
{
    moveToPhysical (physicalPosition (screenPosition));
}

juce::Point<int> RealPointer::physicalPosition (juce::Point<int> screenPosition)
{
    // JUCE's screen coordinates are logical pixels; the server's are physical.
    const auto scale = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    // At scale 1.5, (100, 50) becomes (150, 75).
    return (screenPosition.toDouble() * scale).roundToInt();
}

void RealPointer::moveToPhysical (juce::Point<int> physical)
{
    if (display == nullptr)
        return;

    XTestFakeMotionEvent (asDisplay (display), -1, physical.x, physical.y, CurrentTime);
    // Xlib buffers requests; without the flush the move could stay unsent.
    XFlush (asDisplay (display));
}

bool RealPointer::isOverWindow (void* nativeWindow) const
{
    if (display == nullptr || nativeWindow == nullptr)
        return false;

    auto* d = asDisplay (display);
    // Waits until the server has handled the requests sent so far, so the query sees the latest
    // move.
    XSync (d, False);

    const auto wanted = (Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // The walk goes past a window manager's frame down to the wanted window; the root itself is
    // not compared.
    Window at = DefaultRootWindow (d);

    // Down the chain of windows under the pointer, from the root.
    while (XQueryPointer (d, at, &root, &child, &rootX, &rootY, &x, &y, &mask) && child != 0)
    {
        if (child == wanted)
            return true;
        at = child;
    }

    return false;
}

// The button stays down at the server until release() is called with the same number.
void RealPointer::press (int button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, True, CurrentTime);
    XFlush (asDisplay (display));
}

void RealPointer::release (int button)
{
    if (display == nullptr)
        return;

    XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, False, CurrentTime);
    XFlush (asDisplay (display));
}
