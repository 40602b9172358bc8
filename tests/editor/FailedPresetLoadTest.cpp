#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "editor/osselPresetManager.h"
#include "params/PageValue.h"
#include "params/ParameterIndex.h"
#include "support/BankTree.h"
#include "support/BuildProcessorFixture.h"
#include "support/ComponentProbe.h"
#include "support/FifoWatch.h"
#include "widgets/myButton.h"
#include "widgets/myLabel2.h"

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

// A preset file that cannot be loaded, chosen through each of the editor's
// ways to a preset (a press on the manager page's grid, the preset menu, the
// arrow buttons, the arrow keys) in the application and in the plug-in: the
// user is told why, the plug-in's message does not wait, the header names the
// preset that was chosen, the wait text goes, and the next load goes through.

namespace failedPresetLoadTest
{

using M = juce::ModifierKeys;
using testing_support::Build;
using testing_support::BuildProcessorFixture;

enum class BadFile { empty, oneByteShort, pipe, missing };
enum class Path { managerGrid, presetMenu, arrowButtons, arrowKeys };

constexpr int kBlockSize = 512;
const juce::String bank = "01 Keys";
// By name: Alpha, Bad, Good. Alpha is loaded first; the arrows lead from it
// to Bad and back.
const juce::String alpha = "Alpha", bad = "Bad";
constexpr float alphaVolume = 0.2f;
const juce::String loadingText = "LOADING PLEASE WAIT...";

juce::String couldNotLoad() { return "Could not load Presert file: " + bank + "/" + bad; }

void pressOn (juce::Component& c)
{
    c.mouseDown (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M::leftButtonModifier));
    c.mouseUp (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M()));
}

class FailedPresetLoad : public BuildProcessorFixture,
                         public ::testing::WithParamInterface<std::tuple<Build, BadFile, Path>>
{
protected:
    FailedPresetLoad() : BuildProcessorFixture (SavedDeviceSetup::kept) {}

    Build build() const { return std::get<0> (GetParam()); }
    BadFile badFile() const { return std::get<1> (GetParam()); }
    Path path() const { return std::get<2> (GetParam()); }

    void SetUp() override
    {
        auto& processor = makePrepared (build(), 0, kBlockSize);

        // Alpha carries a volume of its own and is what the processor holds
        // at first; the others hold the defaults.
        BankTree tree (processor);
        tree.makeBank (bank, { bad, "Good" });
        processor.setParameter (PARAM_MASTER_VOLUME, alphaVolume);
        const auto alphaFile = tree.writePreset (bank, alpha);
        spoilBadFile (alphaFile);

        processor.bankName = bank;
        processor.presetName = alpha;
        processor.setScale (0.5f);
        processor.currentView = pageValue (managerPage);
        view = std::make_unique<SubhostView> (&processor);
        ASSERT_EQ (processor.presetNames, juce::StringArray (alpha, bad, "Good"));
        ASSERT_EQ (processor.currentPresetIndex, 0);

        // A file that vanishes after the page listed it.
        if (badFile() == BadFile::missing)
        {
            ASSERT_TRUE (badPreset().deleteFile());
        }

        dialogs.clear();
    }

    juce::File badPreset() const { return processors.back()->bankFolder.getChildFile (bank).getChildFile (bad + ".prm"); }

    void spoilBadFile (const juce::File& goodFile)
    {
        // A missing file is listed first and deleted once the page shows it.
        if (badFile() == BadFile::missing)
            return;

        auto file = badPreset();
        ASSERT_TRUE (file.deleteFile());

        switch (badFile())
        {
            case BadFile::empty:
                ASSERT_TRUE (file.create());
                break;

            case BadFile::oneByteShort:
            {
                juce::MemoryBlock bytes;
                ASSERT_TRUE (goodFile.loadFileAsData (bytes));
                bytes.setSize (bytes.getSize() - 1);
                ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
                break;
            }

            case BadFile::pipe:
                pipe = std::make_unique<FifoWatch> (file);
                ASSERT_TRUE (pipe->made());
                break;

            case BadFile::missing:
                break;
        }
    }

    // What the user does to ask for a preset along the path under test: to
    // the bad one (forward) or back to Alpha.
    void choose (const juce::String& name, bool forward)
    {
        auto& processor = p();

        switch (path())
        {
            case Path::managerGrid:
            {
                auto& grid = *view->presetManager;
                ASSERT_TRUE (grid.isVisible() && grid.getParentComponent() == view.get());
                const int row = processor.visiblePresetNames.indexOf (name);
                ASSERT_GE (row, 0);
                const juce::Point<float> at { grid.columnLeft (0) + 5.0f,
                                              grid.gridTop + ((float) row + 0.5f) * grid.rowHeight };
                grid.mouseDown (ComponentProbe::mouseAt (grid, at, M::leftButtonModifier));
                grid.mouseUp (ComponentProbe::mouseAt (grid, at, M()));
                break;
            }

            case Path::presetMenu:
                ASSERT_GE (processor.presetNames.indexOf (name), 0);
                dialogs.queueMenuChoice (view->presetMenuListBase + 1 + processor.presetNames.indexOf (name));
                pressOn (*view->presetMenuButton);
                break;

            case Path::arrowButtons:
                pressOn (forward ? *view->presetNextButton : *view->presetPrevButton);
                break;

            case Path::arrowKeys:
                EXPECT_TRUE (view->keyPressed (juce::KeyPress (forward ? juce::KeyPress::downKey
                                                                       : juce::KeyPress::upKey)));
                break;
        }
    }

    // The load under way from its fade-out to the end of its fade-in, the
    // view polling all along. False when the wait never ended.
    bool finishLoad() { return BuildProcessorFixture::finishLoad ([this] { view->timerCallback(); }); }

    // Whether every message waited for its answer.
    std::vector<bool> messagesWaited() const
    {
        std::vector<bool> waited;
        for (const auto& shown : dialogs.shown())
            if (shown.kind == ScriptedDialogs::Kind::message)
                waited.push_back (shown.waited);
        return waited;
    }

    std::unique_ptr<FifoWatch> pipe;
    std::unique_ptr<SubhostView> view;
};

