#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "platform/FileNames.h"
#include "processor/PresetPaths.h"
#include "support/BankTree.h"
#include "support/BuildProcessorFixture.h"
#include "support/PresetTables.h"
#include "support/UnusualNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Bank folders and preset files whose names path handling reads as something
// else (a leading "~" as a home folder, "\" as a separator elsewhere, names of
// spaces or dots), on every road that names them in the processor: the bank
// and preset tables, the date order, the load protocol, saving, the tag scan,
// stars and the category search, in both builds. Names whose bytes are no
// UTF-8 are left out of every listing; names that leave their folder stay
// refused.

namespace presetNamesTest
{

using testing_support::Build;
using testing_support::BuildProcessorFixture;

constexpr int kBlockSize = 512;

// Each bank holds its one preset; a plain bank holds a preset named by a
// backslash alone as well.
const std::vector<testing_support::BankAndPreset> rows = []
{
    auto names = testing_support::unusualBankAndPresetNames();
    names.push_back ({ "Plain", "\\" });
    return names;
}();

const int rowCount = (int) rows.size();

float volumeOf (int row) { return 0.1f + 0.05f * (float) row; }

juce::File bankFolderOf (const juce::File& root, const juce::String& bank) { return FileNames::child (root, bank); }

juce::File presetFileOf (const juce::File& root, const juce::String& bank, const juce::String& preset)
{
    return FileNames::child (bankFolderOf (root, bank), preset + ".prm");
}

// The names a folder holds, as bytes.
std::set<std::string> entriesOf (const juce::File& folder)
{
    std::set<std::string> names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.insert (entry.getFile().getFileName().toStdString());
    return names;
}

// Writes raw bytes to a path given as raw bytes.
void writeRaw (const std::string& path, const juce::MemoryBlock& bytes)
{
    auto* f = std::fopen (path.c_str(), "wb");
    ASSERT_NE (f, nullptr) << path;
    std::fwrite (bytes.getData(), 1, bytes.getSize(), f);
    std::fclose (f);
}

class PresetNames : public BuildProcessorFixture, public ::testing::WithParamInterface<Build>
{
protected:
    PresetNames() : BuildProcessorFixture (SavedDeviceSetup::kept) {}

    void SetUp() override
    {
        auto& processor = makePrepared (GetParam(), 0, kBlockSize);
        root = processor.bankFolder;
        homeBefore = entriesOf (home.folder());
        tree.emplace (processor);
    }

    // Each row's bank with its preset, which has a volume and a tag of its own.
    void writeRows()
    {
        auto& processor = p();

        for (int i = 0; i < rowCount; ++i)
        {
            processor.setParameter (PARAM_MASTER_VOLUME, volumeOf (i));
            std::array<int, 6> masks {};
            masks[0] = 1 << i;
            tree->writePreset (rows[i].bank, rows[i].preset, masks);
        }

        processor.setParameter (PARAM_MASTER_VOLUME, 0.9f);
        dialogs.clear();
    }

    // JUCE's own listing, which empties the home folder afterwards, passes
    // over a folder named of dots only.
    ~PresetNames() override { FileNames::child (root, "...").deleteRecursively(); }


    // Nothing was made beside the bank tree: not in the home folder (where a
    // "~" read as a path would lead), nor in the working folder.
    void expectNothingOutsideTheTree()
    {
        EXPECT_EQ (entriesOf (home.folder()), homeBefore);
        EXPECT_FALSE (FileNames::child (juce::File::getCurrentWorkingDirectory(), "~Favourites").exists());
    }

