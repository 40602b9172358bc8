#include <gtest/gtest.h>

#include "params/ParameterEncoding.h"
#include "support/ProcessorFixture.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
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

std::vector<int> setTags (const presetBankTag& record)
{
    std::vector<int> tags;
    for (int t = 0; t < 66; ++t)
        if (record.tags[(size_t) t])
            tags.push_back (t);
    return tags;
}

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
