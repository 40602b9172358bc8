/*
 * Saves presets through SaveMasterPreset into a real bank folder and checks the outcome from three
 * sides: the bytes on disk, the processor's flags and names, and the dialogs shown. Most tests put
 * the folder into some state, call edit() to give the sound a known unsaved state, save, and then
 * compare. A written file must equal a fresh getStateInformation chunk, while a refused or failed
 * save must leave flags, name and original state as edit() left them. The last two tests cover
 * putPresetNameIntoPars, which spells the preset and bank names into parameter slots, one byte per
 * slot.
 */
#include <gtest/gtest.h>

#include "params/ParameterEncoding.h"
#include "support/ProcessorFixture.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace
{

// Compared in full with the dialog text, followed by bank, slash and preset, so it has to match
// the processor's message letter for letter.
const char* const failurePrefix = "Could not save Presert file: ";

// Every file under a folder with its content, to show that nothing else was
// written.
std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;

    // Folders are listed too, so even an empty folder left behind by a save makes two snapshots
    // differ. A folder's entry keeps an empty block.
    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
    {
        juce::MemoryBlock data;
        if (f.existsAsFile())
            f.loadFileAsData (data);
        files[f.getRelativePathFrom (folder)] = std::move (data);
    }

    return files;
}

// A file that cannot be read gives an empty block, which shows up as a mismatch against a real
// chunk rather than as an error here.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

class PresetSave : public ProcessorFixture
{
protected:
    PresetSave()
    {
        // The names are set directly and no preset is loaded, so each test starts with an
        // existing, empty bank folder and a current preset that has no file yet.
        processor.bankName = "Synths";
        processor.presetName = "Lead";
        bankDir = processor.bankFolder.getChildFile ("Synths");
        bankDir.createDirectory();
    }

    // Marks the sound edited and changes it, so a written file can be told
    // from an older one.
    void edit (float volume)
    {
        processor.setParameter (PARAM_MASTER_VOLUME, volume);
        processor.presetEdited = true;
        // Cleared last, so that a true seen after the save comes from the save and not from the
        // parameter change above.
        processor.guiRebuildRequest = false;
    }

    // Serialises the processor as it is at the moment of the call. Tests call it after the save,
    // before anything else changes, so that it can equal the file.
    juce::MemoryBlock currentChunk()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    void writeOldPreset (const juce::File& file)
    {
        // The text is no chunk, so an untouched file is told from a rewritten one at once. A
        // failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE (file.replaceWithText ("old preset"));
    }

    // Needs edit() to have run first and originalBefore to be copied before the save. The preset
    // name must still be the fixture's "Lead", so a refused name must not have been taken over.
    void expectUnchangedAfterFailure (const SharedChunk& originalBefore)
    {
        EXPECT_TRUE (processor.presetEdited.load());
        EXPECT_FALSE (processor.guiRebuildRequest.load());
        EXPECT_EQ (processor.originalState, originalBefore);
        EXPECT_EQ (processor.presetName, "Lead");
    }

    juce::File bankDir;
};

} // namespace

//==============================================================================
TEST_F (PresetSave, EmptyNameSavesTheCurrentPresetIntoTheCurrentBank)
{
    edit (0.3f);
    // With an empty name the save falls back on presetName, here "Lead". No such file exists yet,
    // so no replace question is due.
    processor.SaveMasterPreset ({}, false);

    auto file = bankDir.getChildFile ("Lead.prm");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (contentOf (file), currentChunk());
    EXPECT_EQ (processor.presetName, "Lead");
    EXPECT_FALSE (processor.presetEdited.load());
    EXPECT_TRUE (processor.guiRebuildRequest.load());
    EXPECT_EQ (processor.originalState, contentOf (file));
    EXPECT_TRUE (dialogs.shown().empty());

    // Nothing but the preset itself is left in the bank.
    EXPECT_EQ (bankDir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetSave, ReplacingAnExistingPresetAsksUnlessForced)
{
    struct Case { const char* name; bool force; bool answerOk; bool asks; bool replaced; };
    const std::vector<Case> cases = {
        { "cancel",          false, false, true,  false },
        { "ok",              false, true,  true,  true },
        { "forced",          true,  false, false, true },
    };

    auto file = bankDir.getChildFile ("Lead.prm");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written anew in each round, because the "ok" round leaves a chunk in the file and the
        // next one needs the old text again.
        writeOldPreset (file);
        edit (0.7f);
        const auto originalBefore = processor.originalState;
        dialogs.clear();
        // An answer is queued only where a question is expected. In the "cancel" round the answer
        // is false, so the file keeps "old preset" and the sound stays marked as edited.
        if (c.asks)
            dialogs.queueOkCancel (c.answerOk);

        processor.SaveMasterPreset ("Lead", c.force);

        if (c.asks)
        {
            ASSERT_EQ (dialogs.shown().size(), 1u);
            EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::okCancel);
            EXPECT_EQ (dialogs.shown()[0].title, juce::String());
            EXPECT_EQ (dialogs.shown()[0].message, "preset Lead already exists. Replace ?");
        }
        else
        {
            EXPECT_TRUE (dialogs.shown().empty());
        }

        if (c.replaced)
        {
            EXPECT_EQ (contentOf (file), currentChunk());
            EXPECT_FALSE (processor.presetEdited.load());
            EXPECT_TRUE (processor.guiRebuildRequest.load());
        }
        else
        {
            EXPECT_EQ (file.loadFileAsString(), "old preset");
            expectUnchangedAfterFailure (originalBefore);
        }
    }
}

