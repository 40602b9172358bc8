#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "editor/ViewLayout.h"
#include "editor/osselBankManager.h"
#include "editor/osselPresetManager.h"
#include "params/PageValue.h"
#include "params/ParameterIndex.h"
#include "platform/FileNames.h"
#include "support/BankTree.h"
#include "support/BuildProcessorFixture.h"
#include "support/ComponentProbe.h"
#include "support/UnusualNames.h"
#include "widgets/myButton.h"
#include "widgets/myLabel2.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

// Banks and presets whose names path handling reads as something else (a
// leading "~" as a home folder, "\" as a separator elsewhere, names of spaces
// or dots), chosen through each of the editor's ways to a bank or a preset,
// in the application and in the plug-in: the bank pane, the bank menu and
// arrows, the preset menu, the manager page's grid and name search, the
// preset arrows and keys, and the file chooser. Each loads the preset it
// names, with no message. Then the commands that make, rename, copy, star and
// delete them.

namespace presetNamesEditorTest
{

using M = juce::ModifierKeys;
using testing_support::Build;
using testing_support::BuildProcessorFixture;

constexpr int kBlockSize = 512;

// Each bank holds its preset and one named "Other".
const auto& rows = testing_support::unusualBankAndPresetNames();

const juce::String other = "Other";

enum class Path { bankPane, bankMenu, bankArrows, presetMenu, managerGrid, nameSearch, presetArrows, arrowKeys, fileChooser };

void pressOn (juce::Component& c)
{
    c.mouseDown (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M::leftButtonModifier));
    c.mouseUp (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M()));
}

void pressAt (juce::Component& c, juce::Point<float> at)
{
    c.mouseDown (ComponentProbe::mouseAt (c, at, M::leftButtonModifier));
    c.mouseUp (ComponentProbe::mouseAt (c, at, M()));
}

juce::File presetFileOf (const juce::File& root, const juce::String& bank, const juce::String& preset)
{
    return FileNames::child (FileNames::child (root, bank), preset + ".prm");
}

class PresetNamesEditor : public BuildProcessorFixture
{
protected:
    PresetNamesEditor() : BuildProcessorFixture (SavedDeviceSetup::kept) {}

    // Every row's bank with its two presets, each of a volume of its own, and
    // a plain bank; the plain one is current, and the manager page shown.
    void makeTree (Build build)
    {
        auto& processor = makePrepared (build, 0, kBlockSize);
        root = processor.bankFolder;
        tree.emplace (processor);

        float volume = 0.1f;
        const auto write = [&] (const juce::String& bank, const juce::String& preset)
        {
            processor.setParameter (PARAM_MASTER_VOLUME, volume);
            tree->writePreset (bank, preset);
            volumes[bank + "|" + preset] = volume;
            volume += 0.01f;
        };

        write ("Plain", "Init");
        for (const auto& row : rows)
        {
            write (row.bank, row.preset);
            write (row.bank, other);
        }

        processor.bankName = "Plain";
        processor.presetName = "Init";
        processor.setScale (0.5f);
        processor.currentView = pageValue (managerPage);
        view = std::make_unique<SubhostView> (&processor);
        dialogs.clear();
    }

    // JUCE's own listing, which empties the home folder afterwards, passes
    // over a folder named of dots only.
    ~PresetNamesEditor() override
    {
        view.reset();
        FileNames::child (root, "...").deleteRecursively();
    }

    // Makes this bank and preset current without loading, as a load leaves
    // them, and rebuilds the page and menus.
    void select (juce::String bank, juce::String preset)
    {
        auto& processor = p();
        processor.bankName = bank;
        processor.presetName = preset;
        view->showFrontGUI();
        ASSERT_EQ (processor.bankNames[processor.currentBankIndex], bank);
        ASSERT_EQ (processor.presetNames[processor.currentPresetIndex], preset);
    }

    // The load under way from its fade-out to the end of its fade-in, the
    // view polling all along.
    bool finishLoad() { return BuildProcessorFixture::finishLoad ([this] { view->timerCallback(); }); }

