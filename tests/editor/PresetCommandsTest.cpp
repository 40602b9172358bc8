/*
 * Drives the preset and bank-folder commands of SubhostView against files on disk and checks what
 * they leave behind. A test queues the answers its dialogs will get, calls a command or presses a
 * menu's hit area, and then compares the dialogs shown, the processor's names and load flags, and
 * a snapshot of the bank tree taken before with one taken after. Answers and the first snapshot
 * therefore have to come before the command. Loads are checked as requests: the flags stay up
 * until clearLoadFlags lowers them, and while they are up the menus do not open. Further tests
 * read the built menus as plain lists, and one lets other threads save the processor's state while
 * commands run.
 */
#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "layerui/PluginWindow.h"
#include "params/ParameterIndex.h"
#include "support/BankTree.h"
#include "support/ComponentProbe.h"
#include "support/Display.h"
#include "support/FolderTimes.h"
#include "support/HostedStates.h"
#include "support/ProcessorFixture.h"
#include "support/XErrors.h"
#include "widgets/myLabel2.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The main view's preset and bank-folder commands on a real bank tree: what
// each writes, moves or deletes, what it refuses, what it tells the processor,
// and the two menus that list the commands with the banks and the presets.

namespace presetCommandsTest
{

using M = juce::ModifierKeys;
using Snapshot = std::map<juce::String, juce::String>;

// The event is made for the given component, with the position passed on unchanged, so a test can
// hand it straight to that component's own mouse handler without a window or a real pointer.
juce::MouseEvent viewEvent (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    return ComponentProbe::mouseAt (target, at, mods);
}

// The menu hit areas fire on the press.
void pressOn (juce::Component& c) { c.mouseDown (viewEvent (c, { 2.0f, 2.0f }, M::leftButtonModifier)); }

// The result of the read is not reported: a missing file gives an empty block, the same as an
// empty file. Two missing files would thus compare equal, so a test that compares two files needs
// something else to show that they exist, such as the entry in a snapshot.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The snapshot's key for a file below the bank root.
juce::String entry (const juce::String& bank, const juce::String& file)
{
    // The separator has to be the platform's own, because the snapshot's keys are compared with
    // this text character by character.
    return bank + juce::File::getSeparatorString() + file;
}

// A tree with the entries of one bank renamed, the way a folder rename leaves it.
Snapshot withBankRenamed (const Snapshot& before, const juce::String& from, const juce::String& to)
{
    // With "01 Keys" renamed to "03 Leads", the key "01 Keys" itself becomes "03 Leads", and "01
    // Keys/Alpha.prm" keeps what follows the first 7 characters and becomes "03 Leads/Alpha.prm".
    // The separator in the prefix test keeps a bank such as "01 Keys B" out of the rename.
    Snapshot after;
    for (const auto& [path, content] : before)
    {
        if (path == from)
            after[to] = content;
        else if (path.startsWith (from + juce::File::getSeparatorString()))
            after[to + path.substring (from.length())] = content;
        else
            after[path] = content;
    }
    return after;
}

// The entries in which two snapshots differ, by path (the bytes would drown
// a failure report).
juce::String changedEntries (const Snapshot& before, const Snapshot& after)
{
    // Each path gets a mark: "-" for an entry that is gone, "~" for one whose content differs, "+"
    // for a new one. An empty result means the two snapshots are equal, which is what the tests
    // compare with. For example, a file moved from Alpha to Lead shows as both a "-" and a "+".
    juce::StringArray changed;
    for (const auto& [path, content] : before)
    {
        // The first pass looks from the old tree into the new one and finds what is gone or
        // altered. It cannot see additions, which is why a second pass runs the other way.
        const auto it = after.find (path);
        if (it == after.end())
            changed.add ("-" + path);
        else if (it->second != content)
            changed.add ("~" + path);
    }
    for (const auto& [path, content] : after)
        if (before.count (path) == 0)
            changed.add ("+" + path);
    return changed.joinIntoString (", ");
}

// Gives each test a processor with two banks on disk, "01 Keys" holding Alpha and Beta and "02
// Pads" holding Warm, one star in each bank, and Alpha as the current preset. The view is not made
// until a test calls open(), so a test can first change the files the view will meet.
class PresetCommands : public ProcessorFixture
{
protected:
    PresetCommands()
    {
        // The tree needs the processor, which the base class has built by the time this body runs.
        // The banks are written before select() so that the tables it reads list them.
        tree.emplace (processor);
        tree->makeBank ("01 Keys", { "Alpha", "Beta" });
        tree->makeBank ("02 Pads", { "Warm" });
        tree->writeStars ({ "01 Keys||Alpha", "02 Pads||Warm" });
        select ("01 Keys", "Alpha");
    }

    ~PresetCommands() override
    {
        // The view holds a pointer to the processor, so it goes while the processor is still
        // whole. A test may end with a load requested that nothing ran, so the flag is lowered
        // before the base class takes the processor down.
        view.reset();
        processor.loadInProgress = false;
    }

    // Makes the view the commands are called on. The scale is set first, so the view is built at
    // that size. A second call would replace the view and leave the earlier reference dangling.
    SubhostView& open()
    {
        processor.setScale (0.5f);
        view = std::make_unique<SubhostView> (&processor);
        return *view;
    }

    // Makes a bank and a preset current by writing the names and reading the tables again. The
    // bank's name has to be set before loadPresetTable, which takes no argument and lists the bank
    // the processor names. The view's menus are not rebuilt here; a test that goes on to use them
    // calls updatePresetBankMenu as well.
    void select (const juce::String& bank, const juce::String& preset)
    {
        processor.bankName = bank;
        processor.presetName = preset;
        processor.loadBankTable();
        processor.loadPresetTable();
    }

    juce::File bankRoot() const { return processor.bankFolder; }
    // The extension is appended to the text and not exchanged for an existing one, so a name with
    // a dot stays whole: "Take 2.final" gives "Take 2.final.prm".
    juce::File presetFile (const juce::String& bank, const juce::String& preset) const
    {
        return bankRoot().getChildFile (bank).getChildFile (preset + ".prm");
    }

    // One line for each starred preset, written as bank, two bars and preset, in the order of the
    // file. Blank lines are dropped, so an extra line end does not count as a change, but a change
    // of order does.
    juce::StringArray stars() const
    {
        juce::StringArray lines;
        processor.starFile.readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }

    // What a host would save at this moment. Preset files are compared with it byte for byte, so
    // it has to be taken while the processor still holds the sound and names that the file was
    // written with.
    juce::MemoryBlock currentState()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    // True when all three flags are up together, so a load that was begun only in part counts as
    // not requested. That the load has also run is not checked.
    bool loadRequested() const
    {
        return processor.presetLoading && processor.loadInProgress && processor.fadeOutActive;
    }

    // Ends a requested load as if it had run: also the preset that a saving
    // host would get until the reload (the reload drops it, under the lock
    // such a host takes).
    void clearLoadFlags()
    {
        processor.presetLoading = false;
        processor.loadInProgress = false;
        processor.fadeOutActive = false;
        // The lock is held to the end of the function and so covers the reset below it; the three
        // flags above are lowered outside it.
        const juce::ScopedLock sl (processor.deferredChunkLock);
        processor.presetBeingLoaded.reset();
    }

    // The dialogs of one kind, in order.
    std::vector<ScriptedDialogs::Shown> shownOf (ScriptedDialogs::Kind kind) const
    {
        // Copies the matching entries out of the record, so the list stays valid when a test
        // clears the dialogs or runs another command. Other kinds, such as the menu a command was
        // chosen from, are left out.
        std::vector<ScriptedDialogs::Shown> list;
        for (const auto& d : dialogs.shown())
            if (d.kind == kind)
                list.push_back (d);
        return list;
    }

