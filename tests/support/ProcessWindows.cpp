#include "support/ProcessWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_support
{

namespace
{
    bool isMapped (Display* display, Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    bool belongsTo (Display* display, Window window, Atom pidAtom, pid_t process)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool owned = false;

        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                &remaining, &data) == Success
            && data != nullptr)
        {
            // Format 32 comes as longs, whatever their size.
            owned = type == XA_CARDINAL && format == 32 && count == 1
                 && *reinterpret_cast<unsigned long*> (data) == (unsigned long) process;
        }

        if (data != nullptr)
            XFree (data);

        return owned;
    }

    // JUCE sets the title as UTF-8, which XFetchName does not return.
    std::string titleOf (Display* display, Window window)
    {
        XTextProperty property {};
        std::string title;

        if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
            return title;

        char** list = nullptr;
        int count = 0;

        if (Xutf8TextPropertyToTextList (display, &property, &list, &count) >= Success && list != nullptr)
        {
            if (count > 0 && list[0] != nullptr)
                title = list[0];

            XFreeStringList (list);
        }

        XFree (property.value);
        return title;
    }
}

std::vector<std::string> mappedWindowsOfProcess (pid_t process)
{
    std::vector<std::string> titles;
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return titles;

    // Only looked up: an atom nobody made is one no window carries.
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    // Without a window manager the top-level windows are the root's
    // children, listed from the bottom of the stack to the top.
    if (pidAtom != None && XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            if (belongsTo (display, children[i], pidAtom, process) && isMapped (display, children[i]))
                titles.push_back (titleOf (display, children[i]));

        if (children != nullptr)
            XFree (children);
    }

    XCloseDisplay (display);
    return titles;
}

} // namespace testing_support