TEST_F (PresetSave, SavingUnderANewNameTakesThatName)
{
    edit (0.4f);
    processor.SaveMasterPreset ("Brass", false);

    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_TRUE (bankDir.getChildFile ("Brass.prm").existsAsFile());
    EXPECT_FALSE (bankDir.getChildFile ("Lead.prm").exists());
    EXPECT_EQ (processor.presetName, "Brass");
}

TEST_F (PresetSave, AMissingBankFolderIsMadeAgain)
{
    ASSERT_TRUE (bankDir.deleteRecursively());
    edit (0.2f);

    processor.SaveMasterPreset ("Lead", false);

    EXPECT_TRUE (bankDir.isDirectory());
    EXPECT_EQ (contentOf (bankDir.getChildFile ("Lead.prm")), currentChunk());
    EXPECT_FALSE (processor.presetEdited.load());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (PresetSave, AReadOnlyBankKeepsTheOldFileAndSaysSo)
{
    auto file = bankDir.getChildFile ("Lead.prm");
    writeOldPreset (file);
    // Takes away the right to create or replace entries in the folder. The old file keeps its own
    // rights, so the refusal has to come from the folder.
    ASSERT_EQ (::chmod (bankDir.getFullPathName().toRawUTF8(), 0555), 0);

    // Gives the rights back on every way out, including a failed assertion or the skip below.
    // Otherwise the folder's contents could not be deleted afterwards.
    struct RestoreRights
    {
        juce::File folder;
        ~RestoreRights() { ::chmod (folder.getFullPathName().toRawUTF8(), 0755); }
    } restore { bankDir };

    auto probe = bankDir.getChildFile ("probe");
    if (probe.create().wasOk())
    {
        probe.deleteFile();
        GTEST_SKIP() << "folder permissions are not enforced for this user (running as root?)";
    }

    edit (0.9f);
    const auto originalBefore = processor.originalState;
    // Forced, so no replace question joins the failure message in the dialog list.
    processor.SaveMasterPreset ("Lead", true);

    EXPECT_EQ (file.loadFileAsString(), "old preset");
    EXPECT_EQ (dialogs.messages(), juce::StringArray (juce::String (failurePrefix) + "Synths/Lead"));
    // Only the old preset may remain, with no half-written or temporary file beside it.
    EXPECT_EQ (bankDir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    expectUnchangedAfterFailure (originalBefore);
}

TEST_F (PresetSave, AnUnwritablePlaceSaysSoAndChangesNothing)
{
    // Blocks the save even where permissions are not enforced.
    struct Case { const char* name; std::function<void (const juce::File& bank)> block; };
    // The first case puts a plain file where the bank folder should be. The second makes
    // "Lead.prm" a folder that holds another one, so it is not empty and cannot simply be replaced
    // by a file.
    const std::vector<Case> cases = {
        { "bank is a file",   [] (const juce::File& bank) { bank.deleteRecursively(); bank.replaceWithText ("not a folder"); } },
        { "preset is a folder", [] (const juce::File& bank) { bank.getChildFile ("Lead.prm/inside").createDirectory(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bankDir.deleteRecursively();
        bankDir.createDirectory();
        c.block (bankDir);
        // Taken after the blocking step, so the obstacle itself belongs to the expected state.
        const auto before = snapshot (processor.bankFolder);

        edit (0.8f);
        const auto originalBefore = processor.originalState;
        dialogs.clear();
        processor.SaveMasterPreset ("Lead", true);

        EXPECT_EQ (dialogs.messages(), juce::StringArray (juce::String (failurePrefix) + "Synths/Lead"));
        EXPECT_EQ (snapshot (processor.bankFolder), before);
        expectUnchangedAfterFailure (originalBefore);
    }
}

TEST_F (PresetSave, NamesThatAreNoSingleFileNameAreRefused)
{
    struct Case { const char* bank; const char* preset; };
    const std::vector<Case> cases = {
        { "Synths", "../Escape" },
        { "Synths", "a/b" },
        { "Synths", ".." },
        { "Synths", "." },
        { "..", "Lead" },
        { "../..", "Lead" },
        { "Synths/../..", "Lead" },
        { "", "Lead" },
        { ".", "Lead" },
    };

    // Names with ".." would lead out of the bank folder, so the home folder is watched instead of
    // the bank folder alone. One snapshot serves all cases, since none may write anything.
    const auto before = snapshot (home.folder());

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bank) + " | " + c.preset);
        processor.bankName = c.bank;
        edit (0.6f);
        const auto originalBefore = processor.originalState;
        dialogs.clear();

        processor.SaveMasterPreset (c.preset, true);

        // The names appear in the message just as given: an empty bank with "Lead" ends in
        // "/Lead", and "Synths" with "../Escape" in "Synths/../Escape".
        EXPECT_EQ (dialogs.messages(), juce::StringArray (failurePrefix + juce::String (c.bank) + "/" + c.preset));
        expectUnchangedAfterFailure (originalBefore);
    }

    // An empty name stands for the current one, which must be valid as well.
    processor.bankName = "Synths";
    processor.presetName = "..";
    dialogs.clear();
    processor.SaveMasterPreset ({}, true);
    EXPECT_EQ (dialogs.messages(), juce::StringArray (juce::String (failurePrefix) + "Synths/.."));

    EXPECT_EQ (snapshot (home.folder()), before);
}

//==============================================================================
class PresetNameParameters : public ProcessorFixture {};

TEST_F (PresetNameParameters, NamesAreWrittenOneBytePerParameter)
{
    const juce::String fortyChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    // Twenty characters but forty bytes, so a limit counted in characters would let all of them
    // through. The first 31 bytes end in the middle of the sixteenth character.
    const juce::String multiByte = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 20);

    // Expected block: the bytes as byte / 256 (0 for those of 128 and above),
    // then 0, then spaces (0.125).
    auto block = [] (std::vector<int> bytes)
    {
        std::vector<float> v;
        for (auto b : bytes)
            v.push_back (b >= 128 ? 0.0f : (float) b / 256.0f);
        // A name of 31 bytes still leaves one slot for the closing 0. For "P" the block is 80 /
        // 256 = 0.3125, then 0, then thirty times 0.125. The length of 32 must cover NAME_SLOTS,
        // as the checks below index the block up to it.
        if (v.size() < 32)
            v.push_back (0.0f);
        while (v.size() < 32)
            v.push_back (0.125f);
        return v;
    };

    auto bytesOf = [] (const juce::String& s, int max)
    {
        std::vector<int> bytes;
        // The cast matters where char is signed: 0xc3 would arrive as -61, miss the test for 128
        // and above, and give a negative value instead of 0.
        for (auto* p = s.toRawUTF8(); *p != 0 && (int) bytes.size() < max; ++p)
            bytes.push_back ((unsigned char) *p);
        return bytes;
    };

    struct Case { const char* name; juce::String preset, bank; std::vector<float> presetBlock, bankBlock; };
    const std::vector<Case> cases = {
        { "Piano", "Piano", "Keys",
          block ({ 80, 105, 97, 110, 111 }), block ({ 75, 101, 121, 115 }) },
        { "40 characters", fortyChars, "B",
          block (bytesOf (fortyChars, 31)), block ({ 66 }) },
        { "empty bank", "P", "",
          block ({ 80 }), block ({}) },
        { "non-ASCII", juce::String::fromUTF8 ("Caf\xc3\xa9 Bar"), juce::String::fromUTF8 ("\xc3\x9c" "ber"),
          block ({ 67, 97, 102, 0xc3, 0xa9, 32, 66, 97, 114 }), block ({ 0xc3, 0x9c, 98, 101, 114 }) },
        // Fewer characters than bytes: the block takes bytes, never characters.
        { "two-byte characters", multiByte, "K",
          block (bytesOf (multiByte, 31)), block ({ 75 }) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Something other than the default filler everywhere, to see every write.
        for (int i = PARAM_PRESET_NAME; i < PARAM_BANK_NAME + NAME_SLOTS; ++i)
            processor.setParameter (i, 0.9f);
        // Taken after the filler is set, so changedSince reports only what putPresetNameIntoPars
        // alters.
        const auto before = storedValues();

        processor.presetName = c.preset;
        processor.bankName = c.bank;
        processor.putPresetNameIntoPars();

        for (int k = 0; k < NAME_SLOTS; ++k)
        {
            SCOPED_TRACE (k);
            // Plain equality is enough, because a byte divided by 256 is exact in a float.
            EXPECT_EQ (stored (PARAM_PRESET_NAME + k), c.presetBlock[(size_t) k]);
            EXPECT_EQ (stored (PARAM_BANK_NAME + k), c.bankBlock[(size_t) k]);
        }

        // No parameter outside the span from the first preset name slot to the last bank name slot
        // may move.
        for (auto i : changedSince (before))
            EXPECT_TRUE (i >= PARAM_PRESET_NAME && i < PARAM_BANK_NAME + NAME_SLOTS) << i;
    }
}

// Both bytes of the accented letter are stored as 0, the same value that closes a name. The slots
// hold 67, 97 and 102 over 256, then 0, so decoding stops after "Caf" although " Bar" is still
// stored behind it.
TEST_F (PresetNameParameters, NonAsciiEndsTheTextForAReader)
{
    processor.presetName = juce::String::fromUTF8 ("Caf\xc3\xa9 Bar");
    processor.putPresetNameIntoPars();

    float values[NAME_SLOTS];
    for (int k = 0; k < NAME_SLOTS; ++k)
        values[k] = stored (PARAM_PRESET_NAME + k);

    EXPECT_EQ (ParameterEncoding::decodeText (values, NAME_SLOTS), "Caf");
}