    // Empty until the constructor's body fills it, since it is built from the processor.
    std::optional<BankTree> tree;
    // Null until open() is called, so a command run before that would have no view to run on.
    std::unique_ptr<SubhostView> view;
};

//==============================================================================
TEST (PresetCommandsNames, NewPresetNamesAreCleanedIntoFileNames)
{
    struct Row { const char* entered; const char* cleaned; };
    // The rows fix the cleaning rules: blanks at the ends go, the characters that file names
    // cannot hold and the apostrophe are dropped, each dot becomes "_", and so does a digit at the
    // front. " 1.Lead/Pad " is trimmed, loses its slash, and its "1." turns into "__", giving
    // "__LeadPad". The 2 in "Pad 2" is not at the front and stays. When nothing is left the name
    // is "_default".
    const Row rows[] {
        { " 1.Lead/Pad ", "__LeadPad" },
        { "\\/:*?\"<>|'", "_default" },
        { "   ", "_default" },
        { "7th Heaven", "_th Heaven" },
        { "1", "_" },
        { "Pad 2", "Pad 2" },
        { "a.b.c", "a_b_c" },
        { "a\\b", "ab" }, { "a/b", "ab" }, { "a:b", "ab" }, { "a*b", "ab" }, { "a?b", "ab" },
        { "a\"b", "ab" }, { "a<b", "ab" }, { "a>b", "ab" }, { "a|b", "ab" }, { "a'b", "ab" },
        { "~x", "~x" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (SubhostView::cleanPresetName (juce::String::fromUTF8 (r.entered)), juce::String (r.cleaned))
            << r.entered;

    // Only a digit of the first 256 codes is replaced: an Arabic-Indic three
    // or an accented letter stays as typed.
    const auto arabicThree = juce::String::charToString ((juce::juce_wchar) 0x0663) + "x";
    // The digit stands first, where an ASCII digit would have been replaced, so an unchanged
    // result shows that it is not taken for one.
    EXPECT_EQ (SubhostView::cleanPresetName (arabicThree), arabicThree);
    // The first letter lies among the first 256 codes but is no digit, so it stays. The dot turns
    // into "_", and the 2 after it is kept because it does not stand at the front.
    const auto accented = juce::String::fromUTF8 ("\xc3\x89lan.2");
    EXPECT_EQ (SubhostView::cleanPresetName (accented), juce::String::fromUTF8 ("\xc3\x89lan_2"));
}

//==============================================================================
TEST_F (PresetCommands, NewPresetWritesTheDefaultStateWithoutTagsAndLoadsNothing)
{
    open();
    // A volume and a tag that differ from what New should write: had the command saved the current
    // sound, the comparison with the defaults further down would fail.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.123f);
    processor.setParameter (PARAM_CATEGORY_TAGS + 2, 0.5f);
    auto before = tree->snapshot();

    // Once trimmed this is "2.Pad": the leading digit and the dot each become "_", hence "__Pad"
    // below.
    dialogs.queueText (" 2.Pad ");
    view->newPreset();

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "Create new empty preset");
    EXPECT_EQ (dialogs.shown()[0].message, "Enter new preset name:\n");
    EXPECT_EQ (dialogs.shown()[0].initialText, "");

    EXPECT_EQ (processor.presetName, "__Pad");
    EXPECT_EQ (processor.bankName, "01 Keys");
    // The command puts the processor into the new state itself, so there is nothing left to load
    // and neither flag may go up.
    EXPECT_FALSE (processor.presetLoading);
    EXPECT_FALSE (processor.loadInProgress);

    // The file holds exactly the defaults with no category tags.
    processor.setDefaultVariables();
    // The defaults are built in the live processor only after the command has run, because the
    // comparison below reads the processor's state at that point. The six tags are zeroed
    // separately, since setDefaultVariables alone is not relied on to clear them.
    for (int i = 0; i < 6; ++i)
        processor.setParameter (PARAM_CATEGORY_TAGS + i, 0.0f);
    EXPECT_EQ (bytesOf (presetFile ("01 Keys", "__Pad")), currentState());

    // Nothing else on disk changed.
    auto after = tree->snapshot();
    // Taking out the one entry that is expected does two jobs: the count of 1 shows that the file
    // was made, and the rest can then be compared with the old tree as it stands.
    EXPECT_EQ (after.erase (entry ("01 Keys", "__Pad.prm")), 1u);
    EXPECT_EQ (changedEntries (before, after), "");
}

TEST_F (PresetCommands, NewPresetFollowsToTheMultiControlPageUnlessTheManagerIsShown)
{
    open();
    struct Row { int page; int pageAfter; float viewAfter; };
    // Page 2 is the one that stays; from 0, 1 and 3 the view ends on page 3. The processor holds
    // the page as a tenth of its number, so page 3 goes with 0.3 and page 2 with 0.2.
    const Row rows[] { { 0, 3, 0.3f }, { 1, 3, 0.3f }, { 2, 2, 0.2f }, { 3, 3, 0.3f } };

    int n = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.page);
        // The page is set both in the view and in the processor, since the command is expected to
        // leave the two in step.
        view->page = r.page;
        processor.currentView = (float) r.page / 10.0f;
        // Each row needs a name of its own, because a name already on disk stops the command
        // before it gets to the page. The digit is not at the front, so cleaning leaves "New 1" as
        // typed.
        dialogs.queueText ("New " + juce::String (++n));
        view->newPreset();
        EXPECT_TRUE (presetFile ("01 Keys", "New " + juce::String (n)).existsAsFile());
        EXPECT_EQ (view->page, r.pageAfter);
        EXPECT_EQ (processor.currentView, r.viewAfter);
    }
}

TEST_F (PresetCommands, NewPresetStopsOnACancelOrAnExistingName)
{
    open();
    // A value that a reset to the defaults would overwrite. That it is still there at the end
    // shows that both attempts stopped before the reset.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.123f);
    const auto before = tree->snapshot();

    // Cancelled: only the menus are rebuilt (the labels show the names).
    view->bankNameLabel->setText ("stale", juce::dontSendNotification);
    dialogs.queueTextCancel();
    view->newPreset();
    // The label was given a false text above, so finding the bank's name in it again proves that
    // the rebuild took place even though the command was cancelled.
    EXPECT_EQ (view->bankNameLabel->getText(), "01 Keys");
    EXPECT_TRUE (dialogs.messages().isEmpty());

    // The name of a preset already there: said, and nothing reset or written.
    dialogs.queueText ("Beta");
    view->newPreset();
    EXPECT_EQ (dialogs.messages(), juce::StringArray ("Preset Beta already exists. Please select another name"));

    // Checked once for both attempts: neither the cancel nor the taken name may have touched a
    // file.
    EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
    EXPECT_EQ (processor.presetName, "Alpha");
    EXPECT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.123f);
}

TEST_F (PresetCommands, NewPresetMakesPathLikeNamesIntoPlainOnes)
{
    open();
    struct Row { const char* entered; const char* file; };
    // Cleaning takes out the slashes and turns the dots into "_" before the name is used as a file
    // name: "../x" loses its slash, each dot becomes "_", and "__x" is left, a plain file inside
    // the bank.
    const Row rows[] { { ".", "_" }, { "..", "__" }, { "a/b", "ab" }, { "../x", "__x" }, { "a\\b", "ab" } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.entered);
        auto before = tree->snapshot();
        dialogs.queueText (r.entered);
        view->newPreset();
        EXPECT_EQ (processor.presetName, juce::String (r.file));
        auto after = tree->snapshot();
        EXPECT_EQ (after.erase (entry ("01 Keys", juce::String (r.file) + ".prm")), 1u);
        EXPECT_EQ (changedEntries (before, after), "");
        // The file has to go before the next row: "a/b" and "a\b" both come out as "ab", and the
        // second would otherwise be refused as a name already in use.
        presetFile ("01 Keys", r.file).deleteFile();
    }
    EXPECT_TRUE (dialogs.messages().isEmpty());
}

//==============================================================================
// Names that are no single file name inside the bank folder.
const char* const unsafeNames[] { "", ".", "..", "a/b", "../x" };

// A refused name leaves every file, Star.txt included, and both names as they
// were; the message names what was refused. An empty answer is a cancel and
// says nothing.
TEST_F (PresetCommands, TypedUnsafeNamesAreRefused)
{
    open();
    using Command = void (SubhostView::*)();
    struct Column { const char* what; Command run; };
    // The commands are held as member pointers so that one loop can run all of them on the same
    // names and check the same things afterwards.
    const Column commands[] {
        { "rename preset", &SubhostView::renamePreset },
        { "new folder", &SubhostView::newFolder },
        { "rename folder", &SubhostView::renameFolder },
        { "new preset", &SubhostView::newPreset },
    };

    // The star file is read once before any command, so damage done by one row still shows in the
    // rows after it.
    const auto starsBefore = stars();
    for (const auto& c : commands)
    {
        for (const auto* name : unsafeNames)
        {
            const juce::String typed (name);
            // A new preset's name is cleaned first into a plain one; only the
            // empty answer stays, which cancels.
            if (c.run == &SubhostView::newPreset && typed.isNotEmpty())
                continue;

            SCOPED_TRACE (juce::String (c.what) + " \"" + typed + "\"");
            dialogs.clear();
            // Taken anew for each name, so a failure report lists what this one command changed.
            const auto before = tree->snapshot();

            dialogs.queueText (typed);
            (view.get()->*c.run)();

            EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
            EXPECT_EQ (stars(), starsBefore);
            EXPECT_EQ (processor.presetName, "Alpha");
            EXPECT_EQ (processor.bankName, "01 Keys");

            const auto messages = dialogs.messages();
            if (typed.isEmpty())
            {
                EXPECT_TRUE (messages.isEmpty());
            }
            else
            {
                // One message and no more, with the refused text in quotes exactly as typed, so
                // the user can see which name was meant.
                EXPECT_EQ (messages.size(), 1);
                EXPECT_TRUE (messages[0].contains ("\"" + typed + "\"")) << messages[0];
            }
        }
    }
}

// Names carried in by a chunk or the clipboard: refused before anything is
// touched or asked. An empty one means "none" and ends the command quietly.
TEST_F (PresetCommands, CarriedUnsafeNamesAreRefused)
{
    open();
    using Command = void (SubhostView::*)();
    // Tells which of the four names a row spoils. The other three keep usable values, so a refusal
    // can be put down to that one name.
    enum class Field { bank, preset, clipboardBank, clipboardPreset };
    struct Column { const char* what; Command run; Field field; };
    // A command stands here once for each carried name it depends on: pasting needs the current
    // bank and both clipboard names, while deleting a folder needs the bank alone.
    const Column commands[] {
        { "delete folder, bank", &SubhostView::deleteFolder, Field::bank },
        { "rename folder, bank", &SubhostView::renameFolder, Field::bank },
        { "rename preset, bank", &SubhostView::renamePreset, Field::bank },
        { "rename preset, preset", &SubhostView::renamePreset, Field::preset },
        { "delete preset, bank", &SubhostView::deletePreset, Field::bank },
        { "delete preset, preset", &SubhostView::deletePreset, Field::preset },
        { "paste, bank", &SubhostView::pastePreset, Field::bank },
        { "paste, clipboard bank", &SubhostView::pastePreset, Field::clipboardBank },
        { "paste, clipboard preset", &SubhostView::pastePreset, Field::clipboardPreset },
        { "new preset, bank", &SubhostView::newPreset, Field::bank },
    };

    const auto starsBefore = stars();
    // The stored parameter values are kept as well as the files, because New and Delete can also
    // empty or reset the sound before they write anything.
    const auto valuesBefore = storedValues();
    for (const auto& c : commands)
    {
        for (const auto* name : unsafeNames)
        {
            const juce::String carried (name);
            SCOPED_TRACE (juce::String (c.what) + " \"" + carried + "\"");
            dialogs.clear();
            // All four names are put back to usable ones before the switch below spoils one;
            // without this the bad name of the row before would still be there.
            processor.bankName = "01 Keys";
            processor.presetName = "Alpha";
            processor.clipboardBankName = "02 Pads";
            processor.clipboardPresetName = "Warm";
            switch (c.field)
            {
                case Field::bank:            processor.bankName = carried; break;
                case Field::preset:          processor.presetName = carried; break;
                case Field::clipboardBank:   processor.clipboardBankName = carried; break;
                case Field::clipboardPreset: processor.clipboardPresetName = carried; break;
            }
            // Read after the switch, so these hold the bad name itself. The command must leave it
            // in place, neither repairing it nor falling back to another bank or preset.
            const auto bankBefore = processor.bankName.get();
            const auto presetBefore = processor.presetName.get();
            const auto before = tree->snapshot();

            // Whatever is asked is answered yes, with a name nobody uses.
            dialogs.queueText ("Fresh");
            dialogs.queueOkCancel (true);
            (view.get()->*c.run)();

            // The answers queued above would let a command that asks go ahead, so a missing
            // refusal would show here as a file made, moved or deleted.
            EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
            EXPECT_TRUE (bankRoot().isDirectory());
            EXPECT_EQ (stars(), starsBefore);
            EXPECT_EQ (processor.bankName, bankBefore);
            EXPECT_EQ (processor.presetName, presetBefore);
            EXPECT_FALSE (processor.loadInProgress);
            EXPECT_TRUE (changedSince (valuesBefore).empty()) << "the sound stays";

            const auto messages = dialogs.messages();
            // New is the one command that speaks up about an empty bank name, as it has nowhere to
            // put the preset. The others treat it as having nothing to work on.
            if (carried.isEmpty() && c.run == &SubhostView::newPreset)
            {
                EXPECT_EQ (messages, juce::StringArray ("Please select or create a bank folder first"));
                EXPECT_TRUE (shownOf (ScriptedDialogs::Kind::text).empty()) << "no name is asked for";
            }
            else if (carried.isEmpty())
            {
                EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("|");
            }
            else
            {
                // The refusal has to come before any question: the user is not asked for a new
                // name or a confirmation in a command that cannot go on.
                EXPECT_EQ (messages.size(), 1);
                EXPECT_TRUE (messages[0].contains ("\"" + carried + "\"")) << messages[0];
                EXPECT_TRUE (shownOf (ScriptedDialogs::Kind::text).empty()) << "refused before asking";
                EXPECT_TRUE (shownOf (ScriptedDialogs::Kind::okCancel).empty()) << "refused before asking";
            }
        }
    }
}

