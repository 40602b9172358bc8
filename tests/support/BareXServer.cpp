#include "support/BareXServer.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// A window listed by XQueryTree may be gone by the time it is asked about.
// Such an error on the counting connection is expected; any other goes to
// the handler that was in place, whatever it is (Xlib's default, in a test
// that checks that nothing else is installed).
Display* countingConnection = nullptr;
XErrorHandler handlerBeforeCounting = nullptr;

int forwardOtherErrors (Display* display, XErrorEvent* event)
{
    if (display == countingConnection)
        return 0;

    return handlerBeforeCounting (display, event);
}
} // namespace

BareXServer::BareXServer()
{
    int fds[2];

    if (pipe2 (fds, O_CLOEXEC) != 0)
    {
        whyNot = std::string ("no pipe: ") + std::strerror (errno);
        return;
    }

    // Xvfb writes the display number it took to descriptor 3 once it accepts
    // connections. Its own output goes nowhere: the test's log is the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], 3);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    const char* const arguments[] = { "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp", "-noreset", nullptr };
    const auto spawned = posix_spawnp (&pid, "Xvfb", &actions, nullptr,
                                       const_cast<char* const*> (arguments), environ);
    posix_spawn_file_actions_destroy (&actions);
    close (fds[1]);

    if (spawned != 0)
    {
        pid = -1;
        close (fds[0]);
        whyNot = std::string ("Xvfb could not be started: ") + std::strerror (spawned);
        return;
    }

    std::string number;
    pollfd reading { fds[0], POLLIN, 0 };

    // Up to ten seconds for a busy machine; the number ends with a newline.
    while (number.find ('\n') == std::string::npos && poll (&reading, 1, 10000) > 0)
    {
        char bytes[16];
        const auto count = read (fds[0], bytes, sizeof (bytes));

        if (count <= 0)
            break;

        number.append (bytes, (size_t) count);
    }

    close (fds[0]);

    if (number.empty() || number.find ('\n') == std::string::npos)
    {
        whyNot = "Xvfb did not tell the display it took";
        return;
    }

    name = ":" + number.substr (0, number.find ('\n'));
}

BareXServer::~BareXServer()
{
    if (pid <= 0)
        return;

    kill (pid, SIGTERM);
    int status = 0;
    waitpid (pid, &status, 0);
}

std::vector<std::string> BareXServer::heldAtoms (const std::string& display, const std::vector<std::string>& names)
{
    std::vector<std::string> held;
    auto* connection = XOpenDisplay (display.c_str());

    if (connection == nullptr)
        return held;

    for (const auto& atomName : names)
        if (XInternAtom (connection, atomName.c_str(), True) != None)
            held.push_back (atomName);

    XCloseDisplay (connection);
    return held;
}

int BareXServer::viewableTopLevelWindows (const std::string& display)
{
    auto* connection = XOpenDisplay (display.c_str());

    if (connection == nullptr)
        return -1;

    countingConnection = connection;
    handlerBeforeCounting = XSetErrorHandler (forwardOtherErrors);

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int viewable = 0;

    if (XQueryTree (connection, DefaultRootWindow (connection), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;

            if (XGetWindowAttributes (connection, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                ++viewable;
        }

        XFree (children);
    }

    XSync (connection, False);
    XSetErrorHandler (handlerBeforeCounting);
    countingConnection = nullptr;
    XCloseDisplay (connection);
    return viewable;
}
