#include <gtest/gtest.h>

#include "params/ParameterEncoding.h"
#include "support/FolderTimes.h"
#include "processor/PresetPaths.h"
#include "support/FileEdits.h"
#include "support/PresetTables.h"
#include "support/ProcessorFixture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

constexpr int tagOffset = 144;   // parameter 10 in a chunk with four layers

// The bytes of a preset file whose parameters 10..15 hold these values; the
// rest is filler, as the scan does not look at it.
juce::MemoryBlock presetBytes (const std::array<float, 6>& values, size_t size = 400)
{
    juce::MemoryBlock block (juce::jmax (size, (size_t) tagOffset + 24), true);
    auto* bytes = static_cast<char*> (block.getData());
    std::memset (bytes, 0x55, (size_t) tagOffset);

    for (size_t p = 0; p < 6; ++p)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &values[p], 4);
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (bytes + tagOffset + 4 * p, &bits, 4);
    }

    block.setSize (size, false);
    return block;
}

std::array<float, 6> fromMasks (const std::array<int, 6>& masks)
{
    std::array<float, 6> values {};
    for (size_t p = 0; p < 6; ++p)
        values[p] = ParameterEncoding::encodeTags (masks[p]);
    return values;
}

using testing_support::setTags;

std::vector<int> range (int first, int last)
{
    std::vector<int> v;
    for (int t = first; t <= last; ++t)
        v.push_back (t);
    return v;
}

juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

class PresetTags : public ProcessorFixture
{
protected:
    // The bank root holds only what a test puts there.
    PresetTags()
    {
        root = processor.bankFolder;
        root.deleteRecursively();
        root.createDirectory();
    }

    juce::File writePreset (const juce::String& bank, const juce::String& preset, const juce::MemoryBlock& bytes)
    {
        auto file = root.getChildFile (bank).getChildFile (preset + ".prm");
        writeBytes (file, bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File writePreset (const juce::String& bank, const juce::String& preset, const std::array<int, 6>& masks = {})
    {
        return writePreset (bank, preset, presetBytes (fromMasks (masks)));
    }

    void writeStars (const juce::String& bytes)
    {
        writeBytes (processor.starFile, bytes.toRawUTF8(), bytes.getNumBytesAsUTF8());
    }

    // Also writes an empty file (JUCE's replaceWithData deletes the file then).
    static void writeBytes (const juce::File& file, const void* data, size_t size)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk()) << file.getFullPathName();
        if (size > 0)
        {
            ASSERT_TRUE (file.appendData (data, size));
        }
    }

    void rescan()
    {
        processor.loadBankTable();
        processor.scanBankPresetTag();
    }

    const presetBankTag* find (const juce::String& bank, const juce::String& preset) const
    {
        for (auto& r : processor.presetTagTable)
            if (r.bankName == bank && r.presetName == preset)
                return &r;
        return nullptr;
    }

    bool starred (juce::String bank, juce::String preset) { return processor.getIsPresetStarred (bank, preset); }
    void toggle (juce::String bank, juce::String preset) { processor.toggleStarPresetName (bank, preset); }

    void selectTags (const std::vector<int>& tags)
    {
        processor.searchTags.fill (0);
        for (auto t : tags)
            processor.searchTags[(size_t) t] = 1;
    }

    juce::StringArray resultNames() const
    {
        juce::StringArray names;
        for (auto& r : processor.searchResults)
            names.add (r.bankName + "/" + r.presetName);
        return names;
    }

    juce::File root;
};

} // namespace

//==============================================================================
TEST_F (PresetTags, TagsAreTheElevenFlagsOfEachOfParametersTenToFifteen)
{
    struct Case { const char* name; std::array<int, 6> masks; std::vector<int> tags; };
    const std::vector<Case> cases = {
        { "none",            { 0, 0, 0, 0, 0, 0 },                   {} },
        { "Lead and Synth",  { 5, 0, 0, 0, 0, 0 },                   { 0, 2 } },
        { "Chord",           { 0, 1, 0, 0, 0, 0 },                   { 11 } },
        { "last of para 11", { 0, 1024, 0, 0, 0, 0 },                { 21 } },
        { "section 1 start", { 0, 0, 1, 0, 0, 0 },                   { 22 } },
        { "tag 65",          { 0, 0, 0, 0, 0, 1024 },                { 65 } },
        { "para 15 full",    { 0, 0, 0, 0, 0, 2047 },                range (55, 65) },
        { "all",             { 2047, 2047, 2047, 2047, 2047, 2047 }, range (0, 65) },
        { "one per para",    { 1, 2, 4, 8, 16, 32 },                 { 0, 12, 24, 36, 48, 60 } },
    };

    for (auto& c : cases)
        writePreset ("Tags", c.name, c.masks);

    rescan();
    ASSERT_EQ (processor.presetTagTable.size(), (int) cases.size());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* record = find ("Tags", c.name);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (setTags (*record), c.tags);
    }
}

TEST_F (PresetTags, ASavedPresetIsScannedWithTheTagsItWasSavedWith)
{
    const std::array<int, 6> masks = { 5, 1024, 0, 3, 0, 2047 };
    for (int p = 0; p < 6; ++p)
        processor.setParameter (PARAM_CATEGORY_TAGS + p, ParameterEncoding::encodeTags (masks[(size_t) p]));

    processor.bankName = "Saved";
    processor.presetName = "Tagged";
    processor.SaveMasterPreset ("Tagged", true);
    ASSERT_TRUE (root.getChildFile ("Saved/Tagged.prm").existsAsFile());

    rescan();
    auto* record = find ("Saved", "Tagged");
    ASSERT_NE (record, nullptr);

    std::vector<int> expected = { 0, 2, 21, 33, 34 };
    auto last = range (55, 65);
    expected.insert (expected.end(), last.begin(), last.end());
    EXPECT_EQ (setTags (*record), expected);
}

