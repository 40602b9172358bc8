#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "platform/AtomicFile.h"
#include "processor/ChunkLayout.h"
#include "processor/PresetPaths.h"
#include "support/BankTree.h"
#include "support/FifoWatch.h"
#include "support/ProcessorFixture.h"
#include "support/ReadOnlyFolder.h"
#include "support/SparseFiles.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

// PASTE after COPY, of preset files that are far larger than a preset or that
// a load would refuse: the paste takes what a load would take and refuses,
// before it writes anything, what a load would refuse. Huge files are sparse,
// so they cost no disk; what the process reads while it pastes shows whether
// they were read.

namespace presetPasteTest
{

using namespace testing_support;

const juce::String keys = "01 Keys", pads = "02 Pads";

// Pasting a preset, however it is read, costs far less than this; a huge file
// read whole costs far more.
constexpr juce::int64 kSmallRead = 4 * 1024 * 1024;

// The header of a chunk (up to its values) that claims this many values and
// no instrument states.
juce::MemoryBlock headerClaiming (juce::int32 numValues)
{
    juce::MemoryOutputStream out;
    out.write ("ztvq", 4);
    for (auto value : { 0, 1, (int) numValues, NUM_LAYERS, 1 })
        out.writeInt (value);
    out.writeRepeatedByte (0, 64 + 4 * NUM_LAYERS);
    return out.getMemoryBlock();
}

class PresetPaste : public ProcessorFixture
{
protected:
    PresetPaste()
    {
        tree.emplace (processor);
        tree->makeBank (keys, { "Alpha" });
        tree->makeBank (pads, { "Warm" });
        processor.bankName = keys;
        processor.presetName = "Alpha";
        processor.setScale (0.5f);
        view = std::make_unique<SubhostView> (&processor);
    }

    ~PresetPaste() override
    {
        view.reset();
        processor.loadInProgress = false;
    }

    juce::File presetFile (const juce::String& bank, const juce::String& preset) const
    {
        return PresetPaths::presetFile (processor.bankFolder, bank, preset);
    }

    // Every entry under the bank root by its path and size: the huge files
    // are not read to compare them.
    std::map<juce::String, juce::int64> entries() const
    {
        std::map<juce::String, juce::int64> found;
        for (auto& entry : processor.bankFolder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            found[entry.getRelativePathFrom (processor.bankFolder)] = entry.isDirectory() ? -1 : entry.getSize();
        return found;
    }

    // COPY of bank / preset, then PASTE into the other bank.
    void copyThenPaste (const juce::String& bank, const juce::String& preset)
    {
        processor.bankName = bank;
        processor.presetName = preset;
        view->copyPreset();
        processor.bankName = pads;
        processor.presetName = "Warm";
        view->pastePreset();
    }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    static juce::String text (const std::string& s) { return juce::String::fromUTF8 (s.data(), (int) s.size()); }

    // Every file of both banks, by bank/name, with its bytes.
    std::map<juce::String, juce::MemoryBlock> bankFiles() const
    {
        std::map<juce::String, juce::MemoryBlock> found;
        for (const auto& bank : { keys, pads })
            for (const auto& f : processor.bankFolder.getChildFile (bank).findChildFiles (juce::File::findFiles, false, "*"))
                found[bank + "/" + f.getFileName()] = bytesOf (f);
        return found;
    }

    // Every file of both banks is the one expected, byte for byte, and no other is there.
    void expectBankFiles (const std::map<juce::String, juce::MemoryBlock>& expected) const
    {
        auto found = bankFiles();
        EXPECT_EQ (found.size(), expected.size());
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE (found.count (name) != 0 && found[name] == bytes) << name;
    }

    // Two presets "A sound" and "B sound" in "01 Keys" with different
    // sounds, so that a copy of one cannot pass for the other.
    std::pair<juce::File, juce::File> twoSounds()
    {
        processor.setParameter (1, 0.2f);
        auto a = tree->writePreset (keys, "A sound");
        processor.setParameter (1, 0.7f);
        return { a, tree->writePreset (keys, "B sound") };
    }

    juce::MemoryBlock goodChunk() const
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (presetFile (keys, "Alpha").loadFileAsData (bytes));
        return bytes;
    }