    juce::File root;
    std::set<std::string> homeBefore;
    std::optional<BankTree> tree;
};

//==============================================================================
TEST_P (PresetNames, EveryBankIsListedAndLoadsItsOwnPresetThroughTheProtocol)
{
    auto& processor = p();
    writeRows();
    processor.loadBankTable();

    juce::StringArray expected;
    for (const auto& row : rows)
        expected.add (row.bank);
    expected.sort (true);
    ASSERT_EQ (processor.bankNames, expected);
    ASSERT_EQ (processor.bankCount, rowCount);

    for (int i = 0; i < rowCount; ++i)
    {
        const juce::String bank (rows[i].bank), preset (rows[i].preset);
        SCOPED_TRACE ("bank \"" + bank + "\", preset \"" + preset + "\"");
        dialogs.clear();

        const int index = processor.bankNames.indexOf (bank);
        ASSERT_TRUE (processor.loadBank (index));
        EXPECT_EQ (processor.bankName, bank);
        EXPECT_EQ (processor.currentBankIndex, index);
        EXPECT_EQ (processor.presetNames, juce::StringArray (preset));
        EXPECT_EQ (processor.presetNamesByDate, juce::StringArray (preset));
        EXPECT_EQ (processor.presetName, preset);

        // The reload finds the bank and the preset by listing their folders.
        ASSERT_TRUE (finishLoad());
        EXPECT_EQ (dialogs.messages(), juce::StringArray());
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), volumeOf (i));

        // The same preset asked for by name.
        processor.setParameter (PARAM_MASTER_VOLUME, 0.9f);
        processor.loadPreset (preset);
        ASSERT_TRUE (finishLoad());
        EXPECT_EQ (dialogs.messages(), juce::StringArray());
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), volumeOf (i));
    }

    expectNothingOutsideTheTree();
}

TEST_P (PresetNames, SavesGoIntoTheFolderOfThatName)
{
    auto& processor = p();
    writeRows();

    for (int i = 0; i < rowCount; ++i)
    {
        const juce::String bank (rows[i].bank), preset (rows[i].preset);
        SCOPED_TRACE ("bank \"" + bank + "\", preset \"" + preset + "\"");
        dialogs.clear();

        processor.bankName = bank;
        processor.presetName = preset;
        processor.setParameter (PARAM_MASTER_VOLUME, 0.77f);

        // Over the preset itself (found where it is: the replace question
        // is asked), and as a new one beside it. Each file holds the chunk
        // saved, with its own name in it.
        dialogs.queueOkCancel (true);

        for (const auto& name : { preset, preset + " 2" })
        {
            ASSERT_TRUE (processor.SaveMasterPreset (name, false)) << name;

            juce::MemoryBlock saved;
            ASSERT_TRUE (presetFileOf (root, bank, name).loadFileAsData (saved)) << name;
            EXPECT_TRUE (saved == processor.originalState) << name;
            EXPECT_EQ (processor.presetName, name);
        }

        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_EQ (dialogs.shown()[0].message, "preset " + preset + " already exists. Replace ?");

        processor.loadBankTable();
        processor.loadPresetTable();
        EXPECT_EQ (processor.presetNames, juce::StringArray (preset, preset + " 2"));
    }

    expectNothingOutsideTheTree();
}

TEST_P (PresetNames, TagScanStarsAndCategorySearchFindEveryPreset)
{
    auto& processor = p();
    writeRows();
    processor.loadBankTable();
    processor.scanBankPresetTag();

    std::vector<testing_support::TableRow> expected;
    for (int i = 0; i < rowCount; ++i)
        expected.emplace_back (rows[i].bank, rows[i].preset, processor.bankNames.indexOf (rows[i].bank),
                               std::vector<int> { i }, false);

    auto scanned = testing_support::rowsOf (processor.presetTagTable);
    std::sort (scanned.begin(), scanned.end());
    std::sort (expected.begin(), expected.end());
    ASSERT_EQ (scanned, expected);

    // Each preset is found by its own tag.
    for (int i = 0; i < rowCount; ++i)
    {
        SCOPED_TRACE (rows[i].preset);
        processor.searchTags.fill (0);
        processor.searchTags[(size_t) i] = 1;
        processor.doSearchCategoryPreset ({});
        ASSERT_EQ (processor.searchResultCount, 1);
        EXPECT_EQ (processor.searchResults[0].bankName, juce::String (rows[i].bank));
        EXPECT_EQ (processor.searchResults[0].presetName, juce::String (rows[i].preset));
    }

    // Starred one by one; the star list names them, and a new scan reads the
    // stars back.
    juce::StringArray lines;
    for (const auto& row : rows)
    {
        juce::String bank (row.bank), preset (row.preset);
        processor.toggleStarPresetName (bank, preset);
        EXPECT_TRUE (processor.getIsPresetStarred (bank, preset)) << row.bank;
        lines.add (bank + "||" + preset);
    }

    juce::StringArray written;
    processor.starFile.readLines (written);
    written.removeEmptyStrings (false);
    EXPECT_EQ (written, lines);

    processor.scanBankPresetTag();
    for (const auto& row : rows)
    {
        juce::String bank (row.bank), preset (row.preset);
        EXPECT_TRUE (processor.getIsPresetStarred (bank, preset)) << row.bank;
    }
}

