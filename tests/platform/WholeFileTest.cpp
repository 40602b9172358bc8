#include <gtest/gtest.h>

#include "platform/WholeFile.h"
#include "support/TempHome.h"

#include <cerrno>

// What a whole read of an outside file tells of each thing that may lie at a
// path. Each read follows a call that failed for want of permission, as a
// reader's earlier look may have: what is told comes from this read's own
// look, never from what an earlier call left behind.

namespace wholeFileTest
{
TEST (WholeFile, EachKindOfPathIsToldByItsOwnLook)
{
    TempHome home;
    const auto folder = home.folder();
    ASSERT_TRUE (folder.getChildFile ("four.txt").replaceWithText ("four"));
    ASSERT_TRUE (folder.getChildFile ("folder").createDirectory().wasOk());

    using Outcome = WholeFile::Outcome;
    struct Case { const char* name; juce::File file; juce::int64 maxBytes; Outcome outcome; const char* bytes; };
    const Case cases[] = {
        { "no path",         juce::File(),                     100, Outcome::missing,    "" },
        { "missing",         folder.getChildFile ("missing"),  100, Outcome::missing,    "" },
        { "folder",          folder.getChildFile ("folder"),   100, Outcome::notRegular, "" },
        { "device",          juce::File ("/dev/zero"),         100, Outcome::notRegular, "" },
        { "file",            folder.getChildFile ("four.txt"), 100, Outcome::read,       "four" },
        { "at the bound",    folder.getChildFile ("four.txt"), 4,   Outcome::read,       "four" },
        { "past the bound",  folder.getChildFile ("four.txt"), 3,   Outcome::tooLarge,   "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        errno = EACCES;
        const auto result = WholeFile::read (c.file, c.maxBytes);

        EXPECT_EQ (result.outcome, c.outcome);
        EXPECT_EQ (result.bytes.toString(), c.bytes);
    }
}
} // namespace wholeFileTest
