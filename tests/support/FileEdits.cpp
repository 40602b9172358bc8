#include "support/FileEdits.h"

#include <gtest/gtest.h>

#include <chrono>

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
        times[1].tv_nsec = (long) (millis % 1000) * 1000000L;
        EXPECT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0) << file.getFullPathName();
    }

    void writeInPlace (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE (fd, 0) << file.getFullPathName();
        const auto written = ::write (fd, bytes.getData(), bytes.getSize());
        ::close (fd);
        EXPECT_EQ (written, (ssize_t) bytes.getSize()) << file.getFullPathName();
    }

    juce::int64 nanosecondsFromNow (double seconds)
    {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds> (
                             std::chrono::system_clock::now().time_since_epoch()).count();
        return (juce::int64) now + (juce::int64) (seconds * 1.0e9);
    }
} // namespace testing_support
