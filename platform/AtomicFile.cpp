#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Every byte, through short writes and interrupted calls.
    bool writeAll (int fd, const void* data, size_t numBytes)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = ::write (fd, bytes, numBytes);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            bytes += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    // The bytes in a new file, on the disk before the call returns: the rename
    // that follows must never put a name on data still in the page cache,
    // which a power cut would leave as an empty or partial file.
    bool writeDurably (const juce::File& file, const void* data, size_t numBytes)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        bool ok = (numBytes == 0 || writeAll (fd, data, numBytes)) && ::fsync (fd) == 0;

        if (::close (fd) != 0)
            ok = false;

        return ok;
    }

    // Makes a rename inside the folder durable. Some file systems cannot sync a
    // folder; the new content is in place by then either way, so a failure
    // here is not a failed write.
    void syncFolder (const juce::File& folder)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return;

        ::fsync (fd);
        ::close (fd);
    }
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // A hidden name without the target's extension: if the program dies
    // mid-write, the leftover is never taken for a preset or a list.
    auto tempName = "." + target.getFileName() + ".tmp"
                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());

    // The temporary file is deleted when this goes out of scope, unless it
    // was renamed over the target.
    juce::TemporaryFile temp (target, target.getSiblingFile (tempName));

    if (! writeDurably (temp.getFile(), data, numBytes))
        return false;

    if (! temp.overwriteTargetFileWithTemporary())
        return false;

    syncFolder (target.getParentDirectory());
    return true;
}

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileAtomically (target, data.getData(), data.getSize());
}

bool writeFileAtomically (const juce::File& target, const juce::String& text)
{
    auto utf8 = text.toUTF8();
    return writeFileAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
