/*
 * Builds bank and program files on disk, puts a fake instrument with a chosen name into layer 0
 * and checks what the layer lists or reads from it. The name decides the behaviour: which folder
 * holds the banks, whether banks are folders or files, and whether parameters carry a program name
 * or a bank number. Bank and instrument names are also tried as path tricks, with decoy files
 * placed where a wrong lookup would find them. Results stay in the layer between calls, so several
 * tests plant old entries first to tell a cleared list from an untouched one.
 */
#include <gtest/gtest.h>

#include "platform/FileNames.h"
#include "platform/KaleonFolders.h"
#include "support/ProcessorFixture.h"

#include <string>
#include <vector>

// What a layer knows of its instrument's banks and programs: the bank list
// from the instrument's folders, the program files of one bank, the program
// names (also the one "Tetrin2" spells in its parameters) and the bank that
// "Ceranth 3" reports.

namespace
{

// Everything happens in layer 0, and a second call of host() within a test replaces the instrument
// of the first.
class HostedPrograms : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        stopTimers();
    }

    // A fake instrument in layer 0 under a catalogue name, as a load leaves it.
    FakeInstrument& host (const juce::String& name, int numParameters = 4, int numPrograms = 1)
    {
        juce::StringArray names;
        for (int i = 0; i < numParameters; ++i)
            names.add ("P" + juce::String (i));
        auto fake = std::make_unique<FakeInstrument> (names, numPrograms, name);
        // Taken before the move empties the pointer. The reference stays good only while layer 0
        // holds this instrument, so a test must not use it after calling host() again or
        // unloading.
        auto& ref = *fake;
        layer (0).hostedPlugin = std::move (fake);
        layer (0).pluginName = name;
        return ref;
    }

    static juce::File instrumentFolder (const juce::String& name)
    {
        return KaleonFolders::makerApplicationsFolder().getChildFile (name);
    }

    // A failed ASSERT here leaves only this helper; the calling test runs on with the folders made
    // so far.
    static void makeFolders (const juce::File& root, const std::vector<const char*>& names)
    {
        for (auto* n : names)
            ASSERT_TRUE (root.getChildFile (n).createDirectory().wasOk());
    }

    static void makeFiles (const juce::File& root, const std::vector<const char*>& names)
    {
        ASSERT_TRUE (root.createDirectory().wasOk());
        for (auto* n : names)
            ASSERT_TRUE (root.getChildFile (n).replaceWithText ("x"));
    }

    // Standard strings let the test framework compare the lists element by element, order and case
    // included, and print them readably on failure.
    static std::vector<std::string> asVector (const juce::StringArray& list)
    {
        std::vector<std::string> v;
        for (auto& s : list)
            v.push_back (s.toStdString());
        return v;
    }
};

using Names = std::vector<std::string>;

TEST_F (HostedPrograms, BankFolderInstrumentListsItsBankFoldersIgnoringCase)
{
    // "Tarvel2" keeps its banks as folders. Files beside the folders and
    // hidden folders: only folders count, hidden ones too.
    const auto root = instrumentFolder ("Tarvel2").getChildFile ("Bank Folder");
    makeFolders (root, { "b Pads", "A Bass", "c Keys", ".hidden" });
    ASSERT_TRUE (root.getChildFile ("notes.txt").replaceWithText ("x"));

    host ("Tarvel2");
    // Program names belong to a bank of the old list, so rebuilding the banks has to drop them as
    // well.
    layer (0).programFileNames.add ("stale");
    layer (0).rebuildBankList();

    EXPECT_EQ (asVector (layer (0).bankList), (Names { ".hidden", "A Bass", "b Pads", "c Keys" }));
    EXPECT_TRUE (layer (0).programFileNames.isEmpty());
}

TEST_F (HostedPrograms, CeranthKeepsItsBanksInItsOwnFolder)
{
    makeFolders (instrumentFolder ("Ceranth 3").getChildFile ("Ceranth3Banks"), { "Factory", "User" });
    // A decoy under the folder name that "Tarvel2" uses: "Wrong" would turn up if the layer looked
    // there for this instrument.
    makeFolders (instrumentFolder ("Ceranth 3").getChildFile ("Bank Folder"), { "Wrong" });

    host ("Ceranth 3");
    layer (0).rebuildBankList();
    EXPECT_EQ (asVector (layer (0).bankList), (Names { "Factory", "User" }));
}

TEST_F (HostedPrograms, BankFileInstrumentListsItsFxbFilesWithExtension)
{
    // "Ossel" is not a bank-folder instrument: it keeps ".fxb" files.
    const auto root = instrumentFolder ("Ossel").getChildFile ("Banks");
    // The extension matches in either case and stays in the listed name as it is spelled on disk.
    makeFiles (root, { "Pads.FXB", "Lead.fxb", "readme.txt", "Lead.fxp" });
    // A folder whose name ends in ".fxb" is no bank file and must not be listed.
    ASSERT_TRUE (root.getChildFile ("Folder.fxb").createDirectory().wasOk());

    host ("Ossel");
    layer (0).rebuildBankList();
    EXPECT_EQ (asVector (layer (0).bankList), (Names { "Lead.fxb", "Pads.FXB" }));
}