TEST_F (PresetCommands, DeleteFolderWithoutAUsableBankNameDeletesNothing)
{
    open();
    // Read as a path, "" and "." lead to the bank root itself and ".." to the folder above it, so
    // a delete that trusted the name would take every bank along.
    for (const auto* name : { "", "..", "." })
    {
        SCOPED_TRACE (name);
        processor.bankName = name;
        // The confirmation is answered with yes, so a command that asks here has nothing but its
        // own check of the name to stop it.
        dialogs.queueOkCancel (true);
        view->deleteFolder();
        EXPECT_TRUE (bankRoot().getChildFile ("01 Keys").isDirectory());
        EXPECT_TRUE (bankRoot().getChildFile ("02 Pads").isDirectory());
        EXPECT_TRUE (processor.starFile.existsAsFile());
        // Looks beyond the bank tree as well, for the row with "..".
        EXPECT_TRUE (home.folder().isDirectory());
    }
}

// The chooser hands back a whole path: the preset is its file name, the bank
// its folder's name, and either can be unusable.
TEST_F (PresetCommands, SaveThroughTheChooserRefusesUnusableNames)
{
    open();
    const auto sep = juce::File::getSeparatorString();
    // The path goes to the chooser; refused is the preset name that the message has to quote.
    struct Row { juce::String path, refused; };
    std::vector<Row> rows;
    // "" is the extension typed alone: ".prm", a preset without a name.
    // (A folder "." or ".." never comes back: a path is always resolved.)
    for (const auto* name : { "", ".", ".." })
        rows.push_back ({ bankRoot().getFullPathName() + sep + "01 Keys" + sep + name + ".prm", name });

    const auto starsBefore = stars();
    // The row "." has the file name "..prm": with the extension off, "." is left as the preset's
    // name. In the same way "...prm" gives ".." and ".prm" gives an empty name. Here the empty
    // name is refused with a message, because choosing a file is not a cancel.
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.path);
        dialogs.clear();
        const auto before = tree->snapshot();
        dialogs.queueFile (juce::File (r.path));
        view->savePreset();

        EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
        EXPECT_EQ (stars(), starsBefore);
        EXPECT_EQ (processor.presetName, "Alpha");
        EXPECT_EQ (processor.bankName, "01 Keys");
        const auto messages = dialogs.messages();
        EXPECT_EQ (messages.size(), 1);
        EXPECT_TRUE (messages[0].contains ("\"" + r.refused + "\"")) << messages[0];
    }
}

//==============================================================================
TEST_F (PresetCommands, NewFolderMakesTheBankCurrentWithoutLoading)
{
    open();
    const auto before = tree->snapshot();
    dialogs.queueText ("03 Leads");
    // The folder is made and becomes the current bank in one step.
    view->newFolder();

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "Create new Folder");
    EXPECT_EQ (dialogs.shown()[0].message, "Enter new folder name:");
    EXPECT_EQ (dialogs.shown()[0].initialText, "");

    EXPECT_TRUE (bankRoot().getChildFile ("03 Leads").isDirectory());
    EXPECT_EQ (processor.bankName, "03 Leads");
    // The preset name stays although the new bank is empty: the sound in the processor is still
    // the one that was loaded as Alpha.
    EXPECT_EQ (processor.presetName, "Alpha");
    EXPECT_FALSE (processor.loadInProgress);
    auto after = tree->snapshot();
    // The folder has an entry of its own in the snapshot, so even an empty bank can be seen and
    // taken out here.
    EXPECT_EQ (after.erase ("03 Leads"), 1u);
    EXPECT_EQ (changedEntries (before, after), "");

    // A name in use is said and changes nothing.
    dialogs.queueText ("02 Pads");
    view->newFolder();
    EXPECT_EQ (dialogs.messages(), juce::StringArray ("Folder 02 Pads already exists. Please select another name"));
    // Still the folder made above: a refused name does not switch to the existing bank of that
    // name either.
    EXPECT_EQ (processor.bankName, "03 Leads");
}

TEST_F (PresetCommands, NewFolderThatCannotBeCreatedIsReportedAndTheBankStays)
{
    open();
    // A regular file where the bank root should be: no folder can be made
    // inside it, whoever runs the test.
    ASSERT_TRUE (bankRoot().deleteRecursively());
    // The view was opened while the tree was whole, so the failure comes from creating the folder
    // and not from building the view.
    ASSERT_TRUE (bankRoot().replaceWithText ("not a folder"));

    dialogs.queueText ("03 Leads");
    view->newFolder();

    EXPECT_EQ (dialogs.messages().size(), 1);
    // Only the folder's name is looked for here; the full wording of this message is compared in
    // the test with the overlong names.
    EXPECT_TRUE (dialogs.messages()[0].contains ("03 Leads")) << dialogs.messages()[0];
    EXPECT_EQ (processor.bankName, "01 Keys");
    EXPECT_TRUE (bankRoot().existsAsFile());
}

//==============================================================================
TEST_F (PresetCommands, RenamePresetMovesTheFileSavesTheCurrentStateAndCarriesItsStar)
{
    open();
    // The file on disk differs from the sound now: the rename saves the sound.
    tree->writePreset ("01 Keys", "Alpha", { 1, 0, 0, 0, 0, 0 });
    // Together with the line above, file and processor now differ. The bytes compared further down
    // can match only if the rename wrote the current sound and did not just move the file.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.321f);
    // Raised by hand, so finding it lowered afterwards shows that the rename counts as a save.
    processor.presetEdited = true;
    const auto before = tree->snapshot();

    dialogs.queueText ("Lead");
    view->renamePreset();

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "Rename preset");
    EXPECT_EQ (dialogs.shown()[0].message, "Enter new name for:   Alpha");
    // The field starts with the present name, unlike the folder's rename, which starts empty.
    EXPECT_EQ (dialogs.shown()[0].initialText, "Alpha");

    EXPECT_EQ (processor.presetName, "Lead");
    EXPECT_EQ (processor.bankName, "01 Keys");
    EXPECT_FALSE (processor.presetEdited);
    EXPECT_FALSE (presetFile ("01 Keys", "Alpha").exists());
    EXPECT_EQ (bytesOf (presetFile ("01 Keys", "Lead")), currentState());
    // The star keeps its place in the list and only its preset part changes; the other bank's star
    // is untouched.
    EXPECT_EQ (stars(), juce::StringArray ({ "01 Keys||Lead", "02 Pads||Warm" }));

    auto after = tree->snapshot();
    // The moved file and the star list have been checked above. Each is taken out of the side it
    // belongs to, so what is left must be equal, with no second copy or leftover file.
    auto expected = before;
    expected.erase (entry ("01 Keys", "Alpha.prm"));
    expected.erase ("Star.txt");
    after.erase (entry ("01 Keys", "Lead.prm"));
    after.erase ("Star.txt");
    EXPECT_EQ (changedEntries (expected, after), "");
}

TEST_F (PresetCommands, AFailedPresetRenameChangesNothing)
{
    open();
    // A null message stands for a rename that ends without a word.
    struct Row { const char* what; const char* current; const char* answer; const char* message; };
    // The present name counts as taken too, so answering with it does not save the sound over its
    // own file. "Ghost" has no file: there is nothing to move, and no file is made under the new
    // name either.
    const Row rows[] {
        { "another preset's name", "Alpha", "Beta", "Preset Beta already exists. Please select another name" },
        { "its own name", "Alpha", "Alpha", "Preset Alpha already exists. Please select another name" },
        { "current file missing", "Ghost", "Lead", nullptr },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        dialogs.clear();
        processor.presetName = r.current;
        const auto before = tree->snapshot();
        dialogs.queueText (r.answer);
        view->renamePreset();

        EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
        // Compared with the row's own starting name, since the third row begins with one that has
        // no file.
        EXPECT_EQ (processor.presetName, juce::String (r.current));
        EXPECT_EQ (processor.bankName, "01 Keys");
        EXPECT_EQ (dialogs.messages(), r.message != nullptr ? juce::StringArray (r.message) : juce::StringArray());
    }
}

