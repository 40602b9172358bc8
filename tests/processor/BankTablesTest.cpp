#include <gtest/gtest.h>

#include "support/FolderTimes.h"
#include "support/FileEdits.h"
#include "support/ProcessorFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace
{

using testing_support::letFolderTimesSettle;

using testing_support::setModified;

juce::StringArray names (std::initializer_list<const char*> list)
{
    juce::StringArray a;
    for (auto* s : list)
        a.add (s);
    return a;
}

class BankTables : public ProcessorFixture
{
protected:
    // The bank root holds only what a test puts there (the start-up's default
    // bank is removed).
    BankTables()
    {
        root = processor.bankFolder;
        root.deleteRecursively();
        root.createDirectory();
    }

    juce::File bank (const juce::String& name)
    {
        auto dir = root.getChildFile (name);
        dir.createDirectory();
        return dir;
    }

    static juce::File touch (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("x");
        return file;
    }

    void expectPresetTableConsistent()
    {
        EXPECT_EQ (processor.presetCount, processor.presetNames.size());
        EXPECT_EQ (processor.presetCount, processor.presetNamesByDate.size());

        auto byName = processor.presetNamesByDate;
        byName.sort (true);
        EXPECT_EQ (byName, processor.presetNames);
    }

    juce::File root;
};

} // namespace

//==============================================================================
TEST_F (BankTables, BanksAreTheFoldersOfTheRootSortedIgnoringCase)
{
    bank ("strings");
    bank ("Bass");
    bank (".hidden");
    bank ("99 Default Preset");
    bank ("Pads").getChildFile ("Nested Bank").createDirectory();   // not a bank
    touch (root.getChildFile ("Star.txt"));
    touch (root.getChildFile ("Loose.prm"));

    struct Case { const char* bankName; int index; };
    const std::vector<Case> cases = {
        { "Pads", 3 },
        { "99 Default Preset", 1 },
        { ".hidden", 0 },
        { "Strings", -1 },          // the folder is "strings": compared exactly
        { "Nested Bank", -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bankName);
        processor.bankName = c.bankName;
        processor.loadBankTable();

        EXPECT_EQ (processor.bankNames, names ({ ".hidden", "99 Default Preset", "Bass", "Pads", "strings" }));
        EXPECT_EQ (processor.bankCount, 5);
        EXPECT_EQ (processor.currentBankIndex, c.index);
    }
}

TEST_F (BankTables, MissingRootKeepsTheOldNamesWithCountZero)
{
    bank ("Keys");
    bank ("Pads");
    processor.bankName = "Pads";
    processor.loadBankTable();
    ASSERT_EQ (processor.bankCount, 2);

    ASSERT_TRUE (root.deleteRecursively());
    processor.loadBankTable();

    EXPECT_EQ (processor.bankCount, 0);
    EXPECT_EQ (processor.bankNames, names ({ "Keys", "Pads" }));
    EXPECT_EQ (processor.currentBankIndex, 1);

    // An empty root empties the table.
    root.createDirectory();
    processor.loadBankTable();
    EXPECT_EQ (processor.bankCount, 0);
    EXPECT_TRUE (processor.bankNames.isEmpty());
    EXPECT_EQ (processor.currentBankIndex, -1);
}

TEST_F (BankTables, PresetsAreTheExactPrmFilesOfTheCurrentBank)
{
    auto synths = bank ("Synths");
    touch (synths.getChildFile ("a.prm"));
    touch (synths.getChildFile ("B.prm"));
    touch (synths.getChildFile (".Hidden.prm"));
    touch (synths.getChildFile (".prm")); // the extension alone names no preset
    touch (synths.getChildFile ("c.txt"));
    touch (synths.getChildFile ("Lead.PRM"));
    touch (synths.getChildFile ("Pad.prm.bak"));
    touch (synths.getChildFile ("Old.Prm"));
    synths.getChildFile ("Folder.prm").createDirectory();
    touch (synths.getChildFile ("Inner/Deep.prm"));
    touch (bank ("Other").getChildFile ("Elsewhere.prm"));

    struct Case { const char* presetName; int index; };
    const std::vector<Case> cases = {
        { "B", 2 },
        { "b", -1 },
        { ".Hidden", 0 },
        { "Lead", -1 },
        { "Elsewhere", -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.presetName);
        processor.bankName = "Synths";
        processor.presetName = c.presetName;
        processor.loadPresetTable();

        EXPECT_EQ (processor.presetNames, names ({ ".Hidden", "a", "B" }));
        EXPECT_EQ (processor.presetCount, 3);
        EXPECT_EQ (processor.currentPresetIndex, c.index);
        expectPresetTableConsistent();
    }
}