TEST_F (HostedPrograms, MissingOrEmptyBankRootKeepsTheListAndAnUnloadEmptiesIt)
{
    host ("Tarvel2");
    layer (0).bankList = juce::StringArray { "Earlier" };

    layer (0).rebuildBankList(); // no folder at all
    EXPECT_EQ (asVector (layer (0).bankList), (Names { "Earlier" }));

    // A folder that exists but holds no banks is treated like a missing one: the earlier list
    // stays.
    ASSERT_TRUE (instrumentFolder ("Tarvel2").getChildFile ("Bank Folder").createDirectory().wasOk());
    layer (0).rebuildBankList(); // an empty folder
    EXPECT_EQ (asVector (layer (0).bankList), (Names { "Earlier" }));

    layer (0).unloadPluginNow();
    EXPECT_TRUE (layer (0).bankList.isEmpty());
}

TEST_F (HostedPrograms, InstrumentNameOutsideItsFolderListsNothing)
{
    // A product name is used as one folder name only.
    makeFolders (KaleonFolders::makerApplicationsFolder().getChildFile ("Bank Folder"), { "Outside" });
    host ("../Velmorane");
    layer (0).rebuildBankList();
    EXPECT_TRUE (layer (0).bankList.isEmpty());
    // With no folder of its own, the instrument gives the listing no place to start from.
    EXPECT_EQ (layer (0).instrumentFolder(), juce::File());
}

TEST_F (HostedPrograms, ProgramFilesOfABankSortedWithoutExtension)
{
    const auto bank = instrumentFolder ("Tarvel2").getChildFile ("Bank Folder").getChildFile ("A Bass");
    makeFiles (bank, { "b.fxp", "A.fxp", "c.FXP", "notes.txt", "d.fxb" });
    // The listing does not descend into subfolders, so "e" must stay out of the result.
    ASSERT_TRUE (bank.getChildFile ("sub").getChildFile ("e.fxp").create().wasOk());

    host ("Tarvel2");
    layer (0).listProgramFiles ("A Bass");
    EXPECT_EQ (asVector (layer (0).programFileNames), (Names { "A", "b", "c" }));

    layer (0).listProgramFiles ("");
    EXPECT_TRUE (layer (0).programFileNames.isEmpty());
}

TEST_F (HostedPrograms, BankNameThatIsNoSinglePathComponentListsNothing)
{
    // The bank name comes from the instrument's parameters: it must not lead
    // the listing anywhere else.
    const auto root = instrumentFolder ("Tarvel2");
    makeFiles (root.getChildFile ("Bank Folder").getChildFile ("Inside"), { "ok.fxp" });
    // The decoys outside the bank folder hold real ".fxp" files, so a name that leads there would
    // produce an entry instead of an empty list.
    makeFiles (root.getChildFile ("Secret"), { "secret.fxp" });
    makeFiles (KaleonFolders::homeFolder().getChildFile ("elsewhere"), { "other.fxp" });

    host ("Tarvel2");
    for (auto* name : { "../Secret", "..", ".", "Inside/../../Secret", "/tmp", "a\\b" })
    {
        SCOPED_TRACE (name);
        // Planted on each round, so that a refused name has to clear the list and not merely
        // return early.
        layer (0).programFileNames.add ("stale");
        layer (0).listProgramFiles (name);
        EXPECT_TRUE (layer (0).programFileNames.isEmpty());
    }

    // The plain name still works, which shows that the empty results above come from the names and
    // not from a broken setup.
    layer (0).listProgramFiles ("Inside");
    EXPECT_EQ (asVector (layer (0).programFileNames), (Names { "ok" }));
}

TEST_F (HostedPrograms, BankNamesThatPathsReadOtherwiseListTheirOwnPrograms)
{
    // A leading "~" is no home folder here, a "\\" no separator: each bank
    // folder lists its own programs, and nothing of the home folder.
    const auto banks = instrumentFolder ("Tarvel2").getChildFile ("Bank Folder");
    // FileNames::child is needed to create these folders, because on POSIX systems
    // juce::File::getChildFile takes a leading "~" for the home folder.
    makeFiles (FileNames::child (banks, "~"), { "tilde.fxp" });
    makeFiles (FileNames::child (banks, "~Favourites"), { "fav.fxp" });
    makeFiles (FileNames::child (banks, "a\\b"), { "slash.fxp" });
    makeFiles (FileNames::child (banks, "   "), { "spaces.fxp" });
    // Would be listed as "home" if "~" were expanded.
    makeFiles (KaleonFolders::homeFolder(), { "home.fxp" });

    host ("Tarvel2");
    layer (0).rebuildBankList();
    EXPECT_EQ (asVector (layer (0).bankList), (Names { "   ", "a\\b", "~", "~Favourites" }));

    struct Row { const char* bank; const char* program; };
    for (const auto& row : { Row { "~", "tilde" }, Row { "~Favourites", "fav" }, Row { "a\\b", "slash" },
                             Row { "   ", "spaces" } })
    {
        SCOPED_TRACE (row.bank);
        layer (0).listProgramFiles (row.bank);
        EXPECT_EQ (asVector (layer (0).programFileNames), (Names { row.program }));
    }
}

