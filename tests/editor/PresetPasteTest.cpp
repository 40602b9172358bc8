#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "processor/ChunkLayout.h"
#include "processor/PresetPaths.h"
#include "support/BankTree.h"
#include "support/FifoWatch.h"
#include "support/ProcessorFixture.h"
#include "support/SparseFiles.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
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

} // namespace presetPasteTest
