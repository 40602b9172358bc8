#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "platform/KaleonFolders.h"
#include "processor/PluginProcessor.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <cstdlib>
#include <utility>
#include <vector>

TEST (KaleonFolders, MapsTheBaseFoldersUnderHome)
{
    TempHome home;
    auto h = home.folder();

    EXPECT_EQ (KaleonFolders::productFolder(), h.getChildFile (".local/share/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), h.getChildFile (".config/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::makerVstFolder(), h.getChildFile (".vst/Velmorane"));
    EXPECT_EQ (KaleonFolders::makerApplicationsFolder(), h.getChildFile (".local/share/Velmorane"));
}

TEST (KaleonFolders, FollowsAbsoluteXdgFoldersAndIgnoresRelativeOnes)
{
    TempHome home;
    auto data = home.folder().getChildFile ("data");
    auto config = home.folder().getChildFile ("conf");

    setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (KaleonFolders::productFolder(), data.getChildFile ("Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), config.getChildFile ("Velmorane/Kaleon"));

    setenv ("XDG_DATA_HOME", "relative/data", 1);
    setenv ("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ (KaleonFolders::productFolder(), home.folder().getChildFile (".local/share/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), home.folder().getChildFile (".config/Velmorane/Kaleon"));

    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CONFIG_HOME");
}

TEST (KaleonFolders, ReadsHomeAfreshOnEveryCall)
{
    TempHome first;
    auto a = KaleonFolders::productFolder();
    {
        TempHome second;
        EXPECT_NE (KaleonFolders::productFolder(), a);
        EXPECT_TRUE (KaleonFolders::productFolder().isAChildOf (second.folder()));
    }
    EXPECT_EQ (KaleonFolders::productFolder(), a);
}

// The environment's folders are UTF-8, as every Linux desktop writes them: a
// home or an XDG folder named with letters beyond ASCII holds the library
// the start finds (its banks, settings and instruments), and nothing is made
// beside it under a misread name.
TEST (KaleonFolders, AHomeOrXdgFolderNamedBeyondAsciiHoldsTheLibrary)
{
    struct Case { const char* what; const char* home; const char* data; const char* config; };
    const std::vector<Case> cases = {
        { "home",              "caf\xc3\xa9",              nullptr,                            nullptr },
        { "XDG data, config",  "plain",                    "Donn\xc3\xa9" "es",                "\xe8\xa8\xad\xe5\xae\x9a" },
        { "all three",         "\xc3\x85sa \xe2\x99\xaa",  "\xc3\x85sa/d\xc3\xa4t\xc3\xa4",    "\xc3\x85sa/k\xc3\xb6nfig" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome scratch;
        ScriptedDialogs dialogs;

        // A preset as an earlier start left it, to put into the user's bank.
        juce::MemoryBlock presetBytes;
        {
            PluginProcessor first;
            ASSERT_TRUE (first.bankFolder.getChildFile ("99 Default Preset/Default Preset.prm").loadFileAsData (presetBytes));
        }

        const auto under = [&] (const char* name) { return scratch.folder().getChildFile (juce::String::fromUTF8 (name)); };
        const auto home = under (c.home);
        const auto data = c.data != nullptr ? under (c.data) : home.getChildFile (".local/share");
        const auto config = c.config != nullptr ? under (c.config) : home.getChildFile (".config");

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        for (auto [variable, folder] : { std::pair { "XDG_DATA_HOME", c.data }, std::pair { "XDG_CONFIG_HOME", c.config } })
            if (folder != nullptr)
                setenv (variable, under (folder).getFullPathName().toRawUTF8(), 1);

        const auto bank = data.getChildFile ("Velmorane/Kaleon/Bank Folder/My Bank");
        ASSERT_TRUE (bank.createDirectory());
        ASSERT_TRUE (bank.getChildFile ("Warm Pad.prm").replaceWithData (presetBytes.getData(), presetBytes.getSize()));
        const auto settings = config.getChildFile ("Velmorane/Kaleon/Kaleon.settings");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                               "  <VALUE name=\"scale\" val=\"0.75\"/>\n"
                                               "  <VALUE name=\"pluginsType\" val=\"VST\"/>\n</PROPERTIES>\n"));
        ASSERT_TRUE (installTestInstrument ("Tarvel").isAChildOf (home));
        const auto entriesBefore = scratch.folder().findChildFiles (juce::File::findFilesAndDirectories, false).size();

        {
            PluginProcessor p;
            EXPECT_EQ (p.bankFolder.getFullPathName(), bank.getParentDirectory().getFullPathName());
            EXPECT_TRUE (p.bankNames.contains ("My Bank"));
            EXPECT_EQ (p.getParameter (PARAM_SCALE), 0.75f);
            ASSERT_EQ (p.knownPlugins.getNumTypes(), 1);
            EXPECT_EQ (p.knownPlugins.getTypes()[0].name, "Tarvel");
            EXPECT_TRUE (config.getChildFile ("Velmorane/Kaleon/installedPlugins.xml").existsAsFile());

            p.bankName = "My Bank";
            p.loadPresetTable();
            EXPECT_EQ (p.presetNames, juce::StringArray ("Warm Pad"));
        }

        EXPECT_EQ (scratch.folder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), entriesBefore);
        EXPECT_EQ (dialogs.messages(), juce::StringArray());
        EXPECT_TRUE (dialogs.shown().empty());
    }
}