TEST_F (HostedPrograms, ProgramNamesComeFromTheInstrument)
{
    EXPECT_EQ (layer (0).getHostedProgramName (0), "");

    auto& fake = host ("Tarvel", 4, 3);
    fake.changeProgramName (1, "Warm Pad");
    EXPECT_EQ (layer (0).getHostedProgramName (1), "Warm Pad");
    // The fake's own default names count from one, so index 2 gives "Program 3".
    EXPECT_EQ (layer (0).getHostedProgramName (2), "Program 3");
}

TEST_F (HostedPrograms, TetrinSpellsItsProgramNameInParameters)
{
    // Turns a character into a parameter value. The added half puts it midway between two codes:
    // 'B' is 66, giving 66.5 / 255.9, or about 0.2599, so a small float error cannot tip it to a
    // neighbouring letter.
    auto code = [] (char c) { return ((float) c + 0.5f) / 255.9f; };

    struct Row
    {
        const char* name;
        std::vector<float> values; // from parameter 210 on
        const char* expected;
    };
    // A code of zero or one above 127 ends the name: 0.6 * 255.9 is about 153, so "OK" stops
    // there. Without such an end the name stops after 28 characters, parameters 210 to 237,
    // although forty values are set.
    const Row rows[] {
        { "FourLetters", { code ('B'), code ('a'), code ('s'), code ('s'), 0.0f }, "Bass" },
        { "StopsAtFirstCode", { 0.0f, code ('x') }, "" },
        { "StopsAbove127", { code ('O'), code ('K'), 0.6f }, "OK" },
        { "Full28", std::vector<float> (40, code ('z')), "zzzzzzzzzzzzzzzzzzzzzzzzzzzz" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A new instrument for each row keeps letters of the row before from trailing into a
        // shorter name.
        auto& fake = host ("Tetrin2", 300, 4);
        for (size_t i = 0; i < row.values.size(); ++i)
            fake.setValueOf (210 + (int) i, row.values[i]);

        // The program number makes no difference, not even 99, which lies past the four programs.
        for (int program : { 0, 3, 99 })
            EXPECT_EQ (layer (0).getHostedProgramName (program), row.expected);
    }

    // An instrument with fewer parameters spells what it has.
    auto& small = host ("Tetrin2", 212, 1);
    // Parameters 210 and 211 are the last two, so the name ends with the parameter list and needs
    // no closing code.
    small.setValueOf (210, code ('H'));
    small.setValueOf (211, code ('i'));
    EXPECT_EQ (layer (0).getHostedProgramName (0), "Hi");
}

TEST_F (HostedPrograms, CeranthReportsItsBankOnAProgramChange)
{
    const auto programChange = juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true);
    const auto otherChange = juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true);

    auto& ceranth = host ("Ceranth 3", 730);
    ceranth.setValueOf (725, 0.5f); // 103.5, rounded away from zero
    layer (0).refreshUI = false;

    // Called directly, since host() does not register the layer as a listener. Parameter 725 is
    // already set, so an index still at 0 shows that this kind of change does not read the bank.
    layer (0).audioProcessorChanged (&ceranth, otherChange);
    EXPECT_EQ (layer (0).hostedBankIndex.load(), 0);
    EXPECT_TRUE (layer (0).refreshUI.load());

    layer (0).audioProcessorChanged (&ceranth, programChange);
    EXPECT_EQ (layer (0).hostedBankIndex.load(), 104);

    // Too few parameters: bank 0.
    auto& small = host ("Ceranth 3", 700);
    layer (0).audioProcessorChanged (&small, programChange);
    // The index was 104 before, so 0 has been written and is not just left over.
    EXPECT_EQ (layer (0).hostedBankIndex.load(), 0);

    // Another instrument's program change leaves the index, but still asks
    // the page to rebuild.
    layer (0).hostedBankIndex = 7;
    auto& other = host ("Tarvel", 730);
    // Set so that reading the bank from this instrument would move the index away from 7.
    other.setValueOf (725, 0.9f);
    // The calls above have raised the flag, so it is lowered to show that this one raises it
    // again.
    layer (0).refreshUI = false;
    layer (0).audioProcessorChanged (&other, programChange);
    EXPECT_EQ (layer (0).hostedBankIndex.load(), 7);
    EXPECT_TRUE (layer (0).refreshUI.load());
}

} // namespace
