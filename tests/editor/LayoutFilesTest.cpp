/*
 * Runs the layout file functions on real files in a temporary home and checks the bytes, names and
 * results they give. Writing ends each line with a carriage return, while reading accepts the
 * other line breaks too and so yields an empty last line for a file that was written here. Listing
 * and naming both go by the layout word as a file extension, with its case respected. Failures
 * come back as false and are provoked with folders, missing files and a pipe in a file's place.
 */
#include <gtest/gtest.h>

#include "layerui/LayoutFiles.h"
#include "support/FifoWatch.h"
#include "support/TempHome.h"

namespace layoutFilesTest
{

// Raw bytes, so that line ends are compared exactly. A file that cannot be read gives an empty
// block.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Keeps the order of the list, which is part of what the listing test checks.
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names;
}

class LayoutFilesOnDisk : public ::testing::Test
{
protected:
    juce::File folder() const { return home.folder().getChildFile ("Layouts"); }

    // Creates parent folders as needed, which also allows a name such as sub/g.ossel. The null
    // line ending makes JUCE write the text's own breaks unchanged.
    juce::File put (const juce::String& name, const juce::String& text = "1\r")
    {
        auto file = folder().getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    TempHome home;
};

} // namespace layoutFilesTest

using namespace layoutFilesTest;

TEST_F (LayoutFilesOnDisk, WritesEachLineWithACarriageReturnOnly)
{
    juce::StringArray lines;
    for (int n = 1; n <= 12; ++n)
        lines.add (juce::String (n));
    const auto file = folder().getChildFile ("Mine.ossel");

    ASSERT_TRUE (LayoutFiles::write (file, lines));

    // The last line is closed by a carriage return as well: nine lines of two bytes and three of
    // three make 27.
    const unsigned char expected[] { 0x31, 0x0D, 0x32, 0x0D, 0x33, 0x0D, 0x34, 0x0D, 0x35, 0x0D, 0x36, 0x0D, 0x37, 0x0D,
                                     0x38, 0x0D, 0x39, 0x0D, 0x31, 0x30, 0x0D, 0x31, 0x31, 0x0D, 0x31, 0x32, 0x0D };
    EXPECT_EQ (bytesOf (file), juce::MemoryBlock (expected, sizeof (expected)));

    // Replaced whole, with no temporary file left beside it.
    ASSERT_TRUE (LayoutFiles::write (file, { "-7" }));
    // Three bytes now stand where 27 were, so anything left of the longer text would show.
    EXPECT_EQ (file.loadFileAsString(), "-7\r");
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // An instrument outside the catalogue has no lines: an empty file.
    const auto empty = folder().getChildFile ("Other.");
    // No lines means no bytes at all, not a lone carriage return.
    ASSERT_TRUE (LayoutFiles::write (empty, {}));
    EXPECT_TRUE (empty.existsAsFile());
    EXPECT_EQ (empty.getSize(), 0);
}

TEST_F (LayoutFilesOnDisk, AFailedWriteLeavesTheOldFileAndReportsFalse)
{
    const auto old = put ("Old.ossel", "3\r4\r");
    const auto blocker = put ("blocker");

    // The parent is a regular file: nothing can be created under it.
    EXPECT_FALSE (LayoutFiles::write (blocker.getChildFile ("New.ossel"), { "1" }));
    // A folder in the target's place cannot be replaced.
    folder().getChildFile ("Taken.ossel").createDirectory();
    EXPECT_FALSE (LayoutFiles::write (folder().getChildFile ("Taken.ossel"), { "1" }));

    // Both regular files in the folder keep their text after the two refusals.
    EXPECT_EQ (old.loadFileAsString(), "3\r4\r");
    EXPECT_EQ (blocker.loadFileAsString(), "1\r");
}

