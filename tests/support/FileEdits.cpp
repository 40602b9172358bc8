/*
 * Edits files through POSIX calls to control what JUCE's writers do not: the exact modification
 * time, and whether the inode survives. Failures are reported as test failures here, but an ASSERT
 * leaves only the helper, so the calling test runs on.
 */
#include "support/FileEdits.h"

#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "processor/ChunkLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support
{
    void setModified (const juce::File& file, juce::int64 millis)
    {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = (time_t) (millis / 1000);
        // The remainder becomes nanoseconds: 1234567 ms is 1234 s and 567000000 ns.
        times[1].tv_nsec = (long) (millis % 1000) * 1000000L;
        EXPECT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0) << file.getFullPathName();
    }

    void writeInPlace (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // Without O_CREAT a missing file is a failure, not a new file. O_TRUNC keeps a longer old
        // content from leaving its tail behind.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE (fd, 0) << file.getFullPathName();
        const auto written = ::write (fd, bytes.getData(), bytes.getSize());
        ::close (fd);
        EXPECT_EQ (written, (ssize_t) bytes.getSize()) << file.getFullPathName();
    }

    void rewriteTagsInPlace (const juce::File& file, const std::array<int, 6>& masks)
    {
        char bytes[24];
        for (size_t p = 0; p < 6; ++p)
        {
            const float value = ParameterEncoding::encodeTags (masks[p]);
            juce::uint32 bits;
            std::memcpy (&bits, &value, 4);
            // Puts the float's bits in little-endian order on any machine; mask p fills bytes 4p
            // to 4p + 3.
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            std::memcpy (bytes + 4 * p, &bits, 4);
        }

        const auto offset = (off_t) ChunkLayout::writtenValueOffset (PARAM_CATEGORY_TAGS);
        // No O_TRUNC here: the rest of the preset has to stay around the 24 bytes replaced.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE (fd, 0) << file.getFullPathName();
        const auto written = ::pwrite (fd, bytes, sizeof (bytes), offset);
        ::close (fd);
        ASSERT_EQ (written, (ssize_t) sizeof (bytes)) << file.getFullPathName();
    }

    juce::int64 nanosecondsFromNow (double seconds)
    {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds> (
                             std::chrono::system_clock::now().time_since_epoch()).count();
        // Only the offset passes through a double, since a nanosecond count since the epoch is too
        // large for one to hold exactly. A negative number of seconds gives a past time.
        return (juce::int64) now + (juce::int64) (seconds * 1.0e9);
    }
} // namespace testing_support