// A name too long for a file name is said, in the words NEW uses for it, and
// changes nothing. The longest name that fits is renamed to as any other.
TEST_F (PresetCommands, RenamingToANameTooLongForAFileIsSaidAndChangesNothing)
{
    open();
    const auto sep = juce::File::getSeparatorString();
    const juce::String longest (std::string (251, 'p').c_str()); // 251 + ".prm" fills 255 bytes
    // The limit counts bytes, not characters: 126 two-byte letters make 252 bytes, and with ".prm"
    // 256, one too many, although the name has just 130 characters.
    std::string twoByte;
    for (int i = 0; i < 126; ++i)
        twoByte += "\xc3\xa9";
    const auto tooLongPreset = juce::String::fromUTF8 (twoByte.data(), (int) twoByte.size()); // 252 bytes + ".prm"
    // A folder has no extension, so 256 bytes are needed here to go one over the limit.
    const juce::String tooLongFolder (std::string (256, 'f').c_str());

    struct Row
    {
        const char* what;
        bool folder;
        juce::String answer, message; // message empty: renamed
    };
    // The row that succeeds stands last, because it moves Alpha's file away and the rows before it
    // need that file.
    const Row rows[] {
        { "preset, 256 bytes with its extension", false, tooLongPreset,
          "Could not save Presert file: 01 Keys/" + tooLongPreset },
        { "folder, 256 bytes", true, tooLongFolder,
          "Could not create folder " + bankRoot().getFullPathName() + sep + tooLongFolder },
        { "preset, 255 bytes with its extension", false, longest, {} },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        dialogs.clear();
        // Puts the names back to the same start for each row, so the checks below can compare with
        // fixed names.
        select ("01 Keys", "Alpha");
        const auto before = tree->snapshot();
        dialogs.queueText (r.answer);
        r.folder ? view->renameFolder() : view->renamePreset();

        if (r.message.isNotEmpty())
        {
            // The whole list is compared, so a second message, or one with other wording, would
            // fail as well.
            EXPECT_EQ (dialogs.messages(), juce::StringArray (r.message));
            EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
            EXPECT_EQ (processor.presetName, "Alpha");
            EXPECT_EQ (processor.bankName, "01 Keys");
        }
        else
        {
            EXPECT_TRUE (dialogs.messages().isEmpty());
            EXPECT_EQ (processor.presetName, r.answer);
            EXPECT_TRUE (presetFile ("01 Keys", r.answer).existsAsFile());
        }
    }
}

TEST_F (PresetCommands, RenameFolderMovesTheBankAndCarriesItsStars)
{
    // Two stars of the bank with one of another bank between them: the rename has to reach both
    // and leave the one in the middle, and the order, alone.
    tree->writeStars ({ "01 Keys||Alpha", "02 Pads||Warm", "01 Keys||Beta" });
    open();
    const auto before = tree->snapshot();

    dialogs.queueText ("03 Leads");
    view->renameFolder();

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].title, "Rename folder");
    EXPECT_EQ (dialogs.shown()[0].message, "Enter new name for 01 Keys folder:");
    EXPECT_EQ (dialogs.shown()[0].initialText, "");

    EXPECT_EQ (processor.bankName, "03 Leads");
    // The preset keeps its name, for it has moved along with its folder; that is also why no load
    // is needed.
    EXPECT_EQ (processor.presetName, "Alpha");
    EXPECT_FALSE (processor.loadInProgress);
    EXPECT_EQ (stars(), juce::StringArray ({ "03 Leads||Alpha", "02 Pads||Warm", "03 Leads||Beta" }));

    auto after = tree->snapshot();
    // The expected tree is worked out from the old one, so the files must have the same bytes
    // under the new folder name. The star list is taken out of both sides because its lines are
    // meant to differ and were compared above.
    auto expected = withBankRenamed (before, "01 Keys", "03 Leads");
    after.erase ("Star.txt");
    expected.erase ("Star.txt");
    EXPECT_EQ (changedEntries (expected, after), "");
}

TEST_F (PresetCommands, AFailedFolderRenameChangesNothing)
{
    open();
    struct Row { const char* what; const char* current; const char* answer; const char* message; };
    // The bank's own name is refused like any other existing folder. With "Gone" there is no
    // folder to move, and "03 Leads" must not appear as a new one.
    const Row rows[] {
        { "another bank's name", "01 Keys", "02 Pads", "Folder 02 Pads already exists. Please select another name" },
        { "its own name", "01 Keys", "01 Keys", "Folder 01 Keys already exists. Please select another name" },
        { "current folder missing", "Gone", "03 Leads", nullptr },
    };

    const auto starsBefore = stars();
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        dialogs.clear();
        // Only the name is changed, not the tables, which is how the processor can come to name a
        // bank that is not on disk.
        processor.bankName = r.current;
        const auto before = tree->snapshot();
        dialogs.queueText (r.answer);
        view->renameFolder();

        EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
        EXPECT_EQ (stars(), starsBefore);
        EXPECT_EQ (processor.bankName, juce::String (r.current));
        EXPECT_EQ (processor.presetName, "Alpha");
        EXPECT_EQ (dialogs.messages(), r.message != nullptr ? juce::StringArray (r.message) : juce::StringArray());
    }
}

//==============================================================================
TEST_F (PresetCommands, DeletePresetLoadsTheFirstRemainingOneOrNothing)
{
    // Adds Gamma, so that two presets remain once Alpha is gone and the command has a choice of
    // which to load.
    tree->makeBank ("01 Keys", { "Alpha", "Beta", "Gamma" });
    open();

    // Cancel keeps the file.
    dialogs.queueOkCancel (false);
    view->deletePreset();
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].message, "Delete preset   Alpha ?");
    EXPECT_TRUE (presetFile ("01 Keys", "Alpha").existsAsFile());
    EXPECT_EQ (processor.presetName, "Alpha");

    // Confirmed: the first preset the folder lists afterwards is requested.
    view->deletePreset();
    // No answer was queued for this second call: the test relies on the scripted question being
    // answered yes when nothing is waiting.
    EXPECT_FALSE (presetFile ("01 Keys", "Alpha").exists());
    // The folder is listed here in the same unsorted way, because the order in which a file system
    // hands out its files is not fixed. Either Beta or Gamma can come first, and the test has to
    // accept whichever it is.
    juce::String firstListed;
    for (auto& f : bankRoot().getChildFile ("01 Keys").findChildFiles (juce::File::findFiles, false, "*"))
        if (firstListed.isEmpty() && f.getFileExtension() == ".prm")
            firstListed = f.getFileNameWithoutExtension();
    EXPECT_EQ (processor.presetName, firstListed);
    EXPECT_TRUE (loadRequested());

    // Down to the last: once it goes, nothing is left to load.
    clearLoadFlags();
    // The name is set by hand, so the two go in this order whichever of them the step above made
    // current. Deleting Beta still requests Gamma; the flags are lowered again so that the last
    // delete starts clean.
    for (const auto* name : { "Beta", "Gamma" })
    {
        clearLoadFlags();
        processor.presetName = name;
        view->deletePreset();
    }
    // With no preset left the name becomes empty. The flags were down before this last delete and
    // must have stayed down.
    EXPECT_EQ (processor.presetName, "");
    EXPECT_FALSE (processor.presetLoading);
    EXPECT_FALSE (processor.loadInProgress);
    // The bank itself outlives its last preset.
    EXPECT_TRUE (bankRoot().getChildFile ("01 Keys").isDirectory());
    EXPECT_TRUE (bankRoot().getChildFile ("01 Keys").findChildFiles (juce::File::findFiles, false, "*").isEmpty());
}

// What is wrong with a sound a host saved, "" when nothing: a whole chunk
// whose layers that name an instrument hold its state, and no others do.
std::string wholeSoundFault (const juce::MemoryBlock& chunk)
{
    // The layout comes first: a name or a size read from a chunk that is not well formed would
    // mean nothing.
    if (auto fault = HostedStates::layoutFaultOf (chunk); ! fault.empty())
        return fault;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        const auto named = HostedStates::layerNameIn (chunk, L);

        // The two sides must agree: either a layer has a name and a state, or neither. A name
        // without a state is an emptied layer that still claims its instrument; a state without a
        // name is the reverse. The first such layer is reported and the search ends there.
        if (named.isNotEmpty() != (HostedStates::sizeOfState (chunk, L) > 0))
            return "layer " + std::to_string (L) + " names \"" + named.toStdString() + "\" with a state of "
                   + std::to_string (HostedStates::sizeOfState (chunk, L)) + " bytes";
    }

    return {};
}

