#include "platform/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Up to the end the descriptor finds, whatever size a look gave before,
    // or until there is more than maxBytes.
    WholeFile::Outcome readToTheEnd (int descriptor, juce::MemoryBlock& bytes, juce::int64 maxBytes)
    {
        juce::MemoryOutputStream out (bytes, false);
        char buffer[65536];

        for (;;)
        {
            const auto got = ::read (descriptor, buffer, sizeof (buffer));

            if (got == 0)
                return WholeFile::Outcome::read;

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                return WholeFile::Outcome::unreadable;
            }

            if ((juce::int64) out.getDataSize() + got > maxBytes)
                return WholeFile::Outcome::tooLarge;

            out.write (buffer, (size_t) got);
        }
    }
}

WholeFile::Result WholeFile::read (const juce::File& file, juce::int64 maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info;

    // No path names nothing, and no call has set errno for it: what errno
    // holds is whatever an earlier call left there.
    if (path.isEmpty())
        return { Outcome::missing, {} };

    if (::stat (path.toRawUTF8(), &info) != 0)
        return { errno == EACCES ? Outcome::unreadable : Outcome::missing, {} };

    if (! S_ISREG (info.st_mode))
        return { Outcome::notRegular, {} };

    // Not blocking, in case a pipe took the file's place since the look.
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return { errno == ENOENT ? Outcome::missing : Outcome::unreadable, {} };

    Result result { Outcome::read, {} };

    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        result.outcome = Outcome::notRegular;
    else if ((juce::int64) info.st_size > maxBytes)
        result.outcome = Outcome::tooLarge;
    else
        result.outcome = readToTheEnd (descriptor, result.bytes, maxBytes);

    ::close (descriptor);

    if (result.outcome != Outcome::read)
        result.bytes.reset();

    return result;
}