    // The preset loaded is `preset` of `bank`: its own sound, no message, and
    // the header names it.
    void expectLoaded (const juce::String& bank, const juce::String& preset)
    {
        auto& processor = p();
        ASSERT_TRUE (finishLoad());
        EXPECT_EQ (dialogs.messages(), juce::StringArray());
        EXPECT_EQ (processor.bankName, bank);
        EXPECT_EQ (processor.presetName, preset);
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), volumes[bank + "|" + preset]);
        EXPECT_EQ (view->bankNameLabel->getText(), bank);
        EXPECT_EQ (view->presetNameLabel->getText(), preset);
    }

    // Asks for the bank along the path and returns the preset it loads: the
    // first of the bank by name.
    juce::String chooseBank (Path path, const juce::String& bank)
    {
        auto& processor = p();
        select ("Plain", "Init");
        const int index = processor.bankNames.indexOf (bank);
        EXPECT_GE (index, 0);

        switch (path)
        {
            case Path::bankPane:
            {
                auto& pane = *view->bankManager;
                EXPECT_TRUE (pane.isVisible() && pane.getParentComponent() == view.get());
                const int row = index - pane.firstVisibleBank();
                pressAt (pane, { 5.0f + pane.rowWidth * 0.5f, ((float) row + 0.5f) * pane.rowHeight });
                break;
            }

            case Path::bankMenu:
                dialogs.queueMenuChoice (view->folderMenuListBase + 1 + index);
                pressOn (*view->folderMenuButton);
                break;

            case Path::bankArrows:
            {
                // From the bank beside it.
                const bool forward = index > 0;
                select (processor.bankNames[forward ? index - 1 : index + 1], {});
                pressOn (forward ? *view->bankNextButton : *view->bankPrevButton);
                break;
            }

            default:
                ADD_FAILURE() << "not a bank path";
                break;
        }

        return FileNames::child (root, bank).isDirectory() ? processor.presetNames[0] : juce::String();
    }

    // Asks for the preset of the bank along the path, from the other preset
    // of the same bank (or, for the chooser, from the plain bank).
    void choosePreset (Path path, const juce::String& bank, const juce::String& preset)
    {
        auto& processor = p();
        select (bank, other);
        const int index = processor.presetNames.indexOf (preset);
        ASSERT_GE (index, 0);
        const bool forward = index > processor.currentPresetIndex;

        switch (path)
        {
            case Path::presetMenu:
                dialogs.queueMenuChoice (view->presetMenuListBase + 1 + index);
                pressOn (*view->presetMenuButton);
                break;

            case Path::managerGrid:
            {
                auto& grid = *view->presetManager;
                ASSERT_TRUE (grid.isVisible() && grid.getParentComponent() == view.get());
                const int row = processor.visiblePresetNames.indexOf (preset);
                ASSERT_GE (row, 0);
                pressAt (grid, { grid.columnLeft (0) + 5.0f, grid.gridTop + ((float) row + 0.5f) * grid.rowHeight });
                break;
            }

            case Path::nameSearch:
            {
                // Found by name from the plain bank, among the results of
                // every bank.
                select ("Plain", "Init");
                processor.searchText = preset;
                view->managerMode = 1;
                view->showFrontGUI();
                auto& grid = *view->presetManager;
                ASSERT_TRUE (grid.resultMode);
                int result = -1;
                for (int k = 0; k < processor.searchResultCount; ++k)
                    if (processor.searchResults[k].bankName == bank && processor.searchResults[k].presetName == preset)
                        result = k;
                ASSERT_GE (result, 0);
                // Results start below the search row (the grid lays itself
                // out for them on its next press or paint).
                const auto top = (float) ViewLayout::scaled (32.0f, ViewLayout::layoutFactor (0.5f));
                ASSERT_LT (result, 36);
                pressAt (grid, { grid.columnLeft (0) + 5.0f, top + ((float) result + 0.5f) * grid.rowHeight });
                view->managerMode = 0;
                break;
            }

            case Path::presetArrows:
                pressOn (forward ? *view->presetNextButton : *view->presetPrevButton);
                break;

            case Path::arrowKeys:
                EXPECT_TRUE (view->keyPressed (juce::KeyPress (forward ? juce::KeyPress::downKey : juce::KeyPress::upKey)));
                break;

            case Path::fileChooser:
                // "load preset" from the preset menu, in another bank.
                select ("Plain", "Init");
                dialogs.queueMenuChoice (4);
                dialogs.queueFile (presetFileOf (root, bank, preset));
                pressOn (*view->presetMenuButton);
                break;

            default:
                ADD_FAILURE() << "not a preset path";
                break;
        }
    }

    juce::File root;
    std::optional<BankTree> tree;
    std::map<juce::String, float> volumes;
    std::unique_ptr<SubhostView> view;
};

class PresetNamesEditorPaths : public PresetNamesEditor,
                               public ::testing::WithParamInterface<std::tuple<Build, Path>>
{
};