// The preset menu's load, "New" and "Delete" empty the layers on the message
// thread; a host saving on threads of its own meanwhile gets the sound before
// or the one on its way, never the emptied layers still naming their
// instruments.
TEST_F (PresetCommands, AHostSavingWhileACommandEmptiesTheLayersGetsAWholeSound)
{
    ASSERT_EQ (installAndScan ({ "Tarvel" }), 1);
    open();

    // Puts the instrument back into layer 0, since each command empties it. The ASSERT inside
    // leaves only this lambda, so a failed load is recorded while the caller goes on.
    const auto holdTarvel = [this]
    {
        layer (0).unloadPluginNow();
        ASSERT_TRUE (HostedStates::loadByName (processor, 0, "Tarvel"));
    };

    holdTarvel();
    tree->writePreset ("01 Keys", "Alpha");
    tree->writePreset ("01 Keys", "Beta");

    struct Command
    {
        const char* what;
        // The round's number lets New type a different name each time; one used before would be
        // refused and leave the layers alone.
        std::function<void (int round)> run;
    };

    // Each command gives up the sound in its own way: the menu and Delete go on to another preset,
    // New resets to the defaults. In the menu 8 is Beta, since preset ids start at 7. Delete
    // writes Alpha again first, because the round before removed it.
    const std::vector<Command> commands {
        { "the preset menu", [this] (int)
          {
              select ("01 Keys", "Alpha");
              view->updatePresetBankMenu();
              dialogs.queueMenuChoice (8);
              pressOn (*view->presetMenuButton);
              EXPECT_EQ (processor.presetName, "Beta");
          } },
        { "New", [this] (int round)
          {
              dialogs.queueText ("Fresh " + juce::String (round));
              view->newPreset();
              EXPECT_EQ (processor.presetName, "Fresh " + juce::String (round));
          } },
        { "Delete", [this] (int)
          {
              tree->writePreset ("01 Keys", "Alpha");
              select ("01 Keys", "Alpha");
              dialogs.queueOkCancel (true);
              view->deletePreset();
              EXPECT_TRUE (loadRequested());
          } },
    };

    for (const auto& command : commands)
    {
        SCOPED_TRACE (command.what);
        // Atomic, like the counter below, since the host threads read both while this thread
        // changes them.
        std::atomic<bool> stop { false };
        // Odd while the command runs: only saves made wholly inside one run
        // are judged (the set-up between runs has layers of its own making).
        std::atomic<int> window { 0 };
        // One slot for each thread, which only that thread writes, so no lock is needed. This
        // thread reads them after the joins.
        std::array<std::string, 2> firstFault;
        std::array<int, 2> faults {};
        std::vector<std::thread> hosts;

        // Two savers, so that saves can overlap each other as well as the command. From here to
        // the joins nothing may return early: destroying a thread that has not been joined ends
        // the process.
        for (size_t k = 0; k < 2; ++k)
        {
            // The index is captured by value, because the loop's own variable has moved on by the
            // time the thread uses it. The rest is captured by reference and outlives the threads
            // thanks to the joins.
            hosts.emplace_back ([this, &stop, &window, &firstFault, &faults, k]
            {
                while (! stop)
                {
                    // The counter is read before the save and again after it. If it is 3 both
                    // times, the save lay inside one run and is judged. If it goes from 3 to 4,
                    // the command ended meanwhile, and if it was 2 none was running; both are
                    // thrown away.
                    const int began = window;
                    juce::MemoryBlock state;
                    processor.getStateInformation (state);

                    if (began % 2 == 0 || window != began)
                        continue;

                    // Every fault is counted, but just the first text is kept, which is enough for
                    // the report and does not grow with the number of saves.
                    if (const auto fault = wholeSoundFault (state); ! fault.empty() && faults[k]++ == 0)
                        firstFault[k] = fault;
                }
            });
        }

        // Many rounds, because whether a save meets the moment at which the layers are emptied is
        // a matter of timing.
        for (int round = 0; round < 30; ++round)
        {
            holdTarvel();
            // Raised after the instrument is back and again once the command has returned, so the
            // counter is odd exactly while the command runs.
            ++window;
            command.run (round);
            ++window;
            // The requested load is ended by hand; with its flags still up, the preset menu would
            // not open in the next round.
            clearLoadFlags();
        }

        // Has to come before the joins, as the host threads loop until they see it.
        stop = true;

        for (auto& host : hosts)
            host.join();

        for (size_t k = 0; k < 2; ++k)
            EXPECT_EQ (faults[k], 0) << "host thread " << k << ", the first: " << firstFault[k];
    }
}

// "New" with an instrument's editor window open: the window closes and the
// instrument goes ten of its layer's ticks later, while the layer's name is
// already reset. The new preset's file and a host's save meanwhile hold that
// layer empty, without a name and without a state, and read back they leave
// it empty without a word.
TEST_F (PresetCommands, ANewPresetSavesALayerWhoseInstrumentIsLeavingAsEmpty)
{
    if (! testing_support::hasDisplay())
        GTEST_SKIP() << "an editor window needs an X display (DISPLAY is not set); run under xvfb-run";

    ASSERT_EQ (installAndScan ({ "Tarvel" }), 1);
    open();
    ASSERT_TRUE (HostedStates::loadByName (processor, 0, "Tarvel"));
    // Called before the window exists, as in the window tests, so that X errors while it opens or
    // closes do not end the test run.
    tolerateXErrors();
    // The window is made and listed directly. The list is where the unload looks for a window of
    // the instrument, and finding one is what makes it put off the instrument's end.
    activePluginWindows.add (new PluginWindow ("Tarvel", layer (0).hostedPlugin.get()));

    dialogs.queueText ("Fresh");
    view->newPreset();
    // These two hold the state the test is about: the instrument is still there but already on its
    // way out. Without them the checks below could pass on a layer that was simply empty.
    ASSERT_TRUE (layer (0).hasInstrument()) << "the instrument was to stay for ten ticks";
    ASSERT_TRUE (layer (0).unloading);

    juce::MemoryBlock hostSave;
    // Saved while the instrument lingers; no timer callback of the layer is called between the
    // command and this line.
    processor.getStateInformation (hostSave);

    // Both saves are taken before the loop body first runs. Reading one back empties the layer for
    // good, so a save made after that would no longer show the lingering instrument.
    for (const auto& [what, saved] : { std::pair { "the preset file", bytesOf (presetFile ("01 Keys", "Fresh")) },
                                       std::pair { "a host's save", hostSave } })
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (HostedStates::layoutFaultOf (saved), "");
        EXPECT_EQ (HostedStates::layerNameIn (saved, 0), "");
        EXPECT_EQ (HostedStates::sizeOfState (saved, 0), 0);

        // An empty layer in the chunk must neither bring the instrument back nor be taken for one
        // whose instrument could not be found, which is what pluginMissing and a message would
        // show.
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_FALSE (layer (0).hasInstrument());
        EXPECT_FALSE (layer (0).pluginMissing);
        EXPECT_TRUE (dialogs.messages().isEmpty());
    }
}

//==============================================================================
TEST_F (PresetCommands, PasteCopiesTheSourceBytesIntoTheCurrentBankAndLoadsTheCopy)
{
    // Given tags of its own, so the copy can be told from a preset with other values.
    tree->writePreset ("01 Keys", "Alpha", { 3, 0, 0, 0, 0, 1 });
    open();
    const auto before = tree->snapshot();

    // Copying notes the two names and not the bytes. What is pasted is therefore the file as it is
    // at the time of pasting.
    view->copyPreset();
    EXPECT_EQ (processor.clipboardPresetName, "Alpha");
    EXPECT_EQ (processor.clipboardBankName, "01 Keys");
    EXPECT_EQ (changedEntries (before, tree->snapshot()), "") << "copying touches no file";

    select ("02 Pads", "Warm");
    view->pastePreset();
    // The copy's name is the source's with "_copy" added. The bytes must be the source's, not the
    // sound the processor holds at the moment.
    EXPECT_EQ (bytesOf (presetFile ("02 Pads", "Alpha_copy")), bytesOf (presetFile ("01 Keys", "Alpha")));
    EXPECT_EQ (processor.presetName, "Alpha_copy");
    EXPECT_EQ (processor.bankName, "02 Pads");
    EXPECT_TRUE (loadRequested());

    auto after = tree->snapshot();
    EXPECT_EQ (after.erase (entry ("02 Pads", "Alpha_copy.prm")), 1u);
    EXPECT_EQ (changedEntries (before, after), "") << "no transit file is left";

    // A second paste of a changed source replaces the first copy.
    clearLoadFlags();
    // The flags are down again and the first copy's bytes are kept, to make sure that the source
    // written next really differs from them.
    const auto firstCopy = bytesOf (presetFile ("02 Pads", "Alpha_copy"));
    tree->writePreset ("01 Keys", "Alpha", { 0, 7, 0, 0, 0, 0 });
    ASSERT_NE (bytesOf (presetFile ("01 Keys", "Alpha")), firstCopy) << "the source changed";
    // The current preset is now the copy, but the clipboard still names Alpha, so the result is
    // "Alpha_copy" again and not a copy of the copy.
    view->pastePreset();
    EXPECT_EQ (bytesOf (presetFile ("02 Pads", "Alpha_copy")), bytesOf (presetFile ("01 Keys", "Alpha")));
    juce::StringArray copies;
    for (auto& f : bankRoot().getChildFile ("02 Pads").findChildFiles (juce::File::findFiles, false, "*"))
        copies.add (f.getFileName());
    // Sorted because a folder listing comes in no fixed order. The two names show that the second
    // paste added no numbered or doubled file.
    copies.sort (true);
    EXPECT_EQ (copies, juce::StringArray ({ "Alpha_copy.prm", "Warm.prm" }));
}

