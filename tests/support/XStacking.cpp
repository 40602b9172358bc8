/*
 * Climbs from a component's native window to the ancestor that is a direct child of the root, then
 * looks that one up in the root's list of children. Once the display is open, each path ends at
 * XCloseDisplay, and the answer stays -1 unless the lookup succeeds.
 */
#include "support/XStacking.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace testing_support
{

int stackingPosition (juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return -1;

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return -1;

    auto wanted = (Window) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle());
    const auto root = DefaultRootWindow (display);
    int position = -1;

    XWindowAttributes attributes;

    if (XGetWindowAttributes (display, wanted, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        // A window manager may have framed the window: what is stacked is
        // its ancestor just below the root.
        for (;;)
        {
            Window rootOfTree = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, wanted, &rootOfTree, &parent, &children, &count) == 0)
            {
                // A failed query ends the climb, and zero makes the lookup below be skipped.
                wanted = 0;
                break;
            }

            if (children != nullptr)
                XFree (children);

            // An unframed window has the root as its parent and stops on the first pass; one
            // inside a single frame stops on the second, with the frame in wanted.
            if (parent == root || parent == 0)
                break;

            wanted = parent;
        }

        Window rootOfTree = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // The root's children, from the bottom of the stack to the top.
        if (wanted != 0 && XQueryTree (display, root, &rootOfTree, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
                if (children[i] == wanted)
                    position = (int) i;

            if (children != nullptr)
                XFree (children);
        }
    }

    XCloseDisplay (display);
    return position;
}

} // namespace testing_support
