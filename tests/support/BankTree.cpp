/*
 * Builds a tree of preset files on disk and reads it back for comparison. The constructor empties
 * the root, so it must run before anything is written there. The preset bytes come from the live
 * processor, whose tag parameters are borrowed for each write and then put back. Failed file
 * writes are recorded as non-fatal test expectations, so the helpers carry on after one.
 */
#include "support/BankTree.h"

#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>

// The processor is held by reference and must outlive this object, while the root is a copy that
// does not follow later changes to bankFolder.
BankTree::BankTree (PluginProcessor& p) : processor (p), bankRoot (p.bankFolder)
{
    bankRoot.deleteRecursively();
    bankRoot.createDirectory();
}

juce::File BankTree::writePreset (const juce::String& bank, const juce::String& preset,
                                  const std::array<int, 6>& tagMasks, int ageSeconds)
{
    std::array<float, 6> before {};
    for (int i = 0; i < 6; ++i)
    {
        before[(size_t) i] = processor.getParameter (PARAM_CATEGORY_TAGS + i);
        processor.setParameter (PARAM_CATEGORY_TAGS + i, ParameterEncoding::encodeTags (tagMasks[(size_t) i]));
    }

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // The raw values go back without passing through encodeTags again, so the processor ends with
    // exactly the tags it had.
    for (int i = 0; i < 6; ++i)
        processor.setParameter (PARAM_CATEGORY_TAGS + i, before[(size_t) i]);

    // Joined as names: a bank or preset named "~..." is no home folder.
    auto file = FileNames::child (FileNames::child (bankRoot, bank), preset + ".prm");
    file.getParentDirectory().createDirectory();
    // Kaleon's own writer: JUCE's replaceWithData has no room beside a name of
    // full length for the temporary file it writes first.
    EXPECT_TRUE (writeFileAtomically (file, chunk)) << file.getFullPathName();

    if (ageSeconds != 0)
    {
        // Whole nanoseconds: the date order reads them.
        struct timespec now;
        clock_gettime (CLOCK_REALTIME, &now);
        now.tv_sec -= ageSeconds;
        // Access and modification time both get the shifted moment; an age of 60 lowers the
        // seconds by 60 and keeps the nanoseconds.
        const struct timespec times[2] { now, now };
        EXPECT_EQ (utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
    }

    return file;
}

void BankTree::makeBank (const juce::String& bank, const juce::StringArray& presets)
{
    FileNames::child (bankRoot, bank).createDirectory();
    for (auto& preset : presets)
        writePreset (bank, preset);
}

void BankTree::writeStars (const juce::StringArray& bankPresetPairs)
{
    // Two pairs give two lines, each ended by a newline; an empty list leaves a single newline.
    EXPECT_TRUE (processor.starFile.replaceWithText (bankPresetPairs.joinIntoString ("\n") + "\n"));
}

std::map<juce::String, juce::String> BankTree::snapshot() const
{
    // The map sorts by path, so two snapshots compare equal whatever order the folder search
    // returns.
    std::map<juce::String, juce::String> entries;
    for (auto& entry : bankRoot.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
    {
        const auto path = entry.getRelativePathFrom (bankRoot);
        if (entry.isDirectory())
        {
            entries[path] = "<dir>";
        }
        else
        {
            juce::MemoryBlock bytes;
            entry.loadFileAsData (bytes);
            entries[path] = bytes.toBase64Encoding();
        }
    }
    return entries;
}
