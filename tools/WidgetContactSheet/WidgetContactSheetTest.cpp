#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TempHome.h"

// Runs the contact-sheet program as a user would and checks what it leaves:
// a PNG that decodes to a sheet of plausible size, drawn the same way every
// time, with no widget that painted nothing, and no file in the home folder.

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runSheet (const juce::File& png)
{
    Run run;
    juce::ChildProcess child;
    const juce::StringArray command { KALEON_CONTACT_SHEET_TOOL, png.getFullPathName() };

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    run.output = child.readAllProcessOutput();

    // A generous bound, so that a hung program fails the test rather than
    // holding it up; the program itself takes a few seconds.
    if (child.waitForProcessToFinish (120000))
        run.exitCode = (int) child.getExitCode();
    else
        child.kill();

    return run;
}

class ContactSheetProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";

        outputFolder = juce::File::createTempFile ("contact-sheet-output");
        ASSERT_TRUE (outputFolder.createDirectory());
    }

    void TearDown() override { outputFolder.deleteRecursively(); }

    TempHome home;
    juce::File outputFolder;
};

TEST_F (ContactSheetProgram, WritesADecodableSheetTheSameEachTimeAndNothingIntoHome)
{
    const auto first = outputFolder.getChildFile ("first.png");
    const auto run = runSheet (first);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("nothing drawn")) << run.output;

    ASSERT_TRUE (first.existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom (first);
    ASSERT_TRUE (image.isValid());
    // Two sections of a few dozen cells each, the faders alone a third of a
    // thousand pixels tall at scale 1.0.
    EXPECT_GE (image.getWidth(), 1000);
    EXPECT_GE (image.getHeight(), 1500);
    EXPECT_LE (image.getHeight(), 20000);

    // Not a blank page: the widgets' amber and the captions' near-white are
    // both somewhere on it.
    bool amber = false, light = false;
    for (int y = 0; y < image.getHeight() && ! (amber && light); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const auto c = image.getPixelAt (x, y);
            amber = amber || (c.getRed() > 180 && c.getGreen() > 110 && c.getGreen() < 190 && c.getBlue() < 80);
            light = light || (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200);
        }
    EXPECT_TRUE (amber);
    EXPECT_TRUE (light);

    const auto second = outputFolder.getChildFile ("second.png");
    ASSERT_EQ (runSheet (second).exitCode, 0);
    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    EXPECT_TRUE (a == b) << "two runs gave different sheets";

    // The processor behind the widgets writes settings and a default bank
    // under HOME; the program must have kept those in a home of its own.
    EXPECT_EQ (home.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0)
        << "files left in HOME";
    EXPECT_EQ (home.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST_F (ContactSheetProgram, FailsWithoutAnOutputPath)
{
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { KALEON_CONTACT_SHEET_TOOL }));
    child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (60000));
    EXPECT_NE (child.getExitCode(), 0u);
}
} // namespace
