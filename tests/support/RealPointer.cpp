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
    if (display == nullptr)
        return;

    // JUCE's screen coordinates are logical pixels; the server's are physical.
    const auto scale = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    const auto physical = (screenPosition.toDouble() * scale).roundToInt();
    XTestFakeMotionEvent (asDisplay (display), -1, physical.x, physical.y, CurrentTime);
    XFlush (asDisplay (display));
}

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
