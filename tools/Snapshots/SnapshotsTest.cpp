#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TempHome.h"

// Runs the snapshot program as a user would and checks what it leaves: a PNG
// for every front page at both scales, each decodable, not one flat colour,
// the large ones twice the size of the small ones, and no file in HOME.

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runProgram (const juce::StringArray& arguments)
{
    Run run;
    juce::ChildProcess child;
    juce::StringArray command { KALEON_SNAPSHOTS_TOOL };
    command.addArray (arguments);

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    run.output = child.readAllProcessOutput();

    // A generous bound, so that a hung program fails the test rather than
    // holding it up; the program itself takes a few seconds.
    if (child.waitForProcessToFinish (180000))
        run.exitCode = (int) child.getExitCode();
    else
        child.kill();

    return run;
}

bool isOneColour (const juce::Image& image)
{
    const auto first = image.getPixelAt (0, 0);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;

    return true;
}

class SnapshotsProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";

        outputFolder = juce::File::createTempFile ("snapshots-output");
    }

    void TearDown() override { outputFolder.deleteRecursively(); }

    TempHome home;
    juce::File outputFolder;
};

TEST_F (SnapshotsProgram, DrawsEveryPageAtBothScalesAndLeavesNothingInHome)
{
    const auto run = runProgram ({ outputFolder.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Instruments that would not load or presets that were not saved would
    // leave the pages without the content they are meant to show.
    EXPECT_FALSE (run.output.contains ("warning:")) << run.output;

    // The application's pages, then the multi-output plug-in's.
    const char* const pages[] { "layers", "effects", "manager", "multi-control",
                                "multi-output-layers", "multi-output-effects", "multi-output-manager",
                                "multi-output-multi-control", "multi-output-back" };

    for (auto* page : pages)
    {
        SCOPED_TRACE (page);
        const auto smallFile = outputFolder.getChildFile (juce::String (page) + "-0.5.png");
        const auto largeFile = outputFolder.getChildFile (juce::String (page) + "-1.0.png");
        ASSERT_TRUE (smallFile.existsAsFile());
        ASSERT_TRUE (largeFile.existsAsFile());

        // One line for each file written.
        EXPECT_TRUE (run.output.contains (smallFile.getFullPathName())) << run.output;
        EXPECT_TRUE (run.output.contains (largeFile.getFullPathName())) << run.output;

        const auto small = juce::ImageFileFormat::loadFrom (smallFile);
        const auto large = juce::ImageFileFormat::loadFrom (largeFile);
        ASSERT_TRUE (small.isValid());
        ASSERT_TRUE (large.isValid());

        // The window scale sizes the editor: twice as large at 1.0 as at 0.5,
        // give or take the rounding of the smaller one.
        EXPECT_GE (small.getWidth(), 200);
        EXPECT_GE (small.getHeight(), 200);
        EXPECT_NEAR (large.getWidth(), 2 * small.getWidth(), 2);
        EXPECT_NEAR (large.getHeight(), 2 * small.getHeight(), 2);

        EXPECT_FALSE (isOneColour (small));
        EXPECT_FALSE (isOneColour (large));
    }

    // The processor behind the editor writes settings, a bank, presets and the
    // installed instruments under HOME; the program must have kept those in a
    // home of its own.
    EXPECT_EQ (home.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0)
        << "files left in HOME";
}

TEST_F (SnapshotsProgram, FailsWithoutAnOutputFolder)
{
    const auto run = runProgram ({});
    EXPECT_NE (run.exitCode, 0);
    EXPECT_NE (run.exitCode, -1) << "did not end";
}
} // namespace