TEST_F (BankTables, DateOrderListsTheNewestFirst)
{
    auto bankDir = bank ("Pads");
    const juce::int64 t0 = 1700000000000;

    auto alpha = touch (bankDir.getChildFile ("Alpha.prm"));
    auto beta  = touch (bankDir.getChildFile ("Beta.prm"));
    auto gamma = touch (bankDir.getChildFile ("gamma.prm"));
    auto notes = touch (bankDir.getChildFile ("notes.txt"));
    setModified (gamma, t0);
    setModified (beta, t0 + 10000);
    setModified (alpha, t0 + 20000);
    setModified (notes, t0 + 30000);

    processor.bankName = "Pads";
    processor.loadPresetTable();
    EXPECT_EQ (processor.presetNamesByDate, names ({ "Alpha", "Beta", "gamma" }));
    EXPECT_EQ (processor.presetNames, names ({ "Alpha", "Beta", "gamma" }));

    // Beta saved again: first by date, the name order unchanged.
    setModified (beta, t0 + 40000);
    processor.loadPresetTable();
    EXPECT_EQ (processor.presetNamesByDate, names ({ "Beta", "Alpha", "gamma" }));
    EXPECT_EQ (processor.presetNames, names ({ "Alpha", "Beta", "gamma" }));

    // Presets saved within one second still come in the order they were saved.
    setModified (gamma, t0 + 40300);
    setModified (alpha, t0 + 40600);
    processor.loadPresetTable();
    EXPECT_EQ (processor.presetNamesByDate, names ({ "Alpha", "gamma", "Beta" }));
    expectPresetTableConsistent();

    // A preset whose time cannot be read (a link to nothing) is the oldest,
    // older than one of the first days of the clock.
    ASSERT_EQ (::symlink ("nowhere.prm", bankDir.getChildFile ("Lost.prm").getFullPathName().toRawUTF8()), 0);
    setModified (beta, 1000);
    processor.loadPresetTable();
    EXPECT_EQ (processor.presetNamesByDate, names ({ "Alpha", "gamma", "Beta", "Lost" }));
    EXPECT_EQ (processor.presetNames, names ({ "Alpha", "Beta", "gamma", "Lost" }));
    expectPresetTableConsistent();
}

