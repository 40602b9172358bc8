/*
 * Has inotify queue the folder's close events and drains that queue when asked. Once a read is
 * found the answer stays true and the queue is left alone.
 */
#include "support/FolderReadWatch.h"

#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace testing_support
{

FolderReadWatch::FolderReadWatch (const std::string& folder)
    : descriptor (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
{
    // IN_ONLYDIR makes the call fail on anything but a folder, which leaves watching() false.
    if (descriptor >= 0)
        watch = ::inotify_add_watch (descriptor, folder.c_str(), IN_CLOSE_NOWRITE | IN_ONLYDIR);
}

FolderReadWatch::~FolderReadWatch()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool FolderReadWatch::hasBeenRead()
{
    alignas (struct inotify_event) char buffer[4096];

    while (! read && watching())
    {
        const auto length = ::read (descriptor, buffer, sizeof (buffer));

        // The descriptor is non-blocking, so an empty queue ends up here as -1.
        if (length <= 0)
            break;

        for (ssize_t at = 0; at < length;)
        {
            struct inotify_event event;
            std::memcpy (&event, buffer + at, sizeof (event));

            // The folder itself (no name): closed after it was opened to be read.
            if ((event.mask & IN_CLOSE_NOWRITE) != 0 && event.len == 0)
                read = true;

            // Records vary in length: len counts the name with its padding, and is 0 for the
            // folder itself.
            at += (ssize_t) (sizeof (struct inotify_event) + event.len);
        }
    }

    return read;
}

} // namespace testing_support