INSTANTIATE_TEST_SUITE_P (Builds, PresetNames, ::testing::Values (Build::application, Build::plugIn),
                          [] (const auto& info) { return info.param == Build::application ? "Application" : "PlugIn"; });

//==============================================================================
// Bytes that are no UTF-8 as names. JUCE reads 0xff as U+000F, and an overlong
// NUL (0xc0 0x80) as the end of the name: "\xff.prm" would be listed as
// "\x0f", "ok\xc0\x80.prm" as "ok".
class PresetNamesNoText : public PresetNames
{
protected:
    void SetUp() override
    {
        PresetNames::SetUp();
        auto& processor = p();

        // A bank "Odd" with two presets of such names, one whose text is what
        // the first is misread as, and a plain one; a bank whose own name is
        // such bytes.
        processor.setParameter (PARAM_MASTER_VOLUME, 0.31f);
        tree->writePreset ("Odd", "Good");
        processor.setParameter (PARAM_MASTER_VOLUME, 0.32f);
        tree->writePreset ("Odd", juce::String::charToString (0x0f));
        processor.setParameter (PARAM_MASTER_VOLUME, 0.9f);

        juce::MemoryBlock other;
        processor.getStateInformation (other);
        const auto odd = bankFolderOf (root, "Odd").getFullPathName().toStdString();
        writeRaw (odd + "/\xff.prm", other);
        writeRaw (odd + "/ok\xc0\x80.prm", other);
        writeRaw (odd + "/ok\xc0\x80", other);
        ASSERT_EQ (::mkdir ((root.getFullPathName().toStdString() + "/\xfe").c_str(), 0755), 0);
        writeRaw (root.getFullPathName().toStdString() + "/\xfe/Inner.prm", other);
    }

    // JUCE's own listing, which empties the home folder afterwards, cannot
    // name the entries whose overlong NUL ends their name for it.
    void TearDown() override
    {
        const auto odd = FileNames::child (root, "Odd").getFullPathName().toStdString();
        ::unlink ((odd + "/ok\xc0\x80.prm").c_str());
        ::unlink ((odd + "/ok\xc0\x80").c_str());
    }
};

TEST_P (PresetNamesNoText, AreLeftOutOfEveryListingAndEveryListedNameLoadsItsOwnFile)
{
    auto& processor = p();

    processor.bankName = "Odd";
    processor.presetName = "Good";
    processor.loadBankTable();
    processor.loadPresetTable();
    processor.scanBankPresetTag();

    EXPECT_EQ (processor.bankNames, juce::StringArray ("Odd"));

    const auto misread = juce::String::charToString (0x0f);
    EXPECT_EQ (processor.presetNames, juce::StringArray (misread, "Good"));
    EXPECT_EQ (processor.presetNamesByDate.size(), 2);
    EXPECT_TRUE (processor.presetNamesByDate.contains (misread));

    std::vector<juce::String> scanned;
    for (const auto& record : processor.presetTagTable)
        scanned.push_back (record.bankName + "|" + record.presetName);
    std::sort (scanned.begin(), scanned.end());
    EXPECT_EQ (scanned, (std::vector<juce::String> { "Odd|" + misread, "Odd|Good" }));

    // The listed name loads the file of that name, not the one misread as it.
    processor.loadPreset (misread);
    ASSERT_TRUE (finishLoad());
    EXPECT_EQ (dialogs.messages(), juce::StringArray());
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.32f);

    processor.loadPreset ("Good");
    ASSERT_TRUE (finishLoad());
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.31f);
}