TEST_P (PresetNamesEditorPaths, EachWayLoadsThePresetItNames)
{
    const auto [build, path] = GetParam();
    makeTree (build);

    for (const auto& row : rows)
    {
        const juce::String bank (row.bank), preset (row.preset);
        SCOPED_TRACE ("bank \"" + bank + "\", preset \"" + preset + "\"");
        dialogs.clear();

        if (path == Path::bankPane || path == Path::bankMenu || path == Path::bankArrows)
        {
            const auto first = chooseBank (path, bank);
            ASSERT_TRUE (p().loadInProgress);
            expectLoaded (bank, first);
        }
        else
        {
            choosePreset (path, bank, preset);
            ASSERT_TRUE (p().loadInProgress);
            expectLoaded (bank, preset);
        }
    }
}

std::string nameOf (const std::tuple<Build, Path>& param)
{
    const char* const builds[] { "Application", "PlugIn" };
    const char* const paths[] { "BankPane",    "BankMenu",     "BankArrows", "PresetMenu", "ManagerGrid",
                                "NameSearch", "PresetArrows", "ArrowKeys",  "FileChooser" };
    return std::string (builds[(int) std::get<0> (param)]) + paths[(int) std::get<1> (param)];
}

void PrintTo (const std::tuple<Build, Path>& param, std::ostream* out) { *out << nameOf (param); }

INSTANTIATE_TEST_SUITE_P (BuildsAndPaths, PresetNamesEditorPaths,
                          ::testing::Combine (::testing::Values (Build::application, Build::plugIn),
                                              ::testing::Values (Path::bankPane, Path::bankMenu, Path::bankArrows,
                                                                 Path::presetMenu, Path::managerGrid, Path::nameSearch,
                                                                 Path::presetArrows, Path::arrowKeys, Path::fileChooser)),
                          [] (const auto& info) { return nameOf (info.param); });

//==============================================================================
class PresetNamesCommands : public PresetNamesEditor, public ::testing::WithParamInterface<Build>
{
protected:
    void SetUp() override { makeTree (GetParam()); }

    // A menu command run as the user runs it: from its menu.
    void runFromMenu (bool folderMenu, int item)
    {
        dialogs.queueMenuChoice (item);
        pressOn (folderMenu ? *view->folderMenuButton : *view->presetMenuButton);
    }

    bool exists (const juce::String& bank, const juce::String& preset) const
    {
        return presetFileOf (root, bank, preset).existsAsFile();
    }

    juce::StringArray starLines() const
    {
        juce::StringArray lines;
        p().starFile.readLines (lines);
        lines.removeEmptyStrings (false);
        return lines;
    }

    PluginProcessor& p() const { return *processors.back(); }
    using BuildProcessorFixture::p;
};

TEST_P (PresetNamesCommands, PresetsAreStarredSavedRenamedCopiedAndDeletedWhereTheyAre)
{
    auto& processor = p();
    int n = 0;

    for (const auto& row : rows)
    {
        const juce::String bank (row.bank), preset (row.preset);
        SCOPED_TRACE ("bank \"" + bank + "\", preset \"" + preset + "\"");
        const auto tag = juce::String (++n);
        dialogs.clear();

        // A star pressed in the grid.
        select (bank, preset);
        auto& grid = *view->presetManager;
        const int cell = processor.visiblePresetNames.indexOf (preset);
        ASSERT_GE (cell, 0);
        pressAt (grid, { grid.columnLeft (0) + grid.columnWidth - 3.0f, grid.gridTop + ((float) cell + 0.5f) * grid.rowHeight });
        EXPECT_TRUE (starLines().contains (bank + "||" + preset));

        // Saved through the chooser under a new name of the same kind.
        const auto saved = "~Saved " + tag;
        dialogs.queueFile (presetFileOf (root, bank, saved));
        runFromMenu (false, 5);
        EXPECT_TRUE (exists (bank, saved));
        EXPECT_EQ (processor.presetName, saved);

        // Renamed: the file moves within its bank.
        const auto renamed = "\\ " + tag;
        dialogs.queueText (renamed);
        runFromMenu (false, 2);
        EXPECT_FALSE (exists (bank, saved));
        EXPECT_TRUE (exists (bank, renamed));
        EXPECT_EQ (processor.presetName, renamed);

        // Copied into the plain bank and pasted there.
        view->copyPreset();
        select ("Plain", "Init");
        view->pastePreset();
        EXPECT_TRUE (exists ("Plain", renamed + "_copy"));
        ASSERT_TRUE (finishLoad());
        EXPECT_EQ (dialogs.messages(), juce::StringArray());

        // Deleted: the bank's first preset in its folder's order is loaded next.
        select (bank, renamed);
        dialogs.queueOkCancel (true);
        runFromMenu (false, 3);
        EXPECT_FALSE (exists (bank, renamed));
        EXPECT_TRUE (exists (bank, preset));
        EXPECT_TRUE (exists (bank, other));
        ASSERT_TRUE (finishLoad());
        EXPECT_TRUE (processor.presetName == preset || processor.presetName == other) << processor.presetName;
        EXPECT_EQ (dialogs.messages(), juce::StringArray());
    }
}

