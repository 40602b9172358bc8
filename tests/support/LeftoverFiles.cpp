/*
 * Sets up files for tests as earlier runs or other programs would leave them: aged, or held under
 * fcntl record locks. The locks are taken by a forked child, because a process's own record locks
 * never conflict with its own requests. Two pipes steer it: the child reports one byte on the
 * first once it has tried each file, then blocks on the second until the destructor closes it.
 */
#include "support/LeftoverFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{
    void setModifiedAgo (const juce::File& entry, double seconds)
    {
        const auto millis = juce::Time::currentTimeMillis() - (juce::int64) (seconds * 1000.0);
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = (time_t) (millis / 1000);
        // 1234567 ms becomes 1234 in tv_sec and 567000000 here.
        times[1].tv_nsec = (long) (millis % 1000) * 1000000L;
        EXPECT_EQ (::utimensat (AT_FDCWD, entry.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW), 0)
            << entry.getFullPathName();
    }

    RecordLocksInOtherProcess::RecordLocksInOtherProcess (const juce::Array<juce::File>& files)
    {
        // Everything the child needs is made before it starts: between fork
        // and exit it may only make plain system calls.
        std::vector<std::string> paths;

        for (auto& f : files)
            paths.push_back (f.getFullPathName().toStdString());

        int ready[2], letGo[2];

        // On failure the members keep their defaults, so holding() is false and the destructor has
        // nothing to do.
        if (::pipe2 (ready, O_CLOEXEC) != 0)
            return;

        if (::pipe2 (letGo, O_CLOEXEC) != 0)
        {
            ::close (ready[0]);
            ::close (ready[1]);
            return;
        }

        child = ::fork();

        if (child == 0)
        {
            ::close (ready[0]);
            ::close (letGo[1]);
            char allHeld = 1;

            for (auto& path : paths)
            {
                // Stays open until exit: closing a descriptor of a file drops the process's record
                // locks on it.
                const int fd = ::open (path.c_str(), O_RDWR | O_NOFOLLOW);
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;

                if (fd < 0 || ::fcntl (fd, F_SETLK, &lock) != 0)
                    allHeld = 0;
            }

            (void) ! ::write (ready[1], &allHeld, 1);

            // Until the parent closes its end.
            char c;
            while (::read (letGo[0], &c, 1) > 0) {}
            ::_exit (0);
        }

        ::close (ready[1]);
        ::close (letGo[0]);
        release = letGo[1];

        char allHeld = 0;
        held = child > 0 && ::read (ready[0], &allHeld, 1) == 1 && allHeld == 1;
        ::close (ready[0]);
    }

    RecordLocksInOtherProcess::~RecordLocksInOtherProcess()
    {
        // Must come before waitpid: the child waits for end of file on this pipe.
        if (release >= 0)
            ::close (release);

        if (child > 0)
            ::waitpid (child, nullptr, 0);
    }
} // namespace testing_support