    std::optional<BankTree> tree;
    std::unique_ptr<SubhostView> view;
};

TEST_F (PresetPaste, AFileThatALoadRefusesIsRefusedBeforeAnythingIsWritten)
{
    const auto good = goodChunk();
    auto cutShort = good;
    cutShort.setSize (good.getSize() - 1);
    std::unique_ptr<FifoWatch> pipe;

    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        juce::String message;
    };

    const juce::String couldNotLoad = "Could not load Presert file: " + keys + "/Bad";
    const std::vector<Case> cases {
        { "2 GB of zeros",
          [] (const juce::File& f) { return makeSparseFile (f, {}, std::numeric_limits<int>::max()); },
          couldNotLoad },
        { "a good chunk in a file larger than any chunk",
          [&good] (const juce::File& f) { return makeSparseFile (f, good, 3'000'000'000LL); },
          couldNotLoad },
        { "a chunk one byte short",
          [&cutShort] (const juce::File& f) { return f.replaceWithData (cutShort.getData(), cutShort.getSize()); },
          "restoring chunk too short" },
        { "a pipe",
          [&pipe] (const juce::File& f) { pipe = std::make_unique<FifoWatch> (f); return pipe->made(); },
          couldNotLoad },
        { "a chunk that claims 500 million values, as long as it claims",
          [] (const juce::File& f) { return makeSparseFile (f, headerClaiming (500'000'000),
                                                            ChunkLayout::statesOffset (NUM_LAYERS, 500'000'000)); },
          couldNotLoad },
        { "a link whose target is gone",
          [this] (const juce::File& f) { return ::symlink (presetFile (keys, "Gone").getFullPathName().toRawUTF8(),
                                                           f.getFullPathName().toRawUTF8()) == 0; },
          couldNotLoad },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bad = presetFile (keys, "Bad");
        ASSERT_TRUE (c.make (bad));
        const auto before = entries();
        dialogs.clear();
        const auto readBefore = bytesReadByThisProcess();
        ASSERT_GE (readBefore, 0);

        copyThenPaste (keys, "Bad");

        EXPECT_LT (bytesReadByThisProcess() - readBefore, kSmallRead);
        EXPECT_EQ (dialogs.messages().joinIntoString ("; "), c.message);
        EXPECT_EQ (entries(), before) << "nothing is written, not even for a moment";
        EXPECT_FALSE (processor.loadInProgress);
        EXPECT_EQ (processor.presetName.get(), "Warm");

        if (pipe != nullptr)
        {
            EXPECT_FALSE (pipe->openedForReading());
            pipe.reset();
        }

        ASSERT_TRUE (bad.deleteFile());
    }
}

// What follows a chunk in its file is nothing a load reads: the copy is the
// chunk alone, and it loads as the original does.
TEST_F (PresetPaste, AGoodPresetWithAHugeTailIsPastedAsItsChunk)
{
    const auto good = goodChunk();
    ASSERT_TRUE (makeSparseFile (presetFile (keys, "Padded"), good, 2'000'000'000LL));
    const auto readBefore = bytesReadByThisProcess();
    ASSERT_GE (readBefore, 0);

    copyThenPaste (keys, "Padded");

    EXPECT_LT (bytesReadByThisProcess() - readBefore, kSmallRead);
    EXPECT_EQ (dialogs.messages().joinIntoString ("; "), "");
    juce::MemoryBlock copy;
    ASSERT_LT (presetFile (pads, "Padded_copy").getSize(), kSmallRead);
    ASSERT_TRUE (presetFile (pads, "Padded_copy").loadFileAsData (copy));
    EXPECT_TRUE (copy == good);
    EXPECT_EQ (processor.presetName.get(), "Padded_copy");
    EXPECT_TRUE (processor.loadInProgress);
}

// The copy's name is the preset's + "_copy", which must fit a file name's 255
// bytes with ".prm": of a longer name only as many whole characters from its
// start as leave room for "_copy" and a number, which a shortened name always
// carries (2 when it is free). A file already there is kept.
TEST_F (PresetPaste, ALongNameGivesWayToTheCopyMarkByWholeCharacters)
{
    const auto good = goodChunk();

    struct Row
    {
        const char* what;
        std::string preset, copy;
        std::string earlier = {}; // a file already there, which stays
    };

    const std::string whole (246, 'o'); // the longest name that fits beside "_copy.prm"
    const std::string cut (245, 'o');   // what of a longer name fits beside "_copy2.prm"
    const std::vector<Row> rows {
        { "246 bytes: the copy's name fills 255 bytes", whole, whole + "_copy" },
        { "247 bytes", whole + "a", cut + "_copy2" },
        { "249 bytes, the plain copy name of a shorter one there already", whole + "abc", cut + "_copy2",
          whole + "_copy" },
        { "249 bytes, its own numbered copy name there already", whole + "abc", cut + "_copy3", cut + "_copy2" },
        { "251 bytes, the longest a preset's file name allows", whole + "abcde", cut + "_copy2" },
        { "a 3-byte character across the cut", cut.substr (1) + "\xe2\x82\xac" "e", cut.substr (1) + "_copy2" },
        { "a 4-byte character ending at the cut", cut.substr (4) + "\xf0\x9f\x8e\xb9" "ee",
          cut.substr (4) + "\xf0\x9f\x8e\xb9" "_copy2" },
        { "a 2-byte character across the cut", cut.substr (1) + "\xc3\xa9" "x", cut.substr (1) + "_copy2" },
    };

    for (const auto& row : rows)
    {
        const auto preset = juce::String::fromUTF8 (row.preset.data(), (int) row.preset.size());
        const auto copy = juce::String::fromUTF8 (row.copy.data(), (int) row.copy.size());
        SCOPED_TRACE (row.what);
        // Written as Kaleon writes: JUCE's own writer has no room for its
        // temporary file's name beside a name this long.
        ASSERT_TRUE (writeFileAtomically (presetFile (keys, preset), good));
        const auto earlier = juce::String::fromUTF8 (row.earlier.data(), (int) row.earlier.size());
        if (earlier.isNotEmpty())
        {
            ASSERT_TRUE (writeFileAtomically (presetFile (pads, earlier), juce::String ("an earlier copy")));
        }
        dialogs.clear();
        processor.loadInProgress = false;

        copyThenPaste (keys, preset);

        EXPECT_EQ (dialogs.messages().joinIntoString ("; "), "");
        juce::MemoryBlock pasted;
        EXPECT_TRUE (presetFile (pads, copy).loadFileAsData (pasted));
        EXPECT_TRUE (pasted == good);
        EXPECT_EQ (processor.presetName.get(), copy);
        EXPECT_TRUE (processor.loadInProgress);
        juce::StringArray inPads;
        for (const auto& f : processor.bankFolder.getChildFile (pads).findChildFiles (juce::File::findFiles, false, "*"))
            inPads.add (f.getFileName());
        juce::StringArray expected { copy + ".prm", "Warm.prm" };
        if (earlier.isNotEmpty())
        {
            expected.add (earlier + ".prm");
            EXPECT_EQ (presetFile (pads, earlier).loadFileAsString(), "an earlier copy");
        }
        inPads.sort (false);
        expected.sort (false);
        EXPECT_EQ (inPads.joinIntoString ("; "), expected.joinIntoString ("; ")) << "no transit file is left";

        presetFile (keys, preset).deleteFile();
        presetFile (pads, copy).deleteFile();
        if (earlier.isNotEmpty())
            presetFile (pads, earlier).deleteFile();
    }
}

// A shortened copy name can be another preset's copy, or the source itself:
// the paste never writes over either, and takes the next free number after
// "_copy" (the name cut by whole characters to make room).
TEST_F (PresetPaste, AShortenedCopyNameThatIsTakenGivesTheNextFreeName)
{
    std::string e;
    for (int i = 0; i < 83; ++i)
        e += "\xc3\xa9";

    const auto [soundA, soundB] = twoSounds();
    ASSERT_NE (bytesOf (soundA), bytesOf (soundB));

    struct Paste
    {
        std::string preset;
        juce::File sound;
        juce::String intoBank;
        std::string copy;
    };
    const std::string sourceOwn = std::string (245, 'o') + "_copy2"; // 251 bytes: shortened, it is its own name
    const std::vector<Paste> pastes {
        { e + std::string (84, 'L'), soundA, pads, e + std::string (79, 'L') + "_copy2" },
        { e + std::string (79, 'L') + "AAAAA", soundB, pads, e + std::string (79, 'L') + "_copy3" },
        { sourceOwn, soundA, keys, std::string (245, 'o') + "_copy3" },
    };

    auto expected = bankFiles();

    for (const auto& paste : pastes)
    {
        SCOPED_TRACE (paste.preset.substr (paste.preset.size() - 12));
        ASSERT_TRUE (writeFileAtomically (presetFile (keys, text (paste.preset)), bytesOf (paste.sound)));
        expected[keys + "/" + text (paste.preset) + ".prm"] = bytesOf (paste.sound);
        dialogs.clear();
        processor.loadInProgress = false;

        processor.bankName = keys;
        processor.presetName = text (paste.preset);
        view->copyPreset();
        processor.bankName = paste.intoBank;
        view->pastePreset();

        EXPECT_EQ (dialogs.messages().joinIntoString ("; "), "");
        EXPECT_EQ (processor.presetName.get(), text (paste.copy));
        EXPECT_TRUE (processor.loadInProgress);
        expected[paste.intoBank + "/" + text (paste.copy) + ".prm"] = bytesOf (paste.sound);

        // Every preset is where it was, byte for byte, and the copy beside them.
        expectBankFiles (expected);
    }
}

// A copy's name is either plain (the preset's whole name + "_copy", which a
// later paste of the same preset replaces) or shortened, and a shortened one
// always carries a number (the first free from 2): it ends with a digit, a
// plain one with "_copy", so neither kind can ever stand for the other. Each
// paste below goes into "02 Pads" in turn; only the plain copy of the same
// preset is ever replaced.
TEST_F (PresetPaste, ShortenedAndPlainCopyNamesNeverMeet)
{
    const auto o = [] (size_t n) { return std::string (n, 'o'); };

    const auto [soundA, soundB] = twoSounds();
    ASSERT_NE (bytesOf (soundA), bytesOf (soundB));

    struct Paste
    {
        const char* what;
        std::string preset;
        juce::File sound;
        std::string copy;
    };
    const std::vector<Paste> pastes {
        { "249 bytes: shortened", o (246) + "abc", soundA, o (245) + "_copy2" },
        { "246 bytes: plain, the name the shortened copy would have had unnumbered", o (246), soundB,
          o (246) + "_copy" },
        { "the shortened one again", o (246) + "abc", soundB, o (245) + "_copy3" },
        { "the plain one again, with another sound: its copy is replaced", o (246), soundA, o (246) + "_copy" },
        { "named as the first shortened copy: shortened to it, taken twice", o (245) + "_copy2", soundB,
          o (245) + "_copy4" },
        { "a plain name that ends as a numbered copy", o (240) + "_copy2", soundA, o (240) + "_copy2_copy" },
        { "shortened to the plain one's cut", o (245) + "zzzz", soundB, o (245) + "_copy5" },
    };

    auto expected = bankFiles();

    for (const auto& paste : pastes)
    {
        SCOPED_TRACE (paste.what);
        ASSERT_TRUE (writeFileAtomically (presetFile (keys, text (paste.preset)), bytesOf (paste.sound)));
        expected[keys + "/" + text (paste.preset) + ".prm"] = bytesOf (paste.sound);
        dialogs.clear();
        processor.loadInProgress = false;

        copyThenPaste (keys, text (paste.preset));

        EXPECT_EQ (dialogs.messages().joinIntoString ("; "), "");
        EXPECT_EQ (processor.presetName.get(), text (paste.copy));
        expected[pads + "/" + text (paste.copy) + ".prm"] = bytesOf (paste.sound);

        // Every preset is where it was, byte for byte, and the copy beside them.
        expectBankFiles (expected);
    }
}

// A copy that cannot be written is told as a save that cannot be, and
// nothing is loaded.
TEST_F (PresetPaste, ACopyThatCannotBeWrittenIsTold)
{
    const auto before = entries();
    {
        const ReadOnlyFolder readOnly (processor.bankFolder.getChildFile (pads));
        ASSERT_TRUE (readOnly.holds());
        copyThenPaste (keys, "Alpha");
    }

    EXPECT_EQ (dialogs.messages().joinIntoString ("; "), "Could not save Presert file: 02 Pads/Alpha_copy");
    EXPECT_EQ (entries(), before);
    EXPECT_EQ (processor.presetName.get(), "Warm");
    EXPECT_FALSE (processor.loadInProgress);
}

} // namespace presetPasteTest
