// A small X client for the end-to-end test of the application: it finds a
// top-level window by its title and sends real pointer and key input through
// the XTEST extension, as a user's mouse and keyboard would.
//
//   XDriver atoms                  intern the window-manager atoms JUCE asks for
//   XDriver state                  print whether those atoms exist and how many
//                                  top-level windows are mapped (a diagnosis)
//   XDriver find <title> <ms>      print "x y width height" of the mapped window
//   XDriver count                  print the number of mapped top-level windows
//   XDriver top                    print the title of the mapped top-level window
//                                  that lies above all the others
//   XDriver click <x> <y>          move the pointer there and click button 1
//   XDriver key <keysym name>      press and release a key ("Escape")
//
// Exit status 0 on success, 1 when the window was not found, 2 on other errors.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
    struct Geometry { int x = 0, y = 0, width = 0, height = 0; };

    // Windows come and go while the application starts and quits: one listed
    // by XQueryTree can be gone by the time it is asked about. Xlib's default
    // handler would end the driver for that; here such a window simply does
    // not count. Any other error is reported and fails the command.
    bool otherXError = false;

    int onXError (Display* d, XErrorEvent* e)
    {
        if (e->error_code == BadWindow || e->error_code == BadDrawable)
            return 0;

        char text[256] = {};
        XGetErrorText (d, e->error_code, text, sizeof (text));
        std::fprintf (stderr, "XDriver: X error %s (request %d)\n", text, e->request_code);
        otherXError = true;
        return 0;
    }

    bool isMapped (Display* d, Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes (d, w, &a) != 0 && a.map_state == IsViewable;
    }

    // JUCE sets the title as UTF-8, which XFetchName does not return.
    std::string titleOf (Display* d, Window w)
    {
        XTextProperty property {};
        std::string title;

        if (XGetWMName (d, w, &property) == 0 || property.value == nullptr)
            return title;

        char** list = nullptr;
        int count = 0;

        if (Xutf8TextPropertyToTextList (d, &property, &list, &count) >= Success && list != nullptr)
        {
            if (count > 0 && list[0] != nullptr)
                title = list[0];

            XFreeStringList (list);
        }

        XFree (property.value);
        return title;
    }

    // The top-level windows are children of the root here: the server runs
    // with no window manager to re-parent them.
    template <typename Visit>
    void forEachTopLevel (Display* d, Visit&& visit)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
            if (isMapped (d, children[i]))
                visit (children[i]);

        if (children != nullptr)
            XFree (children);
    }

    bool find (Display* d, const std::string& title, Geometry& g)
    {
        bool found = false;

        forEachTopLevel (d, [&] (Window w)
        {
            if (found || titleOf (d, w) != title)
                return;

            XWindowAttributes a;
            Window child = 0;

            // Both fail, and leave the window unfound, when it has just gone.
            found = XGetWindowAttributes (d, w, &a) != 0
                 && XTranslateCoordinates (d, w, DefaultRootWindow (d), 0, 0, &g.x, &g.y, &child) != 0;
            g.width = a.width;
            g.height = a.height;
        });

        return found;
    }

    const char* const windowManagerAtoms[] = { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS",
                                               "_NET_WM_PING", "WM_STATE",     "WM_CHANGE_STATE" };

    int usage()
    {
        std::fprintf (stderr, "usage: XDriver atoms | state | find <title> <ms> | count | top | click <x> <y> | key <name>\n");
        return 2;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();

    Display* d = XOpenDisplay (nullptr);

    if (d == nullptr)
    {
        const char* name = std::getenv ("DISPLAY");
        std::fprintf (stderr, "XDriver: cannot open the display %s\n", name != nullptr ? name : "(DISPLAY is not set)");
        return 2;
    }

    XSetErrorHandler (onXError);

    const std::string command = argv[1];
    int result = 0;

    if (command == "atoms")
    {
        for (auto* name : windowManagerAtoms)
            XInternAtom (d, name, False);
    }
    else if (command == "state")
    {
        std::printf ("display %s answers (%s, release %d); window-manager atoms:", DisplayString (d), ServerVendor (d),
                     VendorRelease (d));

        for (auto* name : windowManagerAtoms)
            std::printf (" %s %s", name, XInternAtom (d, name, True) != None ? "present" : "MISSING");

        int n = 0;
        forEachTopLevel (d, [&] (Window) { ++n; });
        std::printf ("; %d mapped top-level windows\n", n);
    }
    else if (command == "find" && argc == 4)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::atoi (argv[3]));
        Geometry g;

        for (;;)
        {
            if (find (d, argv[2], g))
            {
                std::printf ("%d %d %d %d\n", g.x, g.y, g.width, g.height);
                break;
            }

            if (std::chrono::steady_clock::now() > deadline)
            {
                result = 1;
                break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    else if (command == "count")
    {
        int n = 0;
        forEachTopLevel (d, [&] (Window) { ++n; });
        std::printf ("%d\n", n);
    }
    else if (command == "top")
    {
        // The root's children come from the bottom of the stack to the top.
        std::string title;
        forEachTopLevel (d, [&] (Window w) { title = titleOf (d, w); });
        std::printf ("%s\n", title.c_str());
    }
    else if (command == "click" && argc == 4)
    {
        int eventBase, errorBase, major, minor;

        if (! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
        {
            std::fprintf (stderr, "XDriver: the server has no XTEST\n");
            result = 2;
        }
        else
        {
            XTestFakeMotionEvent (d, -1, std::atoi (argv[2]), std::atoi (argv[3]), CurrentTime);
            XSync (d, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            XTestFakeButtonEvent (d, 1, True, CurrentTime);
            XSync (d, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            XTestFakeButtonEvent (d, 1, False, CurrentTime);
        }
    }
    else if (command == "key" && argc == 3)
    {
        const KeySym sym = XStringToKeysym (argv[2]);
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (d, sym) : 0;

        if (code == 0)
        {
            std::fprintf (stderr, "XDriver: no key named %s\n", argv[2]);
            result = 2;
        }
        else
        {
            XTestFakeKeyEvent (d, code, True, CurrentTime);
            XSync (d, False);
            XTestFakeKeyEvent (d, code, False, CurrentTime);
        }
    }
    else
    {
        result = usage();
    }

    XSync (d, False);
    XCloseDisplay (d);
    return result == 0 && otherXError ? 2 : result;
}
