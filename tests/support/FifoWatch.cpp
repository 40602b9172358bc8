/*
 * Makes a pipe, remembers its device and inode numbers, and has a thread list the folder about
 * every 2 ms to find the entry with that identity and try to open it for writing. While the thread
 * runs, the two sides exchange only the atomic flags.
 */
#include "support/FifoWatch.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

FifoWatch::FifoWatch (const juce::File& path) : folder (path.getParentDirectory())
{
    folder.createDirectory();
    struct stat info;

    // mkfifo also fails when the path is already taken; then no thread starts and made() stays
    // false.
    if (::mkfifo (path.getFullPathName().toRawUTF8(), 0644) != 0
        || ::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return;

    device = info.st_dev;
    inode = info.st_ino;
    made_ = true;
    // Started last, because the thread reads the folder and identity without a lock.
    watcher = std::thread ([this] { watch(); });
}

FifoWatch::~FifoWatch()
{
    // Must precede the join, which would otherwise wait on an endless loop.
    stopRequested = true;

    if (watcher.joinable())
        watcher.join();
}

bool FifoWatch::isPipe (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

void FifoWatch::watch()
{
    const auto folderPath = folder.getFullPathName().toStdString();

    while (! stopRequested)
    {
        if (DIR* dir = ::opendir (folderPath.c_str()))
        {
            while (const auto* entry = ::readdir (dir))
            {
                const auto path = folderPath + "/" + entry->d_name;
                struct stat info;

                // Matching by inode, not name, is what follows a rename.
                if (::lstat (path.c_str(), &info) != 0 || ! S_ISFIFO (info.st_mode)
                    || info.st_dev != device || info.st_ino != inode)
                    continue;

                // Without a reader this fails at once; with one waiting, it
                // lets that reader go.
                const int fd = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

                if (fd >= 0)
                {
                    opened = true;
                    ::close (fd);
                }
            }

            ::closedir (dir);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}