TEST_F (PresetTags, ShortOddAndUnreadableFilesGiveNoStrayTags)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const float lead = ParameterEncoding::encodeTags (5);

    struct Case { const char* name; juce::MemoryBlock bytes; std::vector<int> tags; };
    std::vector<Case> cases = {
        { "empty",            {},                                                   {} },
        { "header only",      presetBytes ({ lead, lead, lead, lead, lead, lead }, 100), {} },
        { "ends at 144",      presetBytes ({ lead, lead, lead, lead, lead, lead }, 144), {} },
        { "one float",        presetBytes ({ lead, lead, lead, lead, lead, lead }, 148), { 0, 2 } },
        { "float and a half", presetBytes ({ lead, lead, lead, lead, lead, lead }, 150), { 0, 2 } },
        { "ends at 167",      presetBytes ({ lead, lead, lead, lead, lead, lead }, 167), { 0, 2, 11, 13, 22, 24, 33, 35, 44, 46 } },
        { "not finite",       presetBytes ({ nan, inf, -inf, 1e30f, -1e30f, 0 }),   {} },
        // A negative mask counts the lowest digit of each truncated quotient:
        // -5 gives flags 0 and 2, as 5 does.
        { "negative",         presetBytes ({ 0, 0, 0, 0, 0, -5.5f / 4096.0f }),     { 55, 57 } },
    };

    for (auto& c : cases)
        writePreset ("Odd", c.name, c.bytes);

    // A pipe that no writer ever opens: reading it would never end.
    auto pipe = root.getChildFile ("Odd/Pipe.prm");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    rescan();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* record = find ("Odd", c.name);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (setTags (*record), c.tags);
    }

    auto* pipeRecord = find ("Odd", "Pipe");
    ASSERT_NE (pipeRecord, nullptr);
    EXPECT_TRUE (setTags (*pipeRecord).empty());
}

TEST_F (PresetTags, TheTableHoldsEveryPresetOfEveryBankWithItsBankIndex)
{
    writePreset ("Keys", "Piano");
    writePreset ("Keys", "Organ");
    writePreset ("Pads", "Warm");
    writePreset (".hidden", "Secret");
    writePreset ("Keys/Inner", "Deep");
    root.getChildFile ("Empty").createDirectory();
    root.getChildFile ("Keys/Lead.PRM").replaceWithText ("x");
    root.getChildFile ("Keys/notes.txt").replaceWithText ("x");
    writePreset ("", "Loose");   // a preset file in the root is in no bank
    processor.loadBankTable();

    // A bank made after the bank table was built has no position in it.
    writePreset ("Late", "New");
    processor.scanBankPresetTag();

    using Entry = std::tuple<juce::String, juce::String, int>;
    std::set<Entry> entries;
    for (auto& r : processor.presetTagTable)
        entries.insert ({ r.bankName, r.presetName, r.bankIndex });

    const auto keys = processor.bankNames.indexOf ("Keys");
    const auto pads = processor.bankNames.indexOf ("Pads");
    const auto hidden = processor.bankNames.indexOf (".hidden");
    ASSERT_GE (keys, 0);
    ASSERT_GE (pads, 0);
    ASSERT_GE (hidden, 0);

    const std::set<Entry> expected = {
        { "Keys", "Piano", keys }, { "Keys", "Organ", keys }, { "Pads", "Warm", pads },
        { ".hidden", "Secret", hidden }, { "Late", "New", -1 },
    };
    EXPECT_EQ (entries, expected);
    EXPECT_EQ (processor.presetTagTable.size(), (int) expected.size());

    // Without a root the table is empty and so is every search.
    ASSERT_TRUE (root.deleteRecursively());
    rescan();
    EXPECT_TRUE (processor.presetTagTable.isEmpty());
    selectTags ({});
    processor.doSearchCategoryPreset ({});
    EXPECT_EQ (processor.searchResultCount, 0);
}

TEST_F (PresetTags, CategorySearchFindsPresetsCarryingEverySelectedTag)
{
    writePreset ("Keys", "Piano", { 5, 0, 0, 0, 0, 0 });      // tags 0, 2
    writePreset ("Keys", "Organ", { 3, 0, 0, 0, 0, 0 });      // tags 0, 1
    writePreset ("Pads", "Warm", { 4, 0, 0, 0, 0, 1024 });    // tags 2, 65
    writePreset ("Pads", "-- Select Preset --", { 2047, 2047, 2047, 2047, 2047, 2047 });
    rescan();

    struct Case { std::vector<int> tags; std::vector<const char*> found; };
    const std::vector<Case> cases = {
        { {},        { "Keys/Piano", "Keys/Organ", "Pads/Warm" } },
        { { 0 },     { "Keys/Piano", "Keys/Organ" } },
        { { 0, 2 },  { "Keys/Piano" } },
        { { 0, 1 },  { "Keys/Organ" } },
        { { 2 },     { "Keys/Piano", "Pads/Warm" } },
        { { 65 },    { "Pads/Warm" } },
        { { 0, 65 }, {} },
        { { 64 },    {} },
    };

    // Results come in table order.
    juce::StringArray tableOrder;
    for (auto& r : processor.presetTagTable)
        tableOrder.add (r.bankName + "/" + r.presetName);

    for (auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.tags));
        selectTags (c.tags);
        processor.doSearchCategoryPreset ("Piano");   // the text plays no part

        juce::StringArray expected;
        for (auto& name : tableOrder)
            for (auto* f : c.found)
                if (name == f)
                    expected.add (name);

        EXPECT_EQ (resultNames(), expected);
        EXPECT_EQ (processor.searchResultCount, processor.searchResults.size());
    }
}