TEST_P (FailedPresetLoad, IsToldNamesThePresetChosenAndLetsTheNextLoadThrough)
{
    auto& processor = p();

    choose (bad, true);
    ASSERT_EQ (processor.presetName, bad);
    ASSERT_TRUE (processor.loadInProgress);
    view->timerCallback();
    EXPECT_EQ (view->statusLabel->getText(), loadingText);

    ASSERT_TRUE (finishLoad());

    // Told once, in the words of what went wrong: a file cut short by the
    // chunk reader, any other by the load. The plug-in's message does not
    // wait; the application's does.
    const auto expected = badFile() == BadFile::oneByteShort ? juce::String ("restoring chunk too short")
                                                             : couldNotLoad();
    EXPECT_EQ (dialogs.messages(), juce::StringArray (expected));
    EXPECT_EQ (messagesWaited(), std::vector<bool> { build() == Build::application });

    // The sound is the defaults; the header names the preset chosen, whose
    // failure the message told; the wait is over.
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.63f);
    EXPECT_EQ (view->presetNameLabel->getText(), bad);
    EXPECT_EQ (view->bankNameLabel->getText(), bank);
    EXPECT_NE (view->statusLabel->getText(), loadingText);

    if (pipe != nullptr)
    {
        EXPECT_FALSE (pipe->openedForReading());
    }

    // The same path leads on.
    dialogs.clear();
    choose (alpha, false);
    ASSERT_EQ (processor.presetName, alpha);
    ASSERT_TRUE (finishLoad());
    EXPECT_EQ (dialogs.messages(), juce::StringArray());
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), alphaVolume);
    EXPECT_EQ (view->presetNameLabel->getText(), alpha);
    EXPECT_NE (view->statusLabel->getText(), loadingText);
}

std::string nameOf (const std::tuple<Build, BadFile, Path>& row)
{
    const char* const builds[] { "Application", "PlugIn" };
    const char* const files[] { "Empty", "OneByteShort", "Pipe", "Missing" };
    const char* const paths[] { "ManagerGrid", "PresetMenu", "ArrowButtons", "ArrowKeys" };
    return std::string (builds[(int) std::get<0> (row)]) + files[(int) std::get<1> (row)] + paths[(int) std::get<2> (row)];
}

void PrintTo (const std::tuple<Build, BadFile, Path>& row, std::ostream* out) { *out << nameOf (row); }

INSTANTIATE_TEST_SUITE_P (BadFilesByPath, FailedPresetLoad,
                          ::testing::Combine (::testing::Values (Build::application, Build::plugIn),
                                              ::testing::Values (BadFile::empty, BadFile::oneByteShort, BadFile::pipe,
                                                                 BadFile::missing),
                                              ::testing::Values (Path::managerGrid, Path::presetMenu,
                                                                 Path::arrowButtons, Path::arrowKeys)),
                          [] (const auto& info) { return nameOf (info.param); });

} // namespace failedPresetLoadTest
