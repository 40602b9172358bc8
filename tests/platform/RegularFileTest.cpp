#include <gtest/gtest.h>

#include "platform/DamagedFile.h"
#include "platform/RegularFile.h"
#include "support/FifoWatch.h"
#include "support/TempHome.h"

#include <functional>

// What a reader of an outside file may open, and how a file no reader can use
// is moved out of the way, neither of them opening it.

namespace regularFileTest
{
TEST (RegularFile, OnlyARegularFileOrALinkToOneIsReadable)
{
    TempHome home;
    const auto folder = home.folder();
    ASSERT_TRUE (folder.getChildFile ("file.txt").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("empty.txt").replaceWithText (""));
    ASSERT_TRUE (folder.getChildFile ("folder").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("file.txt").createSymbolicLink (folder.getChildFile ("link.txt"), true));
    ASSERT_TRUE (folder.getChildFile ("missing").createSymbolicLink (folder.getChildFile ("dangling.txt"), true));
    FifoWatch pipe (folder.getChildFile ("pipe"));
    ASSERT_TRUE (pipe.made());

    struct Case { const char* name; juce::File file; bool regular; };
    const Case cases[] = {
        { "regular file",           folder.getChildFile ("file.txt"),     true },
        { "empty regular file",     folder.getChildFile ("empty.txt"),    true },
        { "link to a regular file", folder.getChildFile ("link.txt"),     true },
        { "folder",                 folder.getChildFile ("folder"),       false },
        { "pipe",                   folder.getChildFile ("pipe"),         false },
        { "device",                 juce::File ("/dev/zero"),              false },
        { "missing",                folder.getChildFile ("missing"),      false },
        { "dangling link",          folder.getChildFile ("dangling.txt"), false },
        { "no path",                juce::File(),                          false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isRegularFile (c.file), c.regular) << c.name;

    EXPECT_FALSE (pipe.openedForReading());
}

TEST (DamagedFile, IsMovedAsideReplacingAnEarlierOneAndAPipeIsNeverOpened)
{
    TempHome home;
    const auto file = home.folder().getChildFile ("Kaleon.settings");
    const auto aside = home.folder().getChildFile ("Kaleon.settings.damaged");

    ASSERT_TRUE (aside.replaceWithText ("an earlier damaged file"));
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES>"));

    setAsideAsDamaged (file);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (aside.loadFileAsString(), "<PROPERTIES>");

    FifoWatch pipe (file);
    ASSERT_TRUE (pipe.made());

    setAsideAsDamaged (file);
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (FifoWatch::isPipe (aside));
    EXPECT_FALSE (pipe.openedForReading());
}
}