TEST_F (PresetTags, StarLinesMatchBankAndPresetExactlyInAnyLineEnding)
{
    writePreset ("Pads", "Warm Choir");
    writePreset ("Pads", "Warm choir");
    writePreset ("Keys", "Warm Choir");
    writePreset ("Keys", "EP");

    struct Case { const char* name; juce::String bytes; bool choir, ep; };
    const juce::String bomUtf8 = juce::String::fromUTF8 ("\xef\xbb\xbf");
    const std::vector<Case> cases = {
        { "LF",              "Pads||Warm Choir\nKeys||EP\n",      true,  true },
        { "CR LF",           "Pads||Warm Choir\r\nKeys||EP\r\n",  true,  true },
        { "lone CR",         "Pads||Warm Choir\rKeys||EP",        true,  true },
        { "no last LF",      "Keys||EP\nPads||Warm Choir",        true,  true },
        { "UTF-8 BOM",       bomUtf8 + "Pads||Warm Choir\n",      true,  false },
        { "trailing blank",  "Pads||Warm Choir \n Keys||EP\n",    false, false },
        { "one bar",         "Pads|Warm Choir\nKeys|||EP\n",      false, false },
        { "empty",           "",                                  false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeStars (c.bytes);
        rescan();

        EXPECT_EQ (starred ("Pads", "Warm Choir"), c.choir);
        EXPECT_EQ (starred ("Keys", "EP"), c.ep);
        EXPECT_FALSE (starred ("Pads", "Warm choir"));
        EXPECT_FALSE (starred ("Keys", "Warm Choir"));
        EXPECT_FALSE (starred ("Pads", "Unknown"));
    }

    // UTF-16 with a byte-order mark.
    juce::MemoryOutputStream utf16;
    utf16.writeShort ((short) 0xfeff);
    for (auto c : juce::String ("Keys||EP\r\n"))
        utf16.writeShort ((short) c);
    ASSERT_TRUE (processor.starFile.replaceWithData (utf16.getData(), utf16.getDataSize()));
    rescan();
    EXPECT_TRUE (starred ("Keys", "EP"));
    EXPECT_FALSE (starred ("Pads", "Warm Choir"));

    // No file: nothing starred.
    ASSERT_TRUE (processor.starFile.deleteFile());
    rescan();
    EXPECT_FALSE (starred ("Keys", "EP"));
}

TEST_F (PresetTags, ToggleRewritesStarFileFromTheTableAndMovesTheRecordLast)
{
    writePreset ("Pads", "A", { 1, 0, 0, 0, 0, 0 });
    writePreset ("Pads", "B", { 1, 0, 0, 0, 0, 0 });
    writePreset ("Keys", "C", { 1, 0, 0, 0, 0, 0 });
    rescan();
    ASSERT_FALSE (processor.starFile.exists());

    toggle ("Pads", "A");
    EXPECT_TRUE (starred ("Pads", "A"));
    EXPECT_EQ (bytesOf (processor.starFile), "Pads||A\n");

    toggle ("Keys", "C");
    EXPECT_EQ (bytesOf (processor.starFile), "Pads||A\nKeys||C\n");

    toggle ("Pads", "A");
    EXPECT_FALSE (starred ("Pads", "A"));
    EXPECT_EQ (bytesOf (processor.starFile), "Keys||C\n");

    // Starred and unstarred again: last in the table and in the next search.
    toggle ("Pads", "B");
    toggle ("Pads", "B");
    EXPECT_EQ (processor.presetTagTable.getLast().presetName, "B");
    EXPECT_EQ (bytesOf (processor.starFile), "Keys||C\n");

    selectTags ({ 0 });
    processor.doSearchCategoryPreset ({});
    ASSERT_EQ (processor.searchResultCount, 3);
    EXPECT_EQ (resultNames()[2], "Pads/B");

    // The file holds what a later scan reads back.
    rescan();
    EXPECT_TRUE (starred ("Keys", "C"));
    EXPECT_FALSE (starred ("Pads", "A"));
    EXPECT_FALSE (starred ("Pads", "B"));
}

TEST_F (PresetTags, TogglingTwiceRestoresTheFileAndDropsLinesOfGonePresets)
{
    writePreset ("Pads", "Warm Choir");
    writePreset ("Keys", "EP");

    writeStars ("Pads||Warm Choir\n");
    rescan();
    toggle ("Keys", "EP");
    toggle ("Keys", "EP");
    EXPECT_EQ (bytesOf (processor.starFile), "Pads||Warm Choir\n");

    writeStars ("Gone||Old\nPads||Warm Choir\n");
    rescan();
    toggle ("Keys", "EP");
    EXPECT_EQ (bytesOf (processor.starFile), "Pads||Warm Choir\nKeys||EP\n");

    // A preset the table does not know stays unstarred; the file is still
    // rewritten from the table.
    writePreset ("Keys", "Made Later");
    writeStars ("Gone||Old\nPads||Warm Choir\n");
    const auto size = processor.presetTagTable.size();
    toggle ("Keys", "Made Later");
    EXPECT_EQ (processor.presetTagTable.size(), size);
    EXPECT_FALSE (starred ("Keys", "Made Later"));
    EXPECT_EQ (bytesOf (processor.starFile), "Pads||Warm Choir\nKeys||EP\n");
}

TEST_F (PresetTags, NamesWithOddCharactersAreStarredByteForByte)
{
    const auto bank = juce::String::fromUTF8 ("P\xc3\xa4" "ds & Str|ngs (#2) 'x'");
    const auto preset = juce::String::fromUTF8 ("W\xc3\xa4rm  Ch\xc3\xb8ir \xe2\x99\xab");
    writePreset (bank, preset);
    writePreset ("Keys", "EP");
    rescan();

    toggle (bank, preset);

    juce::MemoryBlock written;
    ASSERT_TRUE (processor.starFile.loadFileAsData (written));
    const juce::String expected = bank + "||" + preset + "\n";
    EXPECT_EQ (written, juce::MemoryBlock (expected.toRawUTF8(), expected.getNumBytesAsUTF8()));

    rescan();
    EXPECT_TRUE (starred (bank, preset));
    EXPECT_FALSE (starred ("Keys", "EP"));
}

TEST_F (PresetTags, StarLinesNamingPathsOutsideTheRootAreHarmless)
{
    writePreset ("Pads", "A");
    auto outside = root.getParentDirectory().getChildFile ("Outside.prm");
    auto escaped = home.folder().getChildFile ("Escape/Secret.prm");
    ASSERT_TRUE (outside.replaceWithText ("keep"));
    escaped.getParentDirectory().createDirectory();
    ASSERT_TRUE (escaped.replaceWithText ("keep"));

    writeStars ("..||Outside\n../../../../Escape||Secret\n.||..\nPads||A\n");
    rescan();
    EXPECT_EQ (processor.presetTagTable.size(), 1);
    EXPECT_FALSE (starred ("..", "Outside"));

    toggle ("..", "Outside");
    toggle ("../../../../Escape", "Secret");
    EXPECT_EQ (processor.presetTagTable.size(), 1);
    EXPECT_FALSE (starred ("..", "Outside"));
    EXPECT_EQ (bytesOf (processor.starFile), "Pads||A\n");
    EXPECT_EQ (bytesOf (outside), "keep");
    EXPECT_EQ (bytesOf (escaped), "keep");
}

TEST_F (PresetTags, ANameWithALineBreakNeverStarsAnotherPreset)
{
    writePreset ("Pads", "Warm");
    writePreset ("Pads", "Warm\nChoir");
    rescan();

    toggle ("Pads", "Warm\nChoir");
    EXPECT_TRUE (starred ("Pads", "Warm\nChoir"));
    EXPECT_FALSE (bytesOf (processor.starFile).contains ("Pads||Warm"));

    rescan();
    EXPECT_FALSE (starred ("Pads", "Warm"));
}

TEST_F (PresetTags, AStarFileThatCannotBeWrittenKeepsTheFlagInMemoryOnly)
{
    writePreset ("Pads", "A");

    // A folder where "Star.txt" belongs: unreadable and unwritable for anyone.
    ASSERT_TRUE (processor.starFile.createDirectory());
    rescan();
    EXPECT_FALSE (starred ("Pads", "A"));

    toggle ("Pads", "A");
    EXPECT_TRUE (starred ("Pads", "A"));
    EXPECT_TRUE (processor.starFile.isDirectory());
    EXPECT_TRUE (dialogs.shown().empty());

    rescan();
    EXPECT_FALSE (starred ("Pads", "A"));

    // Without a bank root nothing is written, and no root is made.
    ASSERT_TRUE (root.deleteRecursively());
    toggle ("Pads", "A");
    EXPECT_FALSE (root.exists());
}

//==============================================================================
namespace
{

using testing_support::TableRow;
using testing_support::rowsOf;
using testing_support::letFolderTimesSettle;
using testing_support::rewriteTagsInPlace;

// Long enough after a change for the library to trust a stamp alone.
constexpr juce::int64 settled = PresetTagCache::settleNanoseconds + 1000000000;

juce::int64 changedNanos (const juce::File& file)
{
    const auto stamp = PresetPaths::stampOf (file);
    return stamp.changedSeconds * 1000000000 + stamp.changedNanos;
}

// The latest status change of anything under the folder, itself included.
juce::int64 lastChangeUnder (const juce::File& folder)
{
    auto latest = changedNanos (folder);
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        latest = juce::jmax (latest, changedNanos (entry));
    return latest;
}

using testing_support::setModified;
using testing_support::writeInPlace;
using testing_support::expectTablesOfAFreshRead;

} // namespace

// A preset that another program writes over in place (a copy over it, a sync
// tool, a backup restore) changes no time of its bank folder. The next scan
// still gives its new tags, and the preset table its new place by date, from
// a listing kept from before as well as from one made from the scan's banks;
// only that file is read again.
TEST_F (PresetTags, APresetRewrittenInPlaceShowsItsNewTagsAndDateAtTheNextScan)
{
    const juce::int64 t0 = 1700000000000;
    enum class Rewrite { wholeFile, tagBytes };
    struct Case { const char* what; Rewrite how; juce::int64 modified; juce::StringArray byDate; };
    const std::vector<Case> cases = {
        { "copied over, now the newest",       Rewrite::wholeFile, t0 + 5000, { "Mid", "New", "Old" } },
        { "tag bytes patched, now the oldest", Rewrite::tagBytes,  t0 - 5000, { "New", "Old", "Mid" } },
        // Size and modification time as before: only the status-change time
        // tells that the file changed.
        { "restored with its own time",        Rewrite::tagBytes,  t0 + 1000, { "New", "Mid", "Old" } },
    };
    const auto bankOf = [] (size_t c) { return "Case " + juce::String ((int) c); };

    for (size_t c = 0; c < cases.size(); ++c)
    {
        setModified (writePreset (bankOf (c), "Old", { 1, 0, 0, 0, 0, 0 }), t0);
        setModified (writePreset (bankOf (c), "Mid", { 2, 0, 0, 0, 0, 0 }), t0 + 1000);
        setModified (writePreset (bankOf (c), "New", { 4, 0, 0, 0, 0, 0 }), t0 + 2000);
    }

    // Every scan comes long after any change but the rewrites, as far as the
    // cache can tell: nothing is read again for being recent.
    const auto settledAt = lastChangeUnder (root) + settled;
    processor.presetTagCache.setClock ([settledAt] { return settledAt; });
    rescan();

    for (size_t c = 0; c < cases.size(); ++c)
    {
        const auto& k = cases[c];
        SCOPED_TRACE (k.what);
        const auto bank = bankOf (c);
        const auto folder = root.getChildFile (bank);
        const auto mid = folder.getChildFile ("Mid.prm");

        processor.bankName = bank;
        processor.loadPresetTable();
        ASSERT_EQ (processor.presetNamesByDate, juce::StringArray ({ "New", "Mid", "Old" }));
        ASSERT_EQ (setTags (*find (bank, "Mid")), std::vector<int> { 1 });

        const auto folderBefore = PresetPaths::stampOf (folder);
        const auto inodeBefore = PresetPaths::stampOf (mid).inode;
        if (k.how == Rewrite::wholeFile)
            writeInPlace (mid, presetBytes (fromMasks ({ 0, 0, 0, 0, 0, 1024 }), 500));
        else
            rewriteTagsInPlace (mid, { 0, 0, 0, 0, 0, 1024 });
        setModified (mid, k.modified);
        ASSERT_EQ (PresetPaths::stampOf (folder), folderBefore);
        ASSERT_EQ (PresetPaths::stampOf (mid).inode, inodeBefore);

        const auto listings = processor.presetTagCache.foldersListed();
        processor.loadPresetTable();
        EXPECT_EQ (processor.presetNamesByDate, k.byDate) << "kept listing";

        rescan();
        EXPECT_EQ (processor.presetTagCache.foldersReadByLastRefresh(), 0);
        EXPECT_EQ (processor.presetTagCache.filesReadByLastRefresh(), 1);
        EXPECT_EQ (setTags (*find (bank, "Mid")), std::vector<int> { 65 });

        processor.bankName = bankOf ((c + 1) % cases.size());
        processor.loadPresetTable();
        processor.bankName = bank;
        processor.loadPresetTable();
        EXPECT_EQ (processor.presetNamesByDate, k.byDate) << "listing from the scan";
        EXPECT_EQ (processor.presetNames, juce::StringArray ({ "Mid", "New", "Old" }));
        EXPECT_EQ (processor.presetTagCache.foldersListed(), listings);

        expectTablesOfAFreshRead (processor);
    }
}

// Every file is asked for its status at each scan and read again only when
// it changed: an unchanged library reads no file. What changed within a
// clock tick of the coarsest file systems (and a margin) of the scan that read
// it is read once more at the next.
TEST_F (PresetTags, AScanReadsAgainOnlyTheFilesThatChanged)
{
    for (auto* bank : { "A", "B", "C" })
        for (auto* preset : { "One", "Two" })
            writePreset (bank, preset);
    const auto two = root.getChildFile ("B/Two.prm");

    // The scan's clock, this many seconds after the last change on disk (it
    // never goes back).
    double secondsAfter = 0;
    processor.presetTagCache.setClock ([&] { return lastChangeUnder (root) + (juce::int64) (secondsAfter * 1.0e9); });
    processor.presetTagCache.clear();

    struct Step { const char* what; double secondsAfterLastChange; std::function<void()> change; int foldersRead, filesRead; };
    const std::vector<Step> steps = {
        { "first scan",                     0.1, [] {},                                                      3, 6 },
        { "unchanged, all recent",          0.1, [] {},                                                      3, 6 },
        // A FAT or exFAT stick stamps times in two-second steps: a rewrite
        // in place of the same size, later in the tick, would leave the
        // stamp as it is, so nothing read within the tick is trusted yet.
        { "unchanged, in a two-second tick", 1.9, [] {},                                                     3, 6 },
        { "unchanged, still in the tick",   1.9, [] {},                                                      3, 6 },
        { "unchanged, settled",             3.1, [] {},                                                      3, 6 },
        { "unchanged",                      3.1, [] {},                                                      0, 0 },
        { "B/Two rewritten in place",       3.1, [&] { rewriteTagsInPlace (two, { 8, 0, 0, 0, 0, 0 }); },     0, 1 },
        { "unchanged again",                3.1, [] {},                                                      0, 0 },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        secondsAfter = step.secondsAfterLastChange;
        rescan();
        EXPECT_EQ (processor.presetTagCache.foldersReadByLastRefresh(), step.foldersRead);
        EXPECT_EQ (processor.presetTagCache.filesReadByLastRefresh(), step.filesRead);
    }

    EXPECT_EQ (setTags (*find ("B", "Two")), std::vector<int> { 3 });
}

// A library large enough to be asked about on several threads (when the
// process may use several cores): after presets are rewritten in place across
// many banks, the tag table and a big bank's date order are those a read of
// everything gives.
TEST_F (PresetTags, ALargeLibraryGivesTheTablesOfAFreshReadAfterRewritesInPlace)
{
    const juce::int64 t0 = 1700000000000;
    const auto bankOf = [] (int b) { return "Bank " + juce::String (b).paddedLeft ('0', 2); };
    const auto presetOf = [] (int p) { return "Preset " + juce::String (p).paddedLeft ('0', 4); };

    for (int b = 0; b < 40; ++b)
        for (int p = 0; p < 10; ++p)
            writePreset (bankOf (b), presetOf (p), { b, p, 0, 0, 0, 0 });
    for (int p = 0; p < 2500; ++p)
        setModified (writePreset ("Big", presetOf (p), { p % 2048, 0, 0, 0, 0, 0 }), t0 + 1000 * p);

    const auto settledAt = [this] { return lastChangeUnder (root) + settled; };
    auto clock = settledAt();
    processor.presetTagCache.setClock ([&clock] { return clock; });
    rescan();
    processor.bankName = "Big";
    processor.loadPresetTable();
    ASSERT_EQ (processor.presetNamesByDate[0], presetOf (2499));

    // One preset in every fourth bank, and three of the big bank (one of them
    // now the newest, one the oldest), rewritten in place.
    int rewritten = 0;
    for (int b = 0; b < 40; b += 4, ++rewritten)
        rewriteTagsInPlace (root.getChildFile (bankOf (b)).getChildFile (presetOf (b % 10) + ".prm"), { 0, 0, 0, 0, 0, 7 });
    const auto big = root.getChildFile ("Big");
    for (const auto& [p, modified] : { std::pair { 10, t0 + 9000000 }, std::pair { 2000, t0 - 1000 }, std::pair { 1234, t0 + 1234000 } })
    {
        rewriteTagsInPlace (big.getChildFile (presetOf (p) + ".prm"), { 0, 0, 0, 0, 0, 9 });
        setModified (big.getChildFile (presetOf (p) + ".prm"), modified);
        ++rewritten;
    }
    clock = settledAt();

    processor.loadPresetTable();
    const auto byDate = processor.presetNamesByDate;
    EXPECT_EQ (byDate[0], presetOf (10));
    EXPECT_EQ (byDate[byDate.size() - 1], presetOf (2000));

    rescan();
    EXPECT_EQ (processor.presetTagCache.foldersReadByLastRefresh(), 0);
    EXPECT_EQ (processor.presetTagCache.filesReadByLastRefresh(), rewritten);
    expectTablesOfAFreshRead (processor);
}

// A program that writes a preset through a memory mapping changes its bytes
// without giving it new times, as a change within the clock tick of the last
// read does. While that read was within a second of the file's last change,
// the next scan reads the file again and finds its new tags.
TEST_F (PresetTags, AFileChangedWithoutANewStampIsReadAgainWhileItsChangeIsRecent)
{
    const auto file = writePreset ("Keys", "Mapped", { 1, 0, 0, 0, 0, 0 });
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (fd, 0);
    const auto size = (size_t) file.getSize();
    auto* mapped = static_cast<char*> (::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ::close (fd);
    ASSERT_NE (mapped, MAP_FAILED);

    const auto writeTags = [&] (int mask)
    {
        const auto bytes = presetBytes (fromMasks ({ mask, 0, 0, 0, 0, 0 }));
        std::memcpy (mapped + tagOffset, static_cast<const char*> (bytes.getData()) + tagOffset, 24);
    };

    // The first write through the mapping gives the file its new times; the
    // scans come a moment later.
    writeTags (2);
    const auto stamp = PresetPaths::stampOf (file);
    const auto changed = changedNanos (file);
    processor.presetTagCache.setClock ([changed] { return changed + 100000000; });
    rescan();
    EXPECT_EQ (setTags (*find ("Keys", "Mapped")), std::vector<int> { 1 });

    writeTags (4);
    if (PresetPaths::stampOf (file) != stamp)
    {
        ::munmap (mapped, size);
        GTEST_SKIP() << "the second write through the mapping gave the file new times";
    }

    rescan();
    EXPECT_EQ (processor.presetTagCache.filesReadByLastRefresh(), 1);
    EXPECT_EQ (setTags (*find ("Keys", "Mapped")), std::vector<int> { 2 });

    // Once settled, it is read no more.
    processor.presetTagCache.setClock ([changed] { return changed + settled; });
    rescan();
    rescan();
    EXPECT_EQ (processor.presetTagCache.filesReadByLastRefresh(), 0);
    EXPECT_EQ (setTags (*find ("Keys", "Mapped")), std::vector<int> { 2 });
    ::munmap (mapped, size);
}

// The scan keeps what it read and reads again only changed bank folders; after
// every kind of change its table is the one a scan reading everything makes.
TEST_F (PresetTags, AScanAfterEachChangeEqualsAFullScan)
{
    writePreset ("Keys", "Piano", { 1, 0, 0, 0, 0, 0 });
    writePreset ("Keys", "Organ", { 2, 0, 0, 0, 0, 0 });
    writePreset ("Pads", "Warm", { 4, 0, 0, 0, 0, 0 });
    writePreset ("Pads", "Cold", { 0, 8, 0, 0, 0, 0 });
    writePreset ("Bass", "Sub", { 0, 0, 16, 0, 0, 0 });
    writeStars ("Pads||Warm\nKeys||Organ\n");
    letFolderTimesSettle (processor.presetTagCache);
    rescan();

    struct Step { const char* what; std::function<void()> change; };
    const std::vector<Step> steps = {
        { "nothing", [] {} },
        { "add a preset", [&] { writePreset ("Keys", "EP", { 0, 0, 0, 32, 0, 0 }); } },
        { "delete a preset", [&] { ASSERT_TRUE (root.getChildFile ("Keys/Piano.prm").deleteFile()); } },
        { "rename a bank", [&] { ASSERT_TRUE (root.getChildFile ("Pads").moveFileTo (root.getChildFile ("Strings"))); } },
        { "re-save with new tags", [&]
          {
              for (int p = 0; p < 6; ++p)
                  processor.setParameter (PARAM_CATEGORY_TAGS + p, ParameterEncoding::encodeTags (p == 5 ? 1024 : 0));
              processor.bankName = "Bass";
              ASSERT_TRUE (processor.SaveMasterPreset ("Sub", true));
          } },
        { "edit the star list", [&] { writeStars ("Strings||Cold\nBass||Sub\nKeys||EP\n"); } },
        // The table no longer in the banks' order when the scan writes over it.
        { "star a preset, which moves its record last", [&] { toggle ("Keys", "Organ"); } },
        { "add a bank", [&] { writePreset ("Brass", "Horn", { 0, 0, 0, 0, 64, 0 }); } },
        // A file changed moments after its folder was read: the folder's
        // stamp may not show it, so the folder is read again.
        { "change within the same second", [&]
          {
              writePreset ("Brass", "Tuba");
              rescan();
              rewriteTagsInPlace (root.getChildFile ("Brass/Horn.prm"), { 3, 3, 3, 3, 3, 3 });
          } },
        { "delete a bank", [&] { ASSERT_TRUE (root.getChildFile ("Keys").deleteRecursively()); } },
    };

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        rescan();
        const auto incremental = rowsOf (processor.presetTagTable);

        processor.presetTagTable.clear();
        processor.presetTagCache.clear();
        rescan();
        EXPECT_EQ (incremental, rowsOf (processor.presetTagTable));
        EXPECT_EQ (processor.presetTagCache.foldersReadByLastRefresh(), processor.bankCount);
    }

    // The last step's table, in full.
    using Row = TableRow;
    const auto strings = processor.bankNames.indexOf ("Strings");
    const auto bass = processor.bankNames.indexOf ("Bass");
    const auto brass = processor.bankNames.indexOf ("Brass");
    std::set<Row> expected = {
        { "Strings", "Warm", strings, { 2 }, false },
        { "Strings", "Cold", strings, { 14 }, true },
        { "Bass", "Sub", bass, { 65 }, true },
        { "Brass", "Horn", brass, { 0, 1, 11, 12, 22, 23, 33, 34, 44, 45, 55, 56 }, false },
        { "Brass", "Tuba", brass, {}, false },
    };
    const auto rows = rowsOf (processor.presetTagTable);
    EXPECT_EQ (std::set<Row> (rows.begin(), rows.end()), expected);
}

TEST_F (PresetTags, AScanReadsAgainOnlyTheBankFoldersThatChanged)
{
    for (auto* bank : { "A", "B", "C", "D" })
        writePreset (bank, "One");
    letFolderTimesSettle (processor.presetTagCache);

    struct Step { const char* what; std::function<void()> change; int foldersRead; };
    const std::vector<Step> steps = {
        { "first scan",             [] {},                                          4 },
        { "unchanged",              [] {},                                          0 },
        { "a preset added to B",    [&] { writePreset ("B", "Two"); },              1 },
        // B changed a moment ago: read again until its times have settled.
        { "unchanged, B recent",    [] {},                                          1 },
        { "settled",                [&] { letFolderTimesSettle (processor.presetTagCache); }, 1 },
        { "unchanged, all settled", [] {},                                          0 },
        { "a bank added",           [&] { writePreset ("E", "One"); },              1 },
        // The star list is no bank folder; E is still recent.
        { "star list changed",      [&] { writeStars ("A||One\n"); },               1 },
    };

    processor.presetTagCache.clear();

    for (auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        rescan();
        EXPECT_EQ (processor.presetTagCache.foldersReadByLastRefresh(), step.foldersRead);
    }

    EXPECT_TRUE (starred ("A", "One"));
    EXPECT_NE (find ("B", "Two"), nullptr);
}

namespace
{

// For as long as it lives, the process can open only `spare` more file
// descriptors, as when it has nearly used up its limit (EMFILE): the soft
// limit is lowered, and every free descriptor number under it but `spare` is
// taken. Only this thread opens files meanwhile.
class DescriptorBudget
{
public:
    explicit DescriptorBudget (int spare)
    {
        int highest = 0;
        for (const auto& entry : juce::File ("/proc/self/fd").findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            highest = juce::jmax (highest, entry.getFileName().getIntValue());

        EXPECT_EQ (::getrlimit (RLIMIT_NOFILE, &before), 0);
        auto lowered = before;
        lowered.rlim_cur = (rlim_t) (highest + 1 + spare);
        EXPECT_EQ (::setrlimit (RLIMIT_NOFILE, &lowered), 0);

        for (int fd; (fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back (fd);

        for (int i = 0; i < spare && ! taken.empty(); ++i)
        {
            ::close (taken.back());
            taken.pop_back();
        }
    }

    ~DescriptorBudget()
    {
        for (auto fd : taken)
            ::close (fd);
        ::setrlimit (RLIMIT_NOFILE, &before);
    }

private:
    struct rlimit before {};
    std::vector<int> taken;

    JUCE_DECLARE_NON_COPYABLE (DescriptorBudget)
};

// Every preset the cache's banks hold, with its tags, in their order.
juce::StringArray presetsOf (const PresetTagCache& cache)
{
    juce::StringArray presets;
    for (const auto& bank : cache.banks())
    {
        for (const auto& preset : bank.presets)
        {
            juce::String tags;
            for (size_t t = 0; t < preset.tags.size(); ++t)
                if (preset.tags[t])
                    tags << " " << (int) t;
            presets.add (bank.name + "/" + preset.name + ":" + tags);
        }
    }
    return presets;
}

} // namespace

// A preset file or a bank folder that could not be opened for a moment (the
// process out of descriptors, say) gave the scan or the listing nothing,
// while its stamp did not change. It is read again at the next scan or
// listing, which give what a fresh read does.
TEST_F (PresetTags, WhatCouldNotBeOpenedForAMomentIsReadAgainAtTheNextScan)
{
    writePreset ("Keys", "Piano", { 1, 0, 0, 0, 0, 0 });
    writePreset ("Keys", "Organ", { 2, 0, 0, 0, 0, 0 });
    const auto piano = root.getChildFile ("Keys/Piano.prm");

    // The descriptors each look needs: the bank root, held; its listing, or a
    // bank folder's, while it lasts; a bank folder, held while it is looked
    // at; a preset file, while it is read.
    struct Case
    {
        const char* what;
        std::function<void (PresetTagCache&)> before;
        int spare;
        bool listing;   // the preset table's listing rather than the tag scan
    };
    const std::vector<Case> cases = {
        { "a preset rewritten in place, then not opened", [&] (PresetTagCache& cache)
          {
              cache.refresh (root);
              rewriteTagsInPlace (piano, { 4, 0, 0, 0, 0, 0 });
          }, 2, false },
        { "a bank folder not listed by the scan", [] (PresetTagCache&) {}, 2, false },
        { "a bank folder not listed for the preset table", [] (PresetTagCache&) {}, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PresetTagCache cache;
        const PresetTagCache::PresetOrders* orders = nullptr;
        const auto look = [&] (PresetTagCache& cacheToLook)
        {
            if (c.listing)
                orders = cacheToLook.listBank (root, "Keys");
            else
                cacheToLook.refresh (root);
        };
        const auto seen = [&] (const PresetTagCache& cacheLooked) -> std::string
        {
            if (! c.listing)
                return presetsOf (cacheLooked).joinIntoString (" | ").toStdString();
            if (orders == nullptr)
                return "no listing";
            return (orders->newestFirst.joinIntoString (",") + " | " + orders->byName.joinIntoString (",")).toStdString();
        };

        // Whatever changed before a look is long settled when it looks: only
        // stamps tell changes.
        letFolderTimesSettle (cache);
        c.before (cache);
        letFolderTimesSettle (cache);

        PresetTagCache fresh;
        look (fresh);
        const auto expected = seen (fresh);

        {
            const DescriptorBudget budget (c.spare);
            look (cache);
        }
        ASSERT_NE (seen (cache), expected) << "nothing failed to open";

        look (cache);
        EXPECT_EQ (seen (cache), expected);
    }
}

// The star query looks the preset up instead of walking the table; it answers
// as the walk does, the first record of a name winning, before and after
// toggles move records to the end.
TEST_F (PresetTags, StarQueryAnswersAsAWalkOfTheTable)
{
    writePreset ("Old", "Pad");
    writePreset ("Old", "Lead");
    writePreset ("New", "Pad");
    writePreset ("New", juce::String::fromUTF8 ("MixedCase \xc3\x84"));
    writePreset ("New", "Bass");
    writeStars ("Old||Pad\nNew||Bass\n");
    rescan();

    const auto walk = [this] (const juce::String& bank, const juce::String& preset)
    {
        for (auto& r : processor.presetTagTable)
            if (r.bankName == bank && r.presetName == preset)
                return r.starred;
        return false;
    };
    // The find mode's lower-case names come from the same index.
    const auto expectSameAnswers = [&]
    {
        for (auto* bank : { "Old", "New", "None" })
            for (auto* preset : { "Pad", "Lead", "Bass", "None" })
                EXPECT_EQ (starred (bank, preset), walk (bank, preset)) << bank << "/" << preset;

        for (int i = 0; i < processor.presetTagTable.size(); ++i)
            EXPECT_EQ (processor.presetTagCache.lowerCaseName (processor.presetTagTable, i),
                       processor.presetTagTable[i].presetName.toLowerCase());
    };

    expectSameAnswers();

    // Bank "Old" renamed to "New": two records are "New/Pad", one starred.
    processor.renameStars ("Old", {}, "New", {});
    int pads = 0;
    for (auto& r : processor.presetTagTable)
        pads += (r.bankName == "New" && r.presetName == "Pad") ? 1 : 0;
    ASSERT_EQ (pads, 2);
    expectSameAnswers();

    // A toggle changes the first "New/Pad" and moves it last: the other is
    // first now.
    const bool firstWas = starred ("New", "Pad");
    toggle ("New", "Pad");
    EXPECT_EQ (processor.presetTagTable.getLast().starred, ! firstWas);
    expectSameAnswers();

    toggle ("New", "Lead");
    toggle ("New", "Bass");
    expectSameAnswers();
    EXPECT_TRUE (starred ("New", "Lead"));
    EXPECT_FALSE (starred ("New", "Bass"));

    // A table changed without the processor is noticed, as built by a scan
    // and after a toggle.
    processor.presetTagTable.remove (0);
    expectSameAnswers();
    rescan();
    processor.presetTagTable.remove (0);
    expectSameAnswers();
}