// A bank folder is listed once and then answered from what was kept (by the
// last listing or by the tag scan) while its stamp is unchanged and had
// settled; after every change the tables are those a fresh listing gives,
// file times to the millisecond included.
TEST_F (BankTables, AKeptListingGivesTheTablesOfAFreshOne)
{
    auto keys = bank ("Keys");
    touch (bank ("Pads").getChildFile ("Warm.prm"));
    const juce::int64 t0 = 1700000000000;
    setModified (touch (keys.getChildFile ("Gamma.prm")), t0);
    setModified (touch (keys.getChildFile ("Alpha.prm")), t0 + 300);
    setModified (touch (keys.getChildFile ("beta.prm")), t0 + 600);
    ASSERT_EQ (::symlink ("nowhere.prm", keys.getChildFile ("Lost.prm").getFullPathName().toRawUTF8()), 0);
    letFolderTimesSettle (processor.presetTagCache);

    // The listings counted are those of the ask after the change.
    struct Step { const char* what; std::function<void()> change; int listings; };
    const std::vector<Step> steps = {
        { "first ask",                 [] {},                                                     1 },
        { "asked again",               [] {},                                                     0 },
        // The scan reads every bank, with its files' times; both banks are
        // then answered from it.
        { "tag scan, Pads and back",   [&]
          {
              processor.scanBankPresetTag();
              processor.bankName = "Pads";
              const auto listed = processor.presetTagCache.foldersListed();
              processor.loadPresetTable();
              EXPECT_EQ (processor.presetTagCache.foldersListed(), listed) << "Pads";
              processor.bankName = "Keys";
          },                                                                                      0 },
        { "a preset added",            [&] { touch (keys.getChildFile ("Delta.prm")); },          1 },
        { "a preset renamed",          [&] { ASSERT_TRUE (keys.getChildFile ("Alpha.prm").moveFileTo (keys.getChildFile ("Aleph.prm"))); }, 1 },
        { "a preset removed",          [&] { ASSERT_TRUE (keys.getChildFile ("Gamma.prm").deleteFile()); }, 1 },
        // File times are as coarse as the kernel's clock tick, so a save a
        // few milliseconds after Delta's could carry Delta's time: beta's is
        // set a second later, as a save made later would have it.
        { "beta saved again",          [&]
          {
              touch (keys.getChildFile ("beta.prm"));
              setModified (keys.getChildFile ("beta.prm"),
                           keys.getChildFile ("Delta.prm").getLastModificationTime().toMilliseconds() + 1000);
          },                                                                                      1 },
        // Whether the first ask after the wait lists the folder depends on
        // how long ago it was last listed; the second never does.
        { "settled, asked twice",      [&] { letFolderTimesSettle (processor.presetTagCache); processor.loadPresetTable(); }, 0 },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        processor.bankName = "Keys";
        processor.presetName = "beta";
        step.change();
        const auto listedBefore = processor.presetTagCache.foldersListed();
        processor.loadPresetTable();
        EXPECT_EQ (processor.presetTagCache.foldersListed() - listedBefore, step.listings);

        const auto byName = processor.presetNames;
        const auto byDate = processor.presetNamesByDate;
        const auto count = processor.presetCount;
        const auto current = processor.currentPresetIndex;

        processor.presetTagCache.clear();
        processor.loadPresetTable();
        EXPECT_EQ (byName, processor.presetNames);
        EXPECT_EQ (byDate, processor.presetNamesByDate);
        EXPECT_EQ (count, processor.presetCount);
        EXPECT_EQ (current, processor.currentPresetIndex);
        expectPresetTableConsistent();
    }

    // The last step's tables, in full.
    EXPECT_EQ (processor.presetNamesByDate, names ({ "beta", "Delta", "Aleph", "Lost" }));
    EXPECT_EQ (processor.presetNames, names ({ "Aleph", "beta", "Delta", "Lost" }));
    EXPECT_EQ (processor.currentPresetIndex, 1);
}

TEST_F (BankTables, MissingOrUnusableBankKeepsTheOldListsWithCountZero)
{
    auto keys = bank ("Keys");
    touch (keys.getChildFile ("Piano.prm"));
    touch (keys.getChildFile ("Organ.prm"));

    // Preset files that lie where a bad bank name would lead.
    touch (root.getChildFile ("Escaped.prm"));
    touch (root.getParentDirectory().getChildFile ("Outside.prm"));

    const std::vector<const char*> badBanks = { "Gone", "", ".", "..", "../Bank Folder", "Keys/..", "Keys/../Keys" };

    for (auto* badBank : badBanks)
    {
        SCOPED_TRACE (badBank);
        processor.bankName = "Keys";
        processor.presetName = "Piano";
        processor.loadPresetTable();
        ASSERT_EQ (processor.presetCount, 2);

        processor.bankName = badBank;
        processor.loadPresetTable();

        EXPECT_EQ (processor.presetCount, 0);
        EXPECT_EQ (processor.presetNames, names ({ "Organ", "Piano" }));
        EXPECT_EQ (processor.presetNamesByDate.size(), 2);
        EXPECT_EQ (processor.currentPresetIndex, 1);
    }

    // A bank folder that holds no preset empties the lists.
    bank ("Empty");
    touch (root.getChildFile ("Empty/readme.txt"));
    processor.bankName = "Empty";
    processor.loadPresetTable();
    EXPECT_EQ (processor.presetCount, 0);
    EXPECT_TRUE (processor.presetNames.isEmpty());
    EXPECT_TRUE (processor.presetNamesByDate.isEmpty());
    EXPECT_EQ (processor.currentPresetIndex, -1);
}

TEST_F (BankTables, StartUpListsTheDefaultBank)
{
    // The tables as the constructor left them (the fixture empties the root
    // only afterwards).
    EXPECT_EQ (processor.bankNames, names ({ "99 Default Preset" }));
    EXPECT_EQ (processor.bankCount, 1);
    EXPECT_EQ (processor.currentBankIndex, 0);
}