INSTANTIATE_TEST_SUITE_P (Builds, PresetNamesNoText, ::testing::Values (Build::application, Build::plugIn),
                          [] (const auto& info) { return info.param == Build::application ? "Application" : "PlugIn"; });

//==============================================================================
// The one check every name from a chunk, a session, a dialog or a listing
// passes before it becomes a path.
TEST (PresetNamesCheck, OnlyNamesThatLeaveTheirFolderAreRefused)
{
    const juce::File root ("/tmp/Bank Folder");

    for (const auto* name : { "", ".", "..", "/", "a/b", "../x", "x/", "/abs" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (PresetPaths::isSafeName (name));
        EXPECT_EQ (PresetPaths::bankDirectory (root, name), juce::File());
        EXPECT_EQ (PresetPaths::presetFile (root, "Bank", name), juce::File());
        EXPECT_EQ (PresetPaths::presetFile (root, name, "Preset"), juce::File());
    }

    // A NUL cannot be carried: a text holds none, and a chunk's name ends at it.
    EXPECT_FALSE (PresetPaths::isSafeName (juce::String::charToString (0)));

    for (const auto* name : { "~Favourites", "~", "~root", "back\\slash", "\\", "..\\x", "   ", ".hidden", "...",
                              "Tilde~Mid", "x." })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (PresetPaths::isSafeName (name));

        const auto bank = PresetPaths::bankDirectory (root, name);
        EXPECT_EQ (bank.getParentDirectory(), root);
        EXPECT_EQ (bank.getFileName(), juce::String (name));

        const auto preset = PresetPaths::presetFile (root, "Bank", name);
        EXPECT_EQ (preset.getParentDirectory(), root.getChildFile ("Bank"));
        EXPECT_EQ (preset.getFileName(), juce::String (name) + ".prm");
    }

    // A listed file is a preset by its exact name.
    EXPECT_EQ (PresetPaths::presetNameOf ("~Lead.prm"), "~Lead");
    EXPECT_EQ (PresetPaths::presetNameOf ("   .prm"), "   ");
    EXPECT_EQ (PresetPaths::presetNameOf ("....prm"), "...");
    for (const auto* none : { ".prm", "..prm", "...prm", "Lead.PRM", "Lead" })
        EXPECT_EQ (PresetPaths::presetNameOf (none), "") << none;
}

TEST (PresetNamesCheck, AListedNameIsTheTextThatGivesBackItsBytes)
{
    EXPECT_EQ (FileNames::shownName ("~Favourites"), "~Favourites");
    EXPECT_EQ (FileNames::shownName ("B\xc3\xa4sse"), juce::String::fromUTF8 ("B\xc3\xa4sse"));

    // A stray byte, an overlong form, a cut sequence, a lone continuation byte:
    // JUCE reads each maximal subpart of them as one U+FFFD, which names no
    // such entry.
    const auto bad = juce::String::charToString (0xfffd);
    struct Row { const char* bytes; juce::String readAs; };
    const Row misread[] {
        { "\xff.prm", bad + ".prm" },
        { "ok\xc0\x80.prm", "ok" + bad + bad + ".prm" },
        { "\xc0\xaf", bad + bad },
        { "x\xe2\x82", "x" + bad },
        { "\x80x", bad + "x" },
    };

    for (const auto& row : misread)
    {
        SCOPED_TRACE (juce::String::toHexString (row.bytes, (int) std::strlen (row.bytes)));
        EXPECT_EQ (FileNames::shownName (row.bytes), juce::String());
        EXPECT_EQ (FileNames::textOf (row.bytes), row.readAs);
    }
}

} // namespace presetNamesTest
