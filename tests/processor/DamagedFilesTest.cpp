#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Start-up with damaged files in the settings folder: bytes that once sent
// JUCE's XML reader past the end of its text or into an endless loop. The
// processor must start, with what could be read.

namespace
{
// JUCE's binary settings form: "PROP", a count, then zero-ended keys and values.
std::string binarySettings (const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string bytes = "PROP";
    const auto n = (juce::int32) values.size();
    bytes.append (reinterpret_cast<const char*> (&n), 4);

    for (auto& [key, value] : values)
    {
        bytes.append (key).push_back ('\0');
        bytes.append (value).push_back ('\0');
    }

    return bytes;
}

class DamagedFiles : public ::testing::Test
{
protected:
    TempHome home;
    ScriptedDialogs dialogs;

    const juce::File settingsFolder = home.folder().getChildFile (".config/Velmorane/Kaleon");
    const juce::File settingsFile   = settingsFolder.getChildFile ("Kaleon.settings");
    const juce::File pluginsFile    = settingsFolder.getChildFile ("installedPlugins.xml");

    void write (const juce::File& file, const std::string& bytes)
    {
        settingsFolder.createDirectory();
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }
};

TEST_F (DamagedFiles, PluginListThatBrokeTheReaderGivesAnEmptyListWithoutScan)
{
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        { "instruction before text (endless loop)", "<?\?><s><?\?>L" },
        { "cut sequence at end (read past the end)", "<KNOWNPLUGINS>\xf0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        write (pluginsFile, c.bytes);

        auto p = std::make_unique<PluginProcessor>();

        EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);
        EXPECT_TRUE (p->scanStatus.isEmpty());   // no scan
    }
}

TEST_F (DamagedFiles, PluginListWithStrayInstructionIsStillRead)
{
    write (pluginsFile,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS>\r\n<?note x?>\r\n"
           "  <PLUGIN name=\"Tarvel\" format=\"VST\" category=\"Synth\" manufacturer=\"Velmorane\" version=\"1.0.0\""
           " file=\"/nowhere/Tarvel.so\" uniqueId=\"5461726c\" isInstrument=\"1\" fileTime=\"0\" infoUpdateTime=\"0\""
           " numInputs=\"0\" numOutputs=\"2\" isShell=\"0\" hasARAExtension=\"0\" uid=\"1\"/>\r\n</KNOWNPLUGINS>\r\n");

    auto p = std::make_unique<PluginProcessor>();

    ASSERT_EQ (p->knownPlugins.getNumTypes(), 1);
    EXPECT_EQ (p->knownPlugins.getTypes()[0].name, "Tarvel");
}

TEST_F (DamagedFiles, SettingsThatBrokeTheReaderStartAtTheDefaultScale)
{
    struct Case { const char* name; std::string bytes; bool setAside; };
    const Case cases[] = {
        { "broken sequence at end (read past the end)", "<PROPERTIES>\xff",                  true },
        { "instruction before text (endless loop)",     "<PROPERTIES><?\?>x",                 false },
        { "binary form, broken key",                    binarySettings ({ { "sc\xe2le", "0.75" } }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto aside = settingsFolder.getChildFile ("Kaleon.settings.damaged");
        aside.deleteFile();
        write (settingsFile, c.bytes);

        auto p = std::make_unique<PluginProcessor>();

        EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
        EXPECT_EQ (p->settings->getDoubleValue ("scale"), 0.5);
        EXPECT_EQ (aside.existsAsFile(), c.setAside);

        if (c.setAside)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept));
            EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        }

        // The file left behind is one the reader takes.
        juce::PropertiesFile again (settingsFile, juce::PropertiesFile::Options());
        EXPECT_EQ (again.getDoubleValue ("scale"), 0.5);
    }
}

TEST_F (DamagedFiles, SettingsWithStrayInstructionKeepTheirValues)
{
    write (settingsFile,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n<?note?>\n"
           "  <VALUE name=\"scale\" val=\"0.75\"/>\n  <VALUE name=\"tempo\" val=\"96.0\"/>\n</PROPERTIES>\n");

    auto p = std::make_unique<PluginProcessor>();

    EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.75f);
    EXPECT_EQ (p->settings->getValue ("tempo"), "96.0");
    EXPECT_FALSE (settingsFile.loadFileAsString().contains ("<?note"));
}

TEST_F (DamagedFiles, NestedXmlValueThatLoopedTheReaderOnSaveIsCleaned)
{
    // Saving as XML parses every value; this one held the endless loop.
    write (settingsFile, binarySettings ({ { "scale", "0.75" }, { "audioSetup", "<DEVICESETUP><?\?>x</DEVICESETUP>" } }));

    auto p = std::make_unique<PluginProcessor>();

    EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.75f);
    EXPECT_EQ (p->settings->getValue ("audioSetup"), "<DEVICESETUP>x</DEVICESETUP>");
    ASSERT_TRUE (p->settings->save());

    juce::PropertiesFile again (settingsFile, juce::PropertiesFile::Options());
    EXPECT_EQ (again.getDoubleValue ("scale"), 0.75);
}
}