TEST_F (LayoutFilesOnDisk, SplitsAtEveryKindOfLineBreak)
{
    // A break always starts another line, so text with two breaks gives three lines, the last one
    // possibly empty, and empty text gives one empty line. A carriage return followed by a line
    // feed counts once. Spaces and stray letters are kept as they are.
    const struct { const char* text; juce::StringArray lines; } cases[] {
        { "1\r2\r", { "1", "2", "" } },
        { "1\n2\n", { "1", "2", "" } },
        { "1\r\n2\r\n", { "1", "2", "" } },
        { "1\r2", { "1", "2" } },
        { "\n\r", { "", "", "" } }, // a line feed before a carriage return is two breaks
        { "", { "" } },
        { " 5x\r-3", { " 5x", "-3" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LayoutFiles::splitLines (c.text), c.lines) << juce::String (c.text).replace ("\r", "\\r").replace ("\n", "\\n");
}

TEST_F (LayoutFilesOnDisk, ReadsTheLinesOfAFileAndNothingOfAMissingOne)
{
    juce::StringArray lines;
    ASSERT_TRUE (LayoutFiles::read (put ("A.ossel", "1\n2\n"), lines));
    EXPECT_EQ (lines, juce::StringArray ({ "1", "2", "" }));

    // The array still holds three lines from the read above, so finding it empty shows that a
    // failed read clears it.
    EXPECT_FALSE (LayoutFiles::read (folder().getChildFile ("Gone.ossel"), lines));
    EXPECT_TRUE (lines.isEmpty());
    EXPECT_FALSE (LayoutFiles::read (folder(), lines));
}

// A pipe named like a layout is listed like any file in the folder, but
// reading it would wait for a writer for ever: it reads as a file that cannot
// be opened, and is not opened.
TEST_F (LayoutFilesOnDisk, APipeNamedLikeALayoutReadsAsUnreadableWithoutBeingOpened)
{
    FifoWatch pipe (folder().getChildFile ("Pipe.ossel"));
    ASSERT_TRUE (pipe.made());

    // Filled beforehand, so an untouched array would be noticed.
    juce::StringArray lines { "left from before" };
    EXPECT_FALSE (LayoutFiles::read (folder().getChildFile ("Pipe.ossel"), lines));
    EXPECT_TRUE (lines.isEmpty());
    EXPECT_FALSE (pipe.openedForReading());
}

TEST_F (LayoutFilesOnDisk, ListsTheWordsOwnFilesByName)
{
    for (const char* name : { "b10.ossel", "B2.ossel", "a.ossel", ".hidden.ossel", "c.OSSEL", "d.ossel2", "e.tarvel",
                              "ossel", "f.ossel.bak" })
        put (name);
    // A file in a subfolder and a folder with a matching name: neither may be listed.
    put ("sub/g.ossel");
    folder().getChildFile ("dir.ossel").createDirectory();

    const LayoutFiles layouts (folder());
    // The order ignores case and compares numbers by value, so B2 comes before b10. The match
    // itself respects case and needs the dot, which leaves out c.OSSEL and the file named just
    // ossel.
    EXPECT_EQ (namesOf (layouts.list ("ossel")), juce::StringArray ({ ".hidden.ossel", "a.ossel", "B2.ossel", "b10.ossel" }));
    EXPECT_EQ (namesOf (layouts.list ("OSSEL")), juce::StringArray ({ "c.OSSEL" }));
    EXPECT_EQ (namesOf (layouts.list ("tarvel")), juce::StringArray ({ "e.tarvel" }));
    EXPECT_TRUE (layouts.list ("marauk").isEmpty());

    // No folder, or none set: no layouts.
    EXPECT_TRUE (LayoutFiles (folder().getChildFile ("missing")).list ("ossel").isEmpty());
    EXPECT_TRUE (LayoutFiles (juce::File()).list ("ossel").isEmpty());
}

TEST_F (LayoutFilesOnDisk, AddsTheExtensionWhenTheChosenNameLacksIt)
{
    // The extension is appended and never replaces another: Mine.txt becomes Mine.txt.Tetrin. A
    // different case counts as lacking it. An empty word leaves the bare dot, which is not doubled
    // when the name already ends in one.
    const struct { const char* chosen; const char* word; const char* saved; } cases[] {
        { "Mine", "ossel", "Mine.ossel" },
        { "Mine.ossel", "ossel", "Mine.ossel" },
        { "Mine.OSSEL", "ossel", "Mine.OSSEL.ossel" },
        { "Mine.txt", "Tetrin", "Mine.txt.Tetrin" },
        { "Mine", "", "Mine." },
        { "Mine.", "", "Mine." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LayoutFiles::withExtension (folder().getChildFile (c.chosen), c.word), folder().getChildFile (c.saved))
            << c.chosen;

    EXPECT_EQ (LayoutFiles (folder()).defaultSaveTarget ("tq"), folder().getChildFile ("Layout.tq"));
}

TEST_F (LayoutFilesOnDisk, RemovesOnlyAnExistingFile)
{
    const auto file = put ("A.ossel");
    EXPECT_TRUE (LayoutFiles::remove (file));
    EXPECT_FALSE (file.exists());
    // Nothing is left to delete, which counts as a failure and not as done.
    EXPECT_FALSE (LayoutFiles::remove (file));
    folder().getChildFile ("dir.ossel").createDirectory();
    // This folder is empty, and JUCE's own deleteFile would delete an empty folder, so the refusal
    // has to come from remove itself.
    EXPECT_FALSE (LayoutFiles::remove (folder().getChildFile ("dir.ossel")));
    EXPECT_TRUE (folder().getChildFile ("dir.ossel").isDirectory());
}
