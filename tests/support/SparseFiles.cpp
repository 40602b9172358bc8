#include "support/SparseFiles.h"

#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace testing_support
{
    bool makeSparseFile (const juce::File& file, const juce::MemoryBlock& head, juce::int64 size)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;

        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        const bool made = ::write (fd, head.getData(), head.getSize()) == (ssize_t) head.getSize()
                          && ::ftruncate (fd, (off_t) size) == 0;
        return ::close (fd) == 0 && made;
    }

    juce::int64 bytesReadByThisProcess()
    {
        // The kernel's files report no size, which JUCE's readers take for
        // empty: read by the standard library's stream instead.
        std::ifstream io ("/proc/self/io");

        for (std::string line; std::getline (io, line);)
            if (line.rfind ("rchar:", 0) == 0)
                return std::stoll (line.substr (6));

        return -1;
    }
} // namespace testing_support