TEST_P (PresetNamesCommands, FoldersAreMadeRenamedAndDeletedWhereTheyAre)
{
    auto& processor = p();
    int n = 0;

    for (const auto& row : rows)
    {
        const juce::String bank (row.bank);
        SCOPED_TRACE ("bank \"" + bank + "\"");
        const auto tag = juce::String (++n);
        dialogs.clear();

        // Renamed to another such name, its presets with it.
        select (bank, other);
        const auto renamed = "~" + bank + tag;
        dialogs.queueText (renamed);
        runFromMenu (true, 2);
        EXPECT_EQ (processor.bankName, renamed);
        EXPECT_FALSE (FileNames::child (root, bank).exists());
        EXPECT_TRUE (exists (renamed, row.preset));

        // Made anew under its old name.
        dialogs.queueText (bank);
        runFromMenu (true, 1);
        EXPECT_EQ (processor.bankName, bank);
        EXPECT_TRUE (FileNames::child (root, bank).isDirectory());

        // The renamed one deleted: the names move to a bank that is listed.
        select (renamed, other);
        dialogs.queueOkCancel (true);
        runFromMenu (true, 3);
        EXPECT_FALSE (FileNames::child (root, renamed).exists());
        EXPECT_TRUE (processor.bankNames.contains (processor.bankName.get())) << processor.bankName.get();
        EXPECT_TRUE (FileNames::child (root, processor.bankName.get()).isDirectory()) << processor.bankName.get();
        EXPECT_EQ (dialogs.messages(), juce::StringArray());
    }

    // Nothing was made outside the bank root on the way.
    EXPECT_FALSE (FileNames::child (juce::File::getCurrentWorkingDirectory(), "~Favourites").exists());
}

INSTANTIATE_TEST_SUITE_P (Builds, PresetNamesCommands, ::testing::Values (Build::application, Build::plugIn),
                          [] (const auto& info) { return info.param == Build::application ? "Application" : "PlugIn"; });

//==============================================================================
// After a delete the commands move on to the first preset or bank of a folder
// listing: never to a name that no text gives back, which would name another
// entry or none (JUCE reads the byte 0xff as U+000F, 0xfe as U+000E).
class PresetNamesNoTextCommands : public BuildProcessorFixture
{
protected:
    PresetNamesNoTextCommands() : BuildProcessorFixture (SavedDeviceSetup::kept) {}

    ~PresetNamesNoTextCommands() override { view.reset(); }

    std::unique_ptr<SubhostView> view;
};

TEST_F (PresetNamesNoTextCommands, DeletesMoveOnOnlyToNamesThatNameTheirEntry)
{
    auto& processor = makePrepared (Build::application, 0, kBlockSize);
    const auto root = processor.bankFolder;
    BankTree tree (processor);
    tree.writePreset ("Odd", "Good");

    const auto raw = root.getFullPathName().toStdString();
    auto* f = std::fopen ((raw + "/Odd/\xff.prm").c_str(), "wb");
    ASSERT_NE (f, nullptr);
    std::fclose (f);
    ASSERT_EQ (::mkdir ((raw + "/\xfe").c_str(), 0755), 0);

    processor.bankName = "Odd";
    processor.presetName = "Good";
    processor.setScale (0.5f);
    view = std::make_unique<SubhostView> (&processor);
    dialogs.clear();

    // The only preset left has such a name: nothing is loaded.
    dialogs.queueMenuChoice (3);
    dialogs.queueOkCancel (true);
    pressOn (*view->presetMenuButton);
    EXPECT_FALSE (presetFileOf (root, "Odd", "Good").exists());
    EXPECT_EQ (processor.presetName, juce::String());
    EXPECT_FALSE (processor.loadInProgress);
    EXPECT_EQ (::access ((raw + "/Odd/\xff.prm").c_str(), F_OK), 0) << "the file stays";

    // The only bank left has such a name: the names stay as they were.
    dialogs.queueMenuChoice (3);
    dialogs.queueOkCancel (true);
    pressOn (*view->folderMenuButton);
    EXPECT_FALSE (FileNames::child (root, "Odd").exists());
    EXPECT_EQ (processor.bankName, "Odd");
    EXPECT_EQ (processor.presetName, juce::String());
    EXPECT_EQ (dialogs.messages(), juce::StringArray());
}

} // namespace presetNamesEditorTest
