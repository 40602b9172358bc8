#include <gtest/gtest.h>

#include "platform/DamagedFile.h"
#include "platform/RegularFile.h"
#include "support/FifoWatch.h"
#include "support/ReadOnlyFolder.h"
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

// Each damaged file goes aside under a name of its own: an earlier copy, or
// anything else that holds the next name, is never replaced.
TEST (DamagedFile, EachIsMovedAsideUnderANameOfItsOwnAndAPipeIsNeverOpened)
{
    TempHome home;
    const auto folder = home.folder();
    const auto file = folder.getChildFile ("Kaleon.settings");
    const auto aside = [&folder] (const char* name) { return folder.getChildFile (name); };

    // Something of the user's under the fourth name: a folder.
    ASSERT_TRUE (aside ("Kaleon.settings.damaged-4").createDirectory().wasOk());
    ASSERT_TRUE (aside ("Kaleon.settings.damaged-4").getChildFile ("inside").replaceWithText ("the user's"));

    const juce::StringArray contents { "<PROPERTIES>", "<PROPERTIES><VALUE", "PROP\x01", "<?", };
    const char* const expectedNames[] { "Kaleon.settings.damaged", "Kaleon.settings.damaged-2",
                                        "Kaleon.settings.damaged-3", "Kaleon.settings.damaged-5" };

    for (int i = 0; i < contents.size(); ++i)
    {
        SCOPED_TRACE (contents[i]);
        ASSERT_TRUE (file.replaceWithText (contents[i]));

        const auto result = setAsideAsDamaged (file);

        EXPECT_EQ (result.outcome, SetAsideFile::Outcome::moved);
        EXPECT_EQ (result.copy, aside (expectedNames[i]));
        EXPECT_FALSE (file.exists());

        // Every copy so far still holds what was set aside.
        for (int j = 0; j <= i; ++j)
            EXPECT_EQ (aside (expectedNames[j]).loadFileAsString(), contents[j]) << expectedNames[j];
    }

    EXPECT_EQ (aside ("Kaleon.settings.damaged-4/inside").loadFileAsString(), "the user's");

    FifoWatch pipe (file);
    ASSERT_TRUE (pipe.made());

    const auto result = setAsideAsDamaged (file);
    EXPECT_EQ (result.copy, aside ("Kaleon.settings.damaged-6"));
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (FifoWatch::isPipe (aside ("Kaleon.settings.damaged-6")));
    EXPECT_FALSE (pipe.openedForReading());

    // Nothing there: nothing moved, nothing to tell.
    EXPECT_EQ (setAsideAsDamaged (file).outcome, SetAsideFile::Outcome::gone);
    EXPECT_TRUE (damagedFileNotice ("The settings file", file, setAsideAsDamaged (file), "Defaults apply").isEmpty());
    EXPECT_FALSE (aside ("Kaleon.settings.damaged-7").exists());
}

// A folder that refuses the rename: the file stays where it is, whole, and
// nothing is made beside it.
TEST (DamagedFile, OneThatCannotBeMovedIsLeftWhereItIs)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("settings");
    const auto file = folder.getChildFile ("Kaleon.settings");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES>"));

    SetAsideFile result;
    {
        const ReadOnlyFolder readOnly (folder);
        ASSERT_TRUE (readOnly.holds());
        result = setAsideAsDamaged (file);
    }

    EXPECT_EQ (result.outcome, SetAsideFile::Outcome::leftInPlace);
    EXPECT_EQ (file.loadFileAsString(), "<PROPERTIES>");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (damagedFileNotice ("The settings file", file, result, "Kaleon starts with the default settings"),
               "The settings file " + file.getFullPathName() + " could not be read and could not be set aside, "
               "so it was left where it is; nothing will be written over it. Kaleon starts with the default settings.");
}
}