TEST_F (PresetCommands, PasteWithoutASourceDoesNothing)
{
    open();
    struct Row { const char* what; const char* bank; const char* preset; };
    // Half a clipboard is as good as none: both names are needed to find the file, and the file
    // must still be there when the paste is made.
    const Row rows[] { { "empty clipboard", "", "" },
                       { "no bank", "", "Alpha" },
                       { "no preset", "01 Keys", "" },
                       { "source gone", "01 Keys", "Ghost" } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        processor.clipboardBankName = r.bank;
        processor.clipboardPresetName = r.preset;
        const auto before = tree->snapshot();
        view->pastePreset();
        EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
        EXPECT_EQ (processor.presetName, "Alpha");
        EXPECT_FALSE (processor.loadInProgress);
        // Not even a message is shown, unlike for an unsafe name in the clipboard, which is
        // refused aloud.
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

//==============================================================================
TEST_F (PresetCommands, LoadThroughTheChooserSwitchesToTheChosenFilesBank)
{
    open();
    // A file from the bank that is not current, so both names and the preset table have to change.
    dialogs.queueFile (presetFile ("02 Pads", "Warm"));
    view->loadPreset();

    const auto choosers = shownOf (ScriptedDialogs::Kind::openFile);
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Please select preset to load...");
    EXPECT_EQ (choosers[0].pattern, "*.prm");
    // The chooser opens in the current bank's folder.
    EXPECT_EQ (choosers[0].initialFile, bankRoot().getChildFile ("01 Keys"));

    EXPECT_EQ (processor.bankName, "02 Pads");
    EXPECT_EQ (processor.presetName, "Warm");
    // "02 Pads" holds one preset and "01 Keys" two, so the count tells which bank the table was
    // read from.
    EXPECT_EQ (processor.presetCount, 1) << "the preset table is the new bank's";
    EXPECT_TRUE (loadRequested());
    EXPECT_TRUE (dialogs.messages().isEmpty());
}

TEST_F (PresetCommands, LoadThroughTheChooserRefusesFilesOutsideTheBanks)
{
    // Makes the folder if need be and then a small file. The content does not matter, since each
    // of these files has to be refused for its place or its extension.
    const auto write = [] (const juce::File& f)
    { return f.getParentDirectory().createDirectory().wasOk() && f.replaceWithText ("x"); };
    const auto outside = home.folder().getChildFile ("Elsewhere").getChildFile ("Warm.prm");
    ASSERT_TRUE (write (outside));
    const auto inRoot = bankRoot().getChildFile ("Warm.prm");
    ASSERT_TRUE (write (inRoot));
    // Directly inside "Old", which is no bank: a preset has to lie exactly one folder below the
    // bank root.
    const auto nested = bankRoot().getChildFile ("02 Pads").getChildFile ("Old").getChildFile ("Warm.prm");
    ASSERT_TRUE (write (nested));
    const auto notPreset = bankRoot().getChildFile ("02 Pads").getChildFile ("Warm.txt");
    ASSERT_TRUE (write (notPreset));
    // The extension is compared with its case, so this one does not count as a preset although the
    // name and the folder are right.
    const auto upperCase = bankRoot().getChildFile ("02 Pads").getChildFile ("Warm.PRM");
    ASSERT_TRUE (write (upperCase));
    open();

    struct Row { const char* what; juce::File chosen; bool message; };
    // Each file exists and has a usable name, so the one thing wrong with it is what the row says.
    // An empty file object is what a cancelled chooser gives back, and it brings no message.
    const Row rows[] { { "outside the bank tree", outside, true },
                       { "in the bank root", inRoot, true },
                       { "in a folder inside a bank", nested, true },
                       { "not a preset", notPreset, true },
                       { "upper-case extension", upperCase, true },
                       { "cancelled", juce::File(), false } };

    // After each refusal the old bank and preset must still be named, since the names may change
    // only once the choice has been accepted.
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        dialogs.clear();
        const auto before = tree->snapshot();
        dialogs.queueFile (r.chosen);
        view->loadPreset();

        EXPECT_EQ (dialogs.messages().size(), r.message ? 1 : 0);
        EXPECT_EQ (processor.bankName, "01 Keys");
        EXPECT_EQ (processor.presetName, "Alpha");
        EXPECT_FALSE (processor.presetLoading);
        EXPECT_FALSE (processor.loadInProgress);
        EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
    }
}

//==============================================================================
TEST_F (PresetCommands, SaveThroughTheChooserWritesTheStateIntoTheChosenBank)
{
    open();
    // No preset of this name exists yet, so no question about replacing one is expected and none
    // is answered.
    dialogs.queueFile (presetFile ("02 Pads", "Night"));
    view->savePreset();

    const auto choosers = shownOf (ScriptedDialogs::Kind::saveFile);
    ASSERT_EQ (choosers.size(), 1u);
    EXPECT_EQ (choosers[0].title, "Please select preset filename to save...");
    EXPECT_EQ (choosers[0].pattern, "*.prm");
    // The chooser starts on the current preset's own file, so that confirming it at once means
    // saving over it.
    EXPECT_EQ (choosers[0].initialFile, presetFile ("01 Keys", "Alpha"));

    EXPECT_EQ (processor.presetName, "Night");
    EXPECT_EQ (processor.bankName, "02 Pads");
    // The file is compared after the names have moved to the new preset, so it must have been
    // written with the state that goes with the new names.
    EXPECT_EQ (bytesOf (presetFile ("02 Pads", "Night")), currentState());
    EXPECT_FALSE (processor.loadInProgress);
}

TEST_F (PresetCommands, SaveIntoAFolderOutsideTheTreeGoesToTheBankOfThatName)
{
    open();
    // A real folder outside the bank root. Only its last name, "Mine", is used as the bank, and
    // the preset goes to the bank of that name inside the tree, although none existed before.
    const auto outsideFolder = home.folder().getChildFile ("Elsewhere").getChildFile ("Mine");
    ASSERT_TRUE (outsideFolder.createDirectory());

    dialogs.queueFile (outsideFolder.getChildFile ("Solo.prm"));
    view->savePreset();

    EXPECT_EQ (processor.bankName, "Mine");
    EXPECT_EQ (processor.presetName, "Solo");
    EXPECT_EQ (bytesOf (presetFile ("Mine", "Solo")), currentState());
    // Nothing may be written at the place that was actually chosen.
    EXPECT_FALSE (outsideFolder.getChildFile ("Solo.prm").exists());
}

// The name typed in the chooser is the whole name: only the chooser's own
// ".prm" comes off when it is there, and is added when it is not. The
// question before writing over a preset is about the file really written,
// and asked once.
TEST_F (PresetCommands, SaveTakesTheTypedNameWholeAndAsksAboutTheFileItWrites)
{
    // Stands in the way of "Pad v1.3": if the part after the dot were taken for an extension, the
    // save would end up on this file.
    tree->writePreset ("01 Keys", "Pad v1", { 2, 0, 0, 0, 0, 0 });
    open();
    processor.setParameter (PARAM_MASTER_VOLUME, 0.123f);

    struct Row
    {
        const char* typed;
        std::optional<bool> answer; // the question's answer; none when no question is expected
        const char* saved;          // the preset written, nullptr when nothing is
    };
    // The rows build on one another: the third finds the file the second wrote and therefore has
    // to be asked about. "Pad v1.3" does not end in ".prm", so it becomes "Pad v1.3.prm" whole.
    // "Pad v1" and "Pad v1.prm" lead to the same file and the same question.
    const Row rows[] {
        { "Pad v1.3", std::nullopt, "Pad v1.3" },
        { "Take 2.final.prm", std::nullopt, "Take 2.final" },
        { "Take 2.final", true, "Take 2.final" }, // the file the row above wrote
        { "Pad v1", false, nullptr },
        { "Pad v1.prm", false, nullptr },
        { "Pad v1", true, "Pad v1" },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.typed);
        dialogs.clear();
        // A successful row makes its preset current, so each row starts again from Alpha. That
        // lets a refused row be told by the name having stayed.
        select ("01 Keys", "Alpha");
        const auto before = tree->snapshot();
        dialogs.queueFile (bankRoot().getChildFile ("01 Keys").getChildFile (r.typed));
        // An answer is queued only where a question is expected.
        if (r.answer.has_value())
            dialogs.queueOkCancel (*r.answer);
        view->savePreset();

        const auto questions = shownOf (ScriptedDialogs::Kind::okCancel);
        if (r.answer.has_value())
        {
            ASSERT_EQ (questions.size(), 1u);
            // The question names the file with its extension as it will be written, not the text
            // typed. In the rows answered with no, that file is the one of "Pad v1".
            EXPECT_EQ (questions[0].message, "Replace Preset   " + juce::String (r.saved != nullptr ? r.saved : "Pad v1")
                                                 + ".prm ?");
        }
        else
        {
            EXPECT_TRUE (questions.empty());
        }
        EXPECT_TRUE (dialogs.messages().isEmpty());

        auto after = tree->snapshot();
        if (r.saved == nullptr)
        {
            // Saying no leaves the existing file and the current names alone, and nothing else is
            // said about it.
            EXPECT_EQ (changedEntries (before, after), "");
            EXPECT_EQ (processor.presetName, "Alpha");
            continue;
        }

        EXPECT_EQ (processor.presetName, juce::String (r.saved));
        EXPECT_EQ (processor.bankName, "01 Keys");
        EXPECT_EQ (bytesOf (presetFile ("01 Keys", r.saved)), currentState());
        // Every other preset is left byte for byte.
        auto expected = before;
        const auto written = entry ("01 Keys", juce::String (r.saved) + ".prm");
        // The written file was compared with the state above. Its new content is copied into the
        // expected tree so that the comparison is about all the others.
        expected[written] = after[written];
        EXPECT_EQ (changedEntries (expected, after), "");
    }
}

// Every preset name the user types, in NEW, SAVE's chooser or RENAME, loses
// the blanks at its ends, so two presets never differ by blanks no one sees.
// Each command is run from the preset menu. A name that is there already once
// cleaned is one the command meets as taken.
TEST_F (PresetCommands, EveryTypedPresetNameLosesTheBlanksAtItsEnds)
{
    tree->writePreset ("01 Keys", "Trail space", { 1, 0, 0, 0, 0, 0 });
    open();

    // The values are used as the menu choices below, so they have to stay equal to the ids of the
    // entries in the preset menu.
    enum class Command { newPreset = 1, renamePreset = 2, savePreset = 5 }; // the preset menu's ids
    struct Row
    {
        Command command;
        const char* typed;
        const char* preset; // the preset made, nullptr when the name is taken
    };
    // Only the ends are cleaned: "  Saved  two  " keeps the two blanks in its middle, and a tab at
    // the front goes like a blank. "Trail space " becomes the name of a preset already on disk and
    // so counts as taken for each of the three commands.
    const Row rows[] {
        { Command::newPreset, "New one ", "New one" },
        { Command::newPreset, " \tLeading", "Leading" },
        { Command::newPreset, "Trail space ", nullptr },
        { Command::savePreset, "Saved one ", "Saved one" },
        { Command::savePreset, "  Saved  two  ", "Saved  two" },
        { Command::savePreset, "Trail space ", nullptr },
        { Command::renamePreset, "Renamed one ", "Renamed one" },
        { Command::renamePreset, " Renamed two", "Renamed two" },
        { Command::renamePreset, "Trail space  ", nullptr },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String ((int) r.command) + " \"" + r.typed + "\"");
        dialogs.clear();
        // A load left pending would keep the menu from opening, and the command would not run at
        // all.
        clearLoadFlags();
        // Beta is the preset that the rename rows move; it is there at the start of each row
        // because it is written again at the end of a successful rename.
        select ("01 Keys", "Beta");
        view->updatePresetBankMenu();
        const auto before = tree->snapshot();

        dialogs.queueMenuChoice ((int) r.command);
        // Saving takes its name from the file chooser, the other two from a text box. For a free
        // name the question about replacing does not come up.
        if (r.command == Command::savePreset)
        {
            dialogs.queueFile (bankRoot().getChildFile ("01 Keys").getChildFile (r.typed));
            dialogs.queueOkCancel (false); // a taken name is asked about, and kept
        }
        else
        {
            dialogs.queueText (r.typed);
        }
        pressOn (*view->presetMenuButton);

        auto after = tree->snapshot();
        // For a taken name New and Rename say so and stop, while Save asks about replacing the
        // file; with the answer no, the outcome is the same and nothing changes.
        if (r.preset == nullptr)
        {
            EXPECT_EQ (changedEntries (before, after), "");
            EXPECT_EQ (processor.presetName, "Beta");
            if (r.command == Command::savePreset)
            {
                juce::StringArray questions;
                for (const auto& question : shownOf (ScriptedDialogs::Kind::okCancel))
                    questions.add (question.message);
                EXPECT_EQ (questions, juce::StringArray ("Replace Preset   Trail space.prm ?"));
            }
            else
            {
                EXPECT_EQ (dialogs.messages(),
                           juce::StringArray ("Preset Trail space already exists. Please select another name"));
            }
            continue;
        }

        EXPECT_TRUE (dialogs.messages().isEmpty()) << dialogs.messages().joinIntoString ("; ");
        EXPECT_EQ (processor.presetName, juce::String (r.preset));
        EXPECT_TRUE (presetFile ("01 Keys", r.preset).existsAsFile());
        EXPECT_EQ (after.erase (entry ("01 Keys", juce::String (r.preset) + ".prm")), 1u);
        // A rename takes Beta's file away as well as adding one, so Beta leaves the expected tree.
        // Beta is written again only after the snapshot was taken, so its return does not enter
        // the comparison.
        auto expected = before;
        if (r.command == Command::renamePreset)
        {
            expected.erase (entry ("01 Keys", "Beta.prm"));
            tree->writePreset ("01 Keys", "Beta", { 1, 0, 0, 0, 0, 0 }); // back for the next row
        }
        // A rename may write the star list again, so it is left out of both sides.
        expected.erase ("Star.txt");
        after.erase ("Star.txt");
        EXPECT_EQ (changedEntries (expected, after), "");
        // Keeps one row's preset from being listed, or taken, in the rows that follow.
        presetFile ("01 Keys", r.preset).deleteFile();
    }
}

