#include "standalone/QuitSignalWatcher.h"

#include <atomic>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
    // The write end is read by the handler: an int that is set before the
    // handlers are installed and cleared only after they are gone.
    volatile std::sig_atomic_t writeEnd = -1;
    int readEnd = -1;
    struct sigaction previousInt {}, previousTerm {};

    const char quitByte = 'q', stopByte = 's';

    void onSignal (int)
    {
        const int savedErrno = errno;

        if (writeEnd >= 0)
        {
            // A full pipe already holds a quit; the byte is not needed then.
            [[maybe_unused]] auto written = ::write (writeEnd, &quitByte, 1);
        }

        errno = savedErrno;
    }
}

QuitSignalWatcher::QuitSignalWatcher (std::function<void()> callback)
    : juce::Thread ("Quit signals"), onQuitSignal (std::move (callback)),
      alive (std::make_shared<std::atomic<bool>> (true))
{
    int fds[2];

    if (writeEnd >= 0 || ::pipe (fds) != 0)
        return;

    for (int fd : fds)
    {
        ::fcntl (fd, F_SETFD, FD_CLOEXEC);
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
    }

    readEnd = fds[0];
    writeEnd = fds[1];

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGINT, &action, &previousInt);
    ::sigaction (SIGTERM, &action, &previousTerm);

    watching = true;
    startThread();
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    *alive = false;

    if (! watching)
        return;

    ::sigaction (SIGINT, &previousInt, nullptr);
    ::sigaction (SIGTERM, &previousTerm, nullptr);

    signalThreadShouldExit();
    [[maybe_unused]] auto written = ::write (writeEnd, &stopByte, 1);
    stopThread (-1);

    const int w = writeEnd;
    writeEnd = -1;
    ::close (w);
    ::close (readEnd);
    readEnd = -1;
}

void QuitSignalWatcher::run()
{
    while (! threadShouldExit())
    {
        pollfd p { readEnd, POLLIN, 0 };

        if (::poll (&p, 1, -1) < 0)
            continue;

        bool quit = false;
        char bytes[64];

        for (ssize_t n; (n = ::read (readEnd, bytes, sizeof (bytes))) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                quit = quit || bytes[i] == quitByte;

        if (quit && ! threadShouldExit())
        {
            // The watcher may be gone by the time the message thread runs the
            // call: the flag is shared, the callback copied.
            juce::MessageManager::callAsync ([flag = alive, callback = onQuitSignal]
            {
                if (*flag && callback)
                    callback();
            });
        }
    }
}