// A preset whose file name already ends with a blank (written before names
// were cleaned, or by hand) is listed, loads and is renamed as it is.
TEST_F (PresetCommands, APresetNamedWithATrailingBlankOnDiskStaysUsable)
{
    tree->writePreset ("01 Keys", "Old space ", { 1, 0, 0, 0, 0, 0 });
    open();
    select ("01 Keys", "Alpha");
    view->updatePresetBankMenu();

    // Listed in the preset menu after Alpha and Beta, and loaded from it.
    EXPECT_EQ (processor.presetNames[2], "Old space ");
    // The third preset has index 2 and so id 7 + 2 = 9, as preset ids start at 7.
    dialogs.queueMenuChoice (7 + 2);
    pressOn (*view->presetMenuButton);
    EXPECT_EQ (processor.presetName, "Old space ");
    EXPECT_TRUE (loadRequested());
    // The load just requested would otherwise keep the menu closed for the rename that follows.
    clearLoadFlags();

    // Renamed to its name as typed again: the blank goes.
    dialogs.queueMenuChoice (2);
    // Trimmed, the answer is "Old space", a different name from the one on disk. So it is not
    // refused as taken, though the text typed equals the current name.
    dialogs.queueText ("Old space ");
    pressOn (*view->presetMenuButton);
    EXPECT_TRUE (dialogs.messages().isEmpty()) << dialogs.messages().joinIntoString ("; ");
    EXPECT_EQ (processor.presetName, "Old space");
    // Both names are looked up on disk, to be sure that the file was moved and not copied.
    EXPECT_FALSE (presetFile ("01 Keys", "Old space ").exists());
    EXPECT_TRUE (presetFile ("01 Keys", "Old space").existsAsFile());
}

TEST_F (PresetCommands, AFailedOrCancelledSaveKeepsTheNames)
{
    open();
    // A folder where the file should go: no write can replace it, whoever
    // runs the test.
    ASSERT_TRUE (presetFile ("01 Keys", "Blocked").createDirectory());

    // The folder is called "Blocked.prm", exactly the path the command has to write to.
    dialogs.queueFile (presetFile ("01 Keys", "Blocked"));
    view->savePreset();
    EXPECT_EQ (dialogs.messages(), juce::StringArray ("Could not save Presert file: 01 Keys/Blocked"));
    // The names move to a new preset only once its file has been written, so after a failure they
    // still name the preset that was current.
    EXPECT_EQ (processor.presetName, "Alpha");
    EXPECT_EQ (processor.bankName, "01 Keys");
    EXPECT_TRUE (presetFile ("01 Keys", "Blocked").isDirectory());

    dialogs.clear();
    const auto before = tree->snapshot();
    view->savePreset(); // nothing queued: cancelled
    EXPECT_EQ (changedEntries (before, tree->snapshot()), "");
    EXPECT_EQ (processor.presetName, "Alpha");
    EXPECT_TRUE (dialogs.messages().isEmpty());
}

//==============================================================================
TEST_F (PresetCommands, DeleteFolderMovesToAnotherBankOrKeepsTheNamesWhenItWasTheLast)
{
    open();

    dialogs.queueOkCancel (false);
    view->deleteFolder();
    // Answered with no, so the question is the only thing that happens.
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].message, "Delete folder 01 Keys ?");
    EXPECT_TRUE (bankRoot().getChildFile ("01 Keys").isDirectory());

    // Another bank remains: the names move to it, nothing is loaded.
    view->deleteFolder();
    // No answer was queued for this call, nor for the one below; both rely on the scripted
    // question then being answered yes.
    EXPECT_FALSE (bankRoot().getChildFile ("01 Keys").exists());
    EXPECT_EQ (processor.bankName, "02 Pads");
    EXPECT_EQ (processor.presetName, "Warm");
    // Only the names move to the remaining bank and its first preset. The sound stays, unlike
    // after deleting a preset, which requests a load.
    EXPECT_FALSE (processor.loadInProgress);

    // The only bank: it goes, the names stay; the star list is no bank.
    view->deleteFolder();
    EXPECT_FALSE (bankRoot().getChildFile ("02 Pads").exists());
    // With no bank to move to, the names go on naming the deleted bank. Star.txt lies in the root
    // beside the banks and must not be taken for one of them.
    EXPECT_EQ (processor.bankName, "02 Pads");
    EXPECT_EQ (processor.presetName, "Warm");
    EXPECT_TRUE (processor.starFile.existsAsFile());
    EXPECT_TRUE (bankRoot().isDirectory());
}

TEST_F (PresetCommands, DeleteFolderMovingToAnEmptyBankLeavesNoPresetName)
{
    // Called for a bank that exists; its one preset is then deleted by hand, which leaves an empty
    // folder for the command to move to.
    tree->makeBank ("02 Pads", {});
    presetFile ("02 Pads", "Warm").deleteFile();
    open();
    view->deleteFolder();
    EXPECT_EQ (processor.bankName, "02 Pads");
    // An empty name, not the deleted bank's Alpha, since that preset is no longer on disk.
    EXPECT_EQ (processor.presetName, "");
}

//==============================================================================
// The preset menu's entries as built: the command texts, then either the
// presets or the submenus' titles with their presets.
struct MenuShape
{
    // The texts of the plain entries above the separator.
    juce::StringArray commands;
    bool separator = false;
    std::vector<std::pair<int, juce::String>> items;          // flat presets: id, text
    std::vector<juce::String> submenus;                       // titles
    std::vector<std::vector<int>> submenuIds;                 // ids in each submenu
    // The text of the ticked entry, whether it stands in the menu itself or in a submenu; empty
    // when none is ticked.
    juce::String ticked;
};

// Walks the menu once and sorts its entries by where they stand: plain entries before the
// separator are commands, those after it are banks or presets. Submenus are told by the menu they
// carry and are walked separately, because the iterator does not go into them by itself.
MenuShape shapeOf (const juce::PopupMenu& menu)
{
    MenuShape shape;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            shape.separator = true;
        else if (item.subMenu != nullptr)
        {
            shape.submenus.push_back (item.text);
            shape.submenuIds.emplace_back();
            // The ids are gathered under the submenu just added, so the two lists run in step:
            // submenuIds[i] belongs to submenus[i].
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            {
                shape.submenuIds.back().push_back (sub.getItem().itemID);
                if (sub.getItem().isTicked)
                    shape.ticked = sub.getItem().text;
            }
        }
        else if (! shape.separator)
            shape.commands.add (item.text);
        else
        {
            shape.items.push_back ({ item.itemID, item.text });
            if (item.isTicked)
                shape.ticked = item.text;
        }
    }
    return shape;
}

TEST_F (PresetCommands, MenusListTheCommandsThenTheBanksAndPresetsWithTheCurrentOneTicked)
{
    // An empty bank: it has to be listed among the folders, and it serves for the empty preset
    // menu at the end.
    tree->makeBank ("03 Leads", {});
    select ("01 Keys", "Beta");
    open();
    view->updatePresetBankMenu();

    const auto folders = shapeOf (*view->folderMenu);
    EXPECT_EQ (folders.commands, juce::StringArray ({ "new folder", "rename folder", "delete folder" }));
    EXPECT_TRUE (folders.separator);
    // The folder commands take the ids 1 to 3, the list base is 4, and the first bank comes one
    // above it: 5 is index 0, 6 index 1 and 7 index 2.
    const std::vector<std::pair<int, juce::String>> banks { { 5, "01 Keys" }, { 6, "02 Pads" }, { 7, "03 Leads" } };
    EXPECT_EQ (folders.items, banks);
    EXPECT_EQ (folders.ticked, "01 Keys");
    EXPECT_EQ (view->folderMenuListBase, 4);

    const auto presets = shapeOf (*view->presetMenu);
    EXPECT_EQ (presets.commands, juce::StringArray ({ "new preset", "rename preset", "delete preset", "load preset",
                                                      "save preset" }));
    EXPECT_TRUE (presets.separator);
    // The same scheme with five commands: base 6, so Alpha is 7 and Beta 8. The other tests use
    // these numbers as their menu choices.
    const std::vector<std::pair<int, juce::String>> items { { 7, "Alpha" }, { 8, "Beta" } };
    EXPECT_EQ (presets.items, items);
    EXPECT_EQ (presets.ticked, "Beta");
    EXPECT_EQ (view->presetMenuListBase, 6);

    EXPECT_EQ (view->bankNameLabel->getText(), "01 Keys");
    EXPECT_EQ (view->presetNameLabel->getText(), "Beta");

    // An empty bank: the commands and the separator only.
    processor.bankName = "03 Leads";
    // Only the name was changed and no table read, so the rebuild has to fetch the new bank's
    // presets by itself; otherwise Alpha and Beta would still be listed.
    view->updatePresetBankMenu();
    const auto empty = shapeOf (*view->presetMenu);
    EXPECT_EQ (empty.commands.size(), 5);
    EXPECT_TRUE (empty.separator);
    EXPECT_TRUE (empty.items.empty());
    EXPECT_TRUE (empty.submenus.empty());
}

TEST_F (PresetCommands, LongBanksAreSplitIntoSubmenusOf32)
{
    struct Row { int presets; std::vector<juce::String> titles; };
    // 32 presets still fit in one flat list. One more splits it, and the last submenu holds
    // whatever is left, which for 33 is the single "Presets 33 - 33". The titles count from 1,
    // while indices and ids do not.
    const Row rows[] {
        { 32, {} },
        { 33, { "Presets 1 - 32", "Presets 33 - 33" } },
        { 64, { "Presets 1 - 32", "Presets 33 - 64" } },
        { 70, { "Presets 1 - 32", "Presets 33 - 64", "Presets 65 - 70" } },
    };
    open();

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.presets);
        // Small files do: the menu only lists the names.
        const auto bank = bankRoot().getChildFile ("Long " + juce::String (r.presets));
        ASSERT_TRUE (bank.createDirectory());
        // The number is padded to two digits so that sorting by name gives the numeric order:
        // without it P10 would come before P2 and the check of the ids would not hold.
        for (int i = 0; i < r.presets; ++i)
            ASSERT_TRUE (bank.getChildFile ("P" + juce::String (i).paddedLeft ('0', 2) + ".prm").replaceWithText ("x"));
        processor.bankName = bank.getFileName();
        // The last preset is made current, so for the long banks the tick has to be in the last
        // submenu.
        processor.presetName = "P" + juce::String (r.presets - 1);
        view->updatePresetBankMenu();

        const auto shape = shapeOf (*view->presetMenu);
        EXPECT_EQ (shape.submenus, r.titles);
        EXPECT_EQ (shape.ticked, processor.presetName) << "the last preset, wherever it is";

        // Every preset once, with id 7 + its index, in order.
        std::vector<int> ids;
        // Flat entries and submenu entries are put into one list, so the same check serves both
        // forms. With 70 presets it has to run from 7 to 76 without a gap or a repeat, even across
        // the borders of the submenus.
        for (const auto& [id, text] : shape.items)
            ids.push_back (id);
        for (const auto& sub : shape.submenuIds)
            ids.insert (ids.end(), sub.begin(), sub.end());
        ASSERT_EQ ((int) ids.size(), r.presets);
        for (int i = 0; i < r.presets; ++i)
            EXPECT_EQ (ids[(size_t) i], i + 7);
        for (const auto& sub : shape.submenuIds)
            EXPECT_LE (sub.size(), 32u);
    }
}

// A bank folder is listed again only when it changed since it was last read;
// a preset added, renamed or removed on disk in between shows in the preset
// menu when its bank is chosen again.
TEST_F (PresetCommands, ChangesOnDiskShowWhenTheBankIsChosenAgain)
{
    // Settled folder times, so that at first only the folder's stamp tells a change.
    testing_support::letFolderTimesSettle (processor.presetTagCache);
    open();

    const auto pads = bankRoot().getChildFile ("02 Pads");
    // Takes a bank by its id in the folder menu, 5 for "01 Keys" and 6 for "02 Pads". The flags go
    // first, because each choice requests a load and the menu stays shut while one is pending.
    const auto choose = [this] (int bankItem)
    {
        clearLoadFlags();
        dialogs.queueMenuChoice (bankItem);
        pressOn (*view->folderMenuButton);
    };
    // Reads the names out of the built menu and not from the processor's table, so it shows what
    // the user would see.
    const auto listedPresets = [this]
    {
        juce::StringArray list;
        for (const auto& [id, text] : shapeOf (*view->presetMenu).items)
            list.add (text);
        return list;
    };

    struct Step { const char* what; std::function<void()> change; juce::StringArray presets; };
    // The steps add up: each starts from the files the one before left, so after "Wide" is added
    // and "Warm" becomes "Cold", removing "Wide" leaves "Cold" alone.
    const std::vector<Step> steps = {
        { "unchanged", [] {}, { "Warm" } },
        { "added", [&] { ASSERT_TRUE (pads.getChildFile ("Wide.prm").replaceWithText ("x")); }, { "Warm", "Wide" } },
        { "renamed", [&] { ASSERT_TRUE (pads.getChildFile ("Warm.prm").moveFileTo (pads.getChildFile ("Cold.prm"))); },
          { "Cold", "Wide" } },
        { "removed", [&] { ASSERT_TRUE (pads.getChildFile ("Wide.prm").deleteFile()); }, { "Cold" } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // The bank is read before the change, so a listing of it is already kept. Then the folder
        // changes, the other bank is chosen, and the return has to notice that the kept listing is
        // out of date.
        choose (6);
        ASSERT_EQ (processor.bankName, "02 Pads");
        step.change();
        choose (5);
        ASSERT_EQ (processor.bankName, "01 Keys");
        // Going over to the other bank must show that bank's presets, untouched by the change just
        // made.
        EXPECT_EQ (listedPresets(), juce::StringArray ({ "Alpha", "Beta" }));
        choose (6);
        EXPECT_EQ (listedPresets(), step.presets);
        // Choosing a bank makes its first preset current, which after the rename has to be the new
        // name "Cold".
        EXPECT_EQ (processor.presetName, step.presets[0]);
    }
}

//==============================================================================
TEST_F (PresetCommands, ChoosingABankOrAPresetInTheMenusRequestsTheLoad)
{
    open();

    // The folder menu, under its hit area; the second bank.
    dialogs.queueMenuChoice (6);
    // The press opens the menu, takes the queued choice and acts on it before it returns, so the
    // results can be checked straight away.
    pressOn (*view->folderMenuButton);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_TRUE (dialogs.shown()[0].menuHadTarget);
    EXPECT_EQ (processor.bankName, "02 Pads");
    EXPECT_EQ (processor.presetName, "Warm");
    EXPECT_TRUE (loadRequested());
    EXPECT_EQ (view->bankNameLabel->getText(), "02 Pads") << "the page is rebuilt after the choice";

    // Nothing opens while a load runs.
    dialogs.clear();
    // The load requested by the choice above has not been ended, and that alone keeps both menus
    // shut.
    pressOn (*view->folderMenuButton);
    pressOn (*view->presetMenuButton);
    EXPECT_TRUE (dialogs.shown().empty());

    // The preset menu: the second preset of the first bank.
    clearLoadFlags();
    select ("01 Keys", "Alpha");
    // The menu still lists the presets of "02 Pads" after the choice above, so it is built again
    // for the bank selected by hand; id 8 is then Beta.
    view->updatePresetBankMenu();
    dialogs.queueMenuChoice (8);
    pressOn (*view->presetMenuButton);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_TRUE (dialogs.shown()[0].menuHadTarget);
    EXPECT_EQ (processor.presetName, "Beta");
    EXPECT_EQ (processor.bankName, "01 Keys");
    EXPECT_TRUE (loadRequested());

    // A menu closed without a choice does nothing.
    clearLoadFlags();
    // 0 is what a popup menu gives back when it is dismissed without a choice.
    dialogs.queueMenuChoice (0);
    pressOn (*view->presetMenuButton);
    EXPECT_EQ (processor.presetName, "Beta");
    EXPECT_FALSE (processor.loadInProgress);
}

TEST_F (PresetCommands, EachMenuCommandRunsItsCommand)
{
    open();
    enum class Menu { folder, preset };
    // The text is the dialog's title, except for a yes-or-no question, where it is the message,
    // because that is what names the folder or preset concerned.
    struct Row { Menu menu; int id; ScriptedDialogs::Kind kind; const char* text; };
    using K = ScriptedDialogs::Kind;
    const Row rows[] {
        { Menu::folder, 1, K::text, "Create new Folder" },
        { Menu::folder, 2, K::text, "Rename folder" },
        { Menu::folder, 3, K::okCancel, "Delete folder 01 Keys ?" },
        { Menu::preset, 1, K::text, "Create new empty preset" },
        { Menu::preset, 2, K::text, "Rename preset" },
        { Menu::preset, 3, K::okCancel, "Delete preset   Alpha ?" },
        { Menu::preset, 4, K::openFile, "Please select preset to load..." },
        { Menu::preset, 5, K::saveFile, "Please select preset filename to save..." },
    };

    const auto before = tree->snapshot();
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.menu == Menu::folder ? "folder " : "preset ") + juce::String (r.id));
        dialogs.clear();
        // Every question is declined, so the tree stays as it is.
        dialogs.queueMenuChoice (r.id);
        // The file choosers get no answer at all, which counts as cancelled; a text box or a
        // question has to be declined explicitly.
        if (r.kind == K::text)
            dialogs.queueTextCancel();
        if (r.kind == K::okCancel)
            dialogs.queueOkCancel (false);
        pressOn (r.menu == Menu::folder ? *view->folderMenuButton : *view->presetMenuButton);

        // The menu itself is the first thing shown and the command's own dialog the second, which
        // is why the next line looks at index 1.
        ASSERT_EQ (dialogs.shown().size(), 2u);
        const auto& asked = dialogs.shown()[1];
        EXPECT_EQ (asked.kind, r.kind);
        EXPECT_EQ (r.kind == K::okCancel ? asked.message : asked.title, juce::String (r.text));
    }
    EXPECT_EQ (changedEntries (before, tree->snapshot()), "");

    // And one run through to its end: a new preset from the menu.
    dialogs.queueMenuChoice (1);
    // The first queued answer picks "new preset" in the menu, and this one names the preset in the
    // box that then opens.
    dialogs.queueText ("Fresh");
    pressOn (*view->presetMenuButton);
    EXPECT_TRUE (presetFile ("01 Keys", "Fresh").existsAsFile());
    // The label follows without a call from the test, so the page is rebuilt after a command run
    // from the menu too.
    EXPECT_EQ (view->presetNameLabel->getText(), "Fresh");

    dialogs.queueMenuChoice (1);
    dialogs.queueText ("03 Leads");
    pressOn (*view->folderMenuButton);
    EXPECT_TRUE (bankRoot().getChildFile ("03 Leads").isDirectory());
    EXPECT_EQ (view->bankNameLabel->getText(), "03 Leads");
}

} // namespace presetCommandsTest
