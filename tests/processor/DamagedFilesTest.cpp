#include <gtest/gtest.h>

#include "platform/XmlReading.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "support/FifoWatch.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/SparseFiles.h"
#include "support/TempHome.h"
#include "support/UnreadableFile.h"

#include <memory>
#include <sys/stat.h>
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

        // JUCE deletes a file it is asked to fill with nothing.
        if (bytes.empty())
        {
            file.deleteFile();
            ASSERT_TRUE (file.create().wasOk());
            return;
        }

        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    // Where a settings file that cannot be used is set aside.
    const juce::File settingsAside = settingsFolder.getChildFile ("Kaleon.settings.damaged");

    // A processor started over these settings bytes, nothing set aside before.
    std::unique_ptr<PluginProcessor> startWithSettings (const std::string& bytes)
    {
        settingsAside.deleteFile();
        write (settingsFile, bytes);
        return std::make_unique<PluginProcessor>();
    }

    // A settings file of the XML form whose "audioSetup" holds the given
    // elements nested, beside a "scale" of 0.75.
    static std::string settingsWithNestedValue (const std::string& value)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"scale\" val=\"0.75\"/>\n"
               "  <VALUE name=\"audioSetup\">" + value + "</VALUE>\n</PROPERTIES>\n";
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
        // Without its instruction the text is cut short, so it goes aside too.
        { "instruction before text (endless loop)",     "<PROPERTIES><?\?>x",                 true },
        { "binary form, broken key",                    binarySettings ({ { "sc\xe2le", "0.75" } }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = startWithSettings (c.bytes);
        const auto& aside = settingsAside;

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

// A stray instruction the reader skips is left where it is; one that text
// follows, on which the reader would loop, is taken out of the file.
TEST_F (DamagedFiles, SettingsWithStrayInstructionKeepTheirValues)
{
    struct Case { const char* name; std::string instruction; bool rewritten; };
    const Case cases[] = {
        { "between elements", "<?note?>\n",     false },
        { "before text",      "<?note?>text\n", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + c.instruction
                           + "  <VALUE name=\"scale\" val=\"0.75\"/>\n  <VALUE name=\"tempo\" val=\"96.0\"/>\n</PROPERTIES>\n";
        write (settingsFile, bytes);

        auto p = std::make_unique<PluginProcessor>();

        EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.75f);
        EXPECT_EQ (p->settings->getValue ("tempo"), "96.0");
        EXPECT_EQ (! settingsFile.loadFileAsString().contains ("<?note"), c.rewritten);
        EXPECT_FALSE (settingsAside.exists());
    }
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
// Elements nested depth levels deep, in text.
std::string nestedElements (int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string text;

    for (int i = 0; i < depth; ++i)
        text += open;

    for (int i = 0; i < depth; ++i)
        text += close;

    return text;
}

// A settings file as a run leaves it: both owners' keys, the device state
// nested as elements, a long state text.
std::string settingsAsARunLeavesThem()
{
    juce::XmlElement doc ("PROPERTIES");

    auto add = [&doc] (const char* name) -> juce::XmlElement&
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", name);
        return *e;
    };

    auto* device = add ("audioSetup").createNewChildElement ("DEVICESETUP");
    device->setAttribute ("deviceType", "ALSA");
    device->setAttribute ("audioOutputDeviceName", "Speakers");
    device->createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys");
    add ("filterState").setAttribute ("val", "24.VAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    add ("scale").setAttribute ("val", "0.75");
    add ("tempo").setAttribute ("val", "96");
    add ("windowX").setAttribute ("val", "40");

    return doc.toString().toStdString();
}

TEST_F (DamagedFiles, SettingsNestedPastTheLimitAreSetAsideAndStartAtTheDefaultScale)
{
    const int limit = XmlReading::maxDepth;
    const auto withValue = settingsWithNestedValue;
    const auto escaped = [] (int depth) { return "<VALUE name=\"audioSetup\" val=\"" + nestedElements (depth, "&lt;a&gt;", "&lt;/a&gt;") + "\"/>"; };
    const auto withEscaped = [&escaped] (int depth)
    {
        return "<PROPERTIES><VALUE name=\"scale\" val=\"0.75\"/>" + escaped (depth) + "</PROPERTIES>";
    };

    struct Case { const char* name; std::string bytes; bool setAside; };
    const Case cases[] = {
        // PROPERTIES and VALUE are two of the levels.
        { "at the limit",                       withValue (nestedElements (limit - 2)),                      false },
        { "one past the limit",                 withValue (nestedElements (limit - 1)),                      true },
        { "thirty thousand levels",             withValue (nestedElements (30000)),                          true },
        { "escaped value as deep as it may be", withEscaped (XmlReading::maxValueDepth),                     false },
        { "escaped value one past",             withEscaped (XmlReading::maxValueDepth + 1),                 true },
        { "escaped value thirty thousand deep", withEscaped (30000),                                         true },
        { "binary form, value one past",
          binarySettings ({ { "scale", "0.75" }, { "audioSetup", nestedElements (XmlReading::maxValueDepth + 1) } }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = startWithSettings (c.bytes);
        const auto& aside = settingsAside;

        EXPECT_EQ (p->getParameter (PARAM_SCALE), c.setAside ? 0.5f : 0.75f);
        EXPECT_EQ (aside.existsAsFile(), c.setAside);

        if (c.setAside)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept));
            EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
            EXPECT_FALSE (p->settings->containsKey ("audioSetup"));
        }
        else
        {
            // Saved with the deep value, the file stays within the limit.
            EXPECT_TRUE (p->settings->containsKey ("audioSetup"));
            ASSERT_TRUE (p->settings->save());
        }

        p.reset();
        EXPECT_TRUE (XmlReading::nestsWithin (settingsFile.loadFileAsString(), XmlReading::maxDepth));
        juce::PropertiesFile again (settingsFile, juce::PropertiesFile::Options());
        EXPECT_EQ (again.getDoubleValue ("scale"), c.setAside ? 0.5 : 0.75);
    }
}

// JUCE's properties file turns each value holding XML back into text with its
// single-line writer, as it loads the file and as a value is stored; that
// writer crashes on an element that follows text. Such a file is set aside
// before JUCE reads it, in each of the forms a value can take.
TEST_F (DamagedFiles, SettingsWithAnElementAfterTextAreSetAsideAndStartAtTheDefaultScale)
{
    const std::string trap = "<DEVICESETUP><a>6a><a><b/></a></a></DEVICESETUP>";
    const std::string harmless = "<DEVICESETUP><a/>tail</DEVICESETUP>";
    const auto nested = settingsWithNestedValue;
    const auto escaped = [] (const std::string& value)
    {
        return "<PROPERTIES><VALUE name=\"scale\" val=\"0.75\"/><VALUE name=\"audioSetup\" val=\""
               + juce::String (value).replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").toStdString()
               + "\"/></PROPERTIES>";
    };

    struct Case { const char* name; std::string bytes; bool setAside; };
    const Case cases[] = {
        { "nested in the file",                  nested (trap),                                               true },
        { "escaped in an attribute",             escaped (trap),                                              true },
        { "binary form",                         binarySettings ({ { "scale", "0.75" }, { "audioSetup", trap } }), true },
        { "text after the elements, nested",     nested (harmless),                                           false },
        { "text after the elements, escaped",    escaped (harmless),                                          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = startWithSettings (c.bytes);
        const auto& aside = settingsAside;
        EXPECT_EQ (p->getParameter (PARAM_SCALE), c.setAside ? 0.5f : 0.75f);
        EXPECT_EQ (aside.existsAsFile(), c.setAside);
        EXPECT_EQ (p->settings->containsKey ("audioSetup"), ! c.setAside);

        // Saved and read again (the save nests the value as elements), the
        // file still loads.
        p->settings->setValue ("windowX", 1);
        ASSERT_TRUE (p->settings->save());
        p.reset();
        juce::PropertiesFile again (settingsFile, juce::PropertiesFile::Options());
        EXPECT_EQ (again.getDoubleValue ("scale"), c.setAside ? 0.5 : 0.75);
    }
}

TEST_F (DamagedFiles, SettingsCutShortAreSetAsideInsteadOfOverwritten)
{
    const auto whole = settingsAsARunLeavesThem();
    const auto cutAfter = [&whole] (const std::string& marker, size_t extra = 0)
    {
        const auto at = whole.find (marker);
        EXPECT_NE (at, std::string::npos) << marker;
        return whole.substr (0, at + marker.size() + extra);
    };

    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        { "nothing left",                   std::string() },
        { "inside the declaration",         cutAfter ("<?xml ver") },
        { "after the root's start tag",     cutAfter ("<PROPERTIES>") },
        { "inside the nested device state", cutAfter ("<DEVICESETUP deviceType=\"AL") },
        { "inside a value",                 cutAfter ("val=\"24.VAAAA") },
        { "between two values",             cutAfter ("val=\"0.75\"/>") },
        { "after a nested closing tag",     cutAfter ("</DEVICESETUP>") },
        { "at the start of the last tag",   whole.substr (0, whole.rfind ("</") + 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = startWithSettings (c.bytes);
        const auto& aside = settingsAside;

        // As after a garbage file: the default scale, the cut file kept aside.
        EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
        EXPECT_FALSE (p->settings->containsKey ("tempo"));
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
    }
}

// Every place a settings file can be cut, through the store both owners open
// it with: what JUCE's properties reader reads of it is what the store holds
// (the whole file, with or without its last line end, and a file cut inside a
// closing tag, which the reader takes for closed); a cut from which the reader
// gets no value is set aside whole and the store starts empty.
TEST_F (DamagedFiles, EveryCutOfASettingsFileIsReadAsTheReaderReadsItOrSetAside)
{
    const auto whole = settingsAsARunLeavesThem();
    const auto aside = settingsFolder.getChildFile ("Kaleon.settings.damaged");
    const auto probe = home.folder().getChildFile ("probe.settings");
    int readCuts = 0;

    for (size_t length = 0; length <= whole.size(); ++length)
    {
        SCOPED_TRACE (length);
        aside.deleteFile();
        const auto bytes = whole.substr (0, length);
        write (settingsFile, bytes);

        // JUCE's own reader over the same bytes elsewhere (plain text, nothing
        // in it that could trouble the reader).
        write (probe, bytes);
        juce::PropertiesFile reader (probe, juce::PropertiesFile::Options());
        reader.setNeedsToBeSaved (false);

        const auto store = SettingsStore::open (settingsFile, juce::PropertiesFile::Options());

        if (reader.isValidFile() && reader.getAllProperties().size() > 0)
        {
            ++readCuts;
            EXPECT_FALSE (aside.exists());

            // Every value as the reader reads it, but the stored state, which
            // stays on disk unread: its key holds an empty text.
            auto expected = reader.getAllProperties();

            if (expected.containsKey ("filterState"))
                expected.set ("filterState", {});

            EXPECT_EQ (store->getAllProperties(), expected);
        }
        else
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept));
            EXPECT_EQ (kept, juce::MemoryBlock (bytes.data(), bytes.size()));
            EXPECT_EQ (store->getAllProperties().size(), 0);
        }
    }

    // The whole file, its last line end left out, and a cut inside each
    // closing tag at the end of the elements still open (the last closing tag
    // and the ones of the nested device state).
    EXPECT_GT (readCuts, 2 + (int) std::string ("</PROPERTIES").size());
}

// A file that the reader reads whole, with every value, is used as it is:
// text after the last tag, or a cut inside the last closing tag, which the
// reader takes for closed. The start opens at the stored scale with no word
// and nothing set aside.
TEST_F (DamagedFiles, SettingsTheReaderReadsWholeStartWithTheirValuesAndNoWord)
{
    const std::string stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                               "  <VALUE name=\"pluginsType\" val=\"VST\"/>\n  <VALUE name=\"scale\" val=\"0.75\"/>\n"
                               "</PROPERTIES>\n";
    const auto lastTag = stored.rfind ("</PROPERTIES>");

    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        { "a line of text after the last tag", stored + "a line of text\n" },
        { "markup after the last tag",         stored + "<unclosed \"\n" },
        { "cut inside the last closing tag",   stored.substr (0, lastTag + std::string ("</PROPERTIE").size()) },
        { "cut just after its \"</\"",         stored.substr (0, lastTag + 2) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.clear();
        auto p = startWithSettings (c.bytes);

        EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.75f);
        EXPECT_EQ (p->settings->getDoubleValue ("scale"), 0.75);
        EXPECT_EQ (p->settings->getValue ("pluginsType"), "VST");
        EXPECT_TRUE (dialogs.shown().empty());
        EXPECT_FALSE (settingsAside.exists());

        // Saved from here on as the writer writes it, with the same values.
        p->setScale (0.625f);
        p.reset();
        juce::PropertiesFile again (settingsFile, juce::PropertiesFile::Options());
        EXPECT_EQ (again.getDoubleValue ("scale"), 0.625);
        EXPECT_EQ (again.getValue ("pluginsType"), "VST");
    }
}

// "<?" inside a value (a session's path, say) is text to the reader, escaped
// as JUCE writes it or not: the value is kept as it is, and so is the file.
TEST_F (DamagedFiles, AnInstructionInsideAValueIsKeptAsItIs)
{
    struct Case { const char* name; std::string attribute; };
    const Case cases[] = {
        { "escaped, as JUCE writes it", "/home/u/a&lt;?x?&gt;b.ksess" },
        { "as it stands",               "/home/u/a<?x?>b.ksess" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsAside.deleteFile();
        const auto bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                           "  <VALUE name=\"lastStateFile\" val=\"" + c.attribute + "\"/>\n"
                           "  <VALUE name=\"scale\" val=\"0.75\"/>\n</PROPERTIES>\n";
        write (settingsFile, bytes);

        const auto store = SettingsStore::open (settingsFile, juce::PropertiesFile::Options());

        EXPECT_EQ (store->getValue ("lastStateFile"), "/home/u/a<?x?>b.ksess");
        EXPECT_FALSE (store->needsToBeSaved());
        EXPECT_FALSE (settingsAside.exists());
        juce::MemoryBlock now;
        ASSERT_TRUE (settingsFile.loadFileAsData (now));
        EXPECT_EQ (now, juce::MemoryBlock (bytes.data(), bytes.size()));
    }
}

// Settings files whose keys and values JUCE's reader keeps, found by checks
// against that reader (markup and character references in keys, a
// "<?xml ...?>" inside a value or a name), and character references to what
// is no character: the store starts with every value
// the reader reads, and its next save keeps them all, as JUCE's own
// properties object would save them.
TEST_F (DamagedFiles, SettingsKeepEveryValueTheReaderKeeps)
{
    const auto fixtures = juce::File (KALEON_SOURCE_DIR).getChildFile ("tests/fixtures/settings");
    const auto probe = home.folder().getChildFile ("probe.settings");

    const auto fixture = [&fixtures] (const char* name)
    {
        juce::MemoryBlock bytes;
        fixtures.getChildFile (name).loadFileAsData (bytes);
        return std::string (bytes.begin(), bytes.end());
    };

    // Character references to a surrogate or past U+10FFFF, which JUCE's
    // reader puts into its strings as U+FFFD.
    const std::string references = "<PROPERTIES><VALUE name=\"a&#xD800;\" val=\"b&#xDFFF;&#x110000;\"/>"
                                   "<VALUE name=\"scale\" val=\"0.75\"/></PROPERTIES>";

    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        { "values-where-juce-reads-none", fixture ("values-where-juce-reads-none.settings") },
        { "other-values-than-juce",       fixture ("other-values-than-juce.settings") },
        { "key-where-juce-reads-none",    fixture ("key-where-juce-reads-none.settings") },
        { "dropped-key-1",                fixture ("dropped-key-1.settings") },
        { "dropped-key-2",                fixture ("dropped-key-2.settings") },
        { "character references",         references },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_FALSE (c.bytes.empty());
        settingsAside.deleteFile();
        write (settingsFile, c.bytes);
        write (probe, c.bytes);

        // JUCE's own properties object over the same bytes, saved once changed.
        juce::StringPairArray read;
        {
            juce::PropertiesFile reader (probe, juce::PropertiesFile::Options());
            read = reader.getAllProperties();

            if (read.size() > 0)
            {
                reader.setValue ("scale", "0.625");
                ASSERT_TRUE (reader.save());
            }
        }

        {
            const auto store = SettingsStore::open (settingsFile, juce::PropertiesFile::Options());
            EXPECT_EQ (store->getAllProperties(), read) << store->getAllProperties().getDescription();
            EXPECT_EQ (settingsAside.exists(), read.size() == 0);

            if (read.size() == 0)
                continue;

            store->setValue ("scale", "0.625");
            ASSERT_TRUE (store->save());
        }

        juce::PropertiesFile savedByJuce (probe, juce::PropertiesFile::Options());
        juce::PropertiesFile saved (settingsFile, juce::PropertiesFile::Options());
        savedByJuce.setNeedsToBeSaved (false);
        saved.setNeedsToBeSaved (false);
        EXPECT_EQ (saved.getAllProperties(), savedByJuce.getAllProperties()) << saved.getAllProperties().getDescription();
    }
}

// A character reference to what is no character ("&#x400074;", past U+10FFFF)
// names U+FFFD: such a key is another key than the one its low bits spell
// ("tempo"), to the store and to JUCE's reader alike, and a save writes each
// name once, so the next start reads the value the store showed.
TEST_F (DamagedFiles, AKeyReferringToNoCharacterStaysApartFromTheKeyItsBitsSpell)
{
    write (settingsFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                         "  <VALUE name=\"tempo\" val=\"99\"/>\n  <VALUE name=\"&#x400074;empo\" val=\"77\"/>\n"
                         "</PROPERTIES>\n");
    {
        const auto store = SettingsStore::open (settingsFile, juce::PropertiesFile::Options());
        EXPECT_EQ (store->getValue ("tempo"), "99");
        EXPECT_EQ (store->getValue (juce::String::fromUTF8 ("\xef\xbf\xbd" "empo")), "77");
        EXPECT_EQ (store->getAllProperties().size(), 2);

        store->setValue ("scale", "0.625");
        ASSERT_TRUE (store->save());
    }

    const auto saved = settingsFile.loadFileAsString();
    EXPECT_EQ (saved.indexOf ("name=\"tempo\""), saved.lastIndexOf ("name=\"tempo\"")) << saved;

    juce::PropertiesFile again (settingsFile, juce::PropertiesFile::Options());
    again.setNeedsToBeSaved (false);
    EXPECT_EQ (again.getValue ("tempo"), "99");
    EXPECT_EQ (again.getAllProperties().size(), 3);
}

TEST_F (DamagedFiles, APipeInTheSettingsPlaceIsSetAsideUnopened)
{
    FifoWatch pipe (settingsFile);
    ASSERT_TRUE (pipe.made());

    auto p = std::make_unique<PluginProcessor>();

    EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
    EXPECT_TRUE (FifoWatch::isPipe (settingsFolder.getChildFile ("Kaleon.settings.damaged")));
    EXPECT_TRUE (settingsFile.existsAsFile());   // written afresh by the start-up
    EXPECT_FALSE (FifoWatch::isPipe (settingsFile));
    EXPECT_FALSE (pipe.openedForReading());
}

TEST_F (DamagedFiles, APluginListNestedPastTheLimitIsSetAsideAndScannedAnew)
{
    const int limit = XmlReading::maxDepth;
    const auto listWith = [] (const std::string& extra)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS>\r\n"
               "  <PLUGIN name=\"Tarvel\" format=\"VST\" category=\"Synth\" manufacturer=\"Velmorane\" version=\"1.0.0\""
               " file=\"/nowhere/Tarvel.so\" uniqueId=\"5461726c\" isInstrument=\"1\" fileTime=\"0\" infoUpdateTime=\"0\""
               " numInputs=\"0\" numOutputs=\"2\" isShell=\"0\" hasARAExtension=\"0\" uid=\"1\"/>\r\n"
               + extra + "</KNOWNPLUGINS>\r\n";
    };

    struct Case { const char* name; std::string bytes; bool setAside; };
    const Case cases[] = {
        // KNOWNPLUGINS is one of the levels.
        { "at the limit",           listWith (nestedElements (limit - 1)), false },
        { "one past the limit",     listWith (nestedElements (limit)),     true },
        { "thirty thousand levels", listWith (nestedElements (30000)),     true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto aside = settingsFolder.getChildFile ("installedPlugins.xml.damaged");
        aside.deleteFile();
        write (pluginsFile, c.bytes);

        auto p = std::make_unique<PluginProcessor>();

        EXPECT_EQ (aside.existsAsFile(), c.setAside);

        if (c.setAside)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept));
            EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));

            // As when the list is missing: scanned, and written anew.
            EXPECT_EQ (p->scanStatus, "Found 0 Velmorane Instruments");
            EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);
            const auto rewritten = XmlReading::parse (pluginsFile);
            ASSERT_NE (rewritten, nullptr);
            EXPECT_TRUE (rewritten->hasTagName ("KNOWNPLUGINS"));
        }
        else
        {
            EXPECT_TRUE (p->scanStatus.isEmpty());
            ASSERT_EQ (p->knownPlugins.getNumTypes(), 1);
            EXPECT_EQ (p->knownPlugins.getTypes()[0].name, "Tarvel");
        }
    }
}

// A list the reader gets nothing from (cut short, not UTF-8, not XML, or XML
// of another kind) starts with no instruments and no scan, as before; but it
// is kept whole under a name of its own, the user is told once, without
// waiting, and the next rescan writes a new list beside the kept one. A list
// the reader reads whole (text after it, a cut inside its last closing tag)
// is used as it is, with no word.
TEST_F (DamagedFiles, APluginListTheReaderCannotTakeIsSetAsideToldOnceAndNotRescannedOver)
{
    const std::string list =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS>\r\n"
        "  <PLUGIN name=\"Tarvel\" format=\"VST\" category=\"Synth\" manufacturer=\"Velmorane\" version=\"1.0.0\""
        " file=\"/nowhere/Tarvel.so\" uniqueId=\"5461726c\" isInstrument=\"1\" fileTime=\"0\" infoUpdateTime=\"0\""
        " numInputs=\"0\" numOutputs=\"2\" isShell=\"0\" hasARAExtension=\"0\" uid=\"1\"/>\r\n</KNOWNPLUGINS>\r\n";
    const auto lastTag = list.rfind ("</KNOWNPLUGINS>");
    auto latin1 = list;
    latin1.replace (latin1.find ("Velmorane"), 9, "Velmor\xe2ne");

    struct Case { const char* name; std::string bytes; bool read; };
    const Case cases[] = {
        { "cut short",                  list.substr (0, list.find ("versi") + 5),   false },
        { "cut after the root's tag",   list.substr (0, list.find ("<KNOWNPLUGINS>") + 14), false },
        { "invalid UTF-8",              latin1,                                      false },
        { "plain text",                 "a plain text file, no list of instruments", false },
        { "XML of another kind",        "<PRESET><PLUGIN name=\"Tarvel\"/></PRESET>",  false },
        { "text after the last tag",    list + "a line of text\r\n",                 true },
        { "cut inside the last tag",    list.substr (0, lastTag + 12),               true },
    };

    const auto aside = settingsFolder.getChildFile ("installedPlugins.xml.damaged");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        aside.deleteFile();
        dialogs.clear();
        write (pluginsFile, c.bytes);

        auto p = std::make_unique<PluginProcessor>();

        EXPECT_TRUE (p->scanStatus.isEmpty());   // no scan either way

        if (c.read)
        {
            ASSERT_EQ (p->knownPlugins.getNumTypes(), 1);
            EXPECT_EQ (p->knownPlugins.getTypes()[0].name, "Tarvel");
            EXPECT_TRUE (dialogs.shown().empty());
            EXPECT_FALSE (aside.exists());
            continue;
        }

        EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);
        EXPECT_FALSE (pluginsFile.exists());
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));

        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_FALSE (dialogs.shown()[0].waited);
        EXPECT_EQ (dialogs.shown()[0].message,
                   "The plugin list file " + pluginsFile.getFullPathName() + " could not be read. It was set aside as "
                   + aside.getFullPathName() + ". Kaleon starts with no instruments known; Re-scan Plug-Ins makes "
                   "a new list.");

        // The rescan writes a new list in the file's place; the kept one stays.
        EXPECT_TRUE (p->rescanPlugins (true));
        const auto rescanned = XmlReading::parse (pluginsFile);
        ASSERT_NE (rescanned, nullptr);
        EXPECT_TRUE (rescanned->hasTagName ("KNOWNPLUGINS"));
        juce::MemoryBlock keptAfterRescan;
        ASSERT_TRUE (aside.loadFileAsData (keptAfterRescan));
        EXPECT_EQ (keptAfterRescan, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (dialogs.shown().size(), 1u);
    }
}

// A file that cannot be read (its mode, or another owner, as a run with sudo
// leaves it) gives the reader nothing, as a damaged one does: it is kept whole
// under a name of its own, the user is told once, without waiting, and
// nothing is written over it; the start goes on as after a damaged file.
TEST_F (DamagedFiles, UnreadableFilesAreSetAsideToldOnceAndNeverWrittenOver)
{
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"scale\" val=\"0.75\"/>\n</PROPERTIES>\n";
    const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS>\r\n"
                             "  <PLUGIN name=\"Tarvel\" format=\"VST\" file=\"/nowhere/Tarvel.so\" uniqueId=\"5461726c\"/>\r\n"
                             "</KNOWNPLUGINS>\r\n";

    struct Case { const char* name; juce::File file; std::string bytes; juce::String whatItIs; juce::String instead; };
    const Case cases[] = {
        { "settings",    settingsFile, settings, "The settings file",    "Kaleon starts with the default settings" },
        { "plugin list", pluginsFile,  list,     "The plugin list file", "Kaleon starts with no instruments known; Re-scan Plug-Ins makes a new list" },
        // Too short to hold a list, which a scan makes anew, were it readable.
        { "short plugin list", pluginsFile, "<KNOWN", "The plugin list file", "Kaleon starts with no instruments known; Re-scan Plug-Ins makes a new list" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsFolder.deleteRecursively();
        dialogs.clear();
        write (c.file, c.bytes);
        const auto aside = c.file.getSiblingFile (c.file.getFileName() + ".damaged");

        {
            const UnreadableFile unreadable (c.file);
            ASSERT_TRUE (unreadable.holds());

            // Started, changed and saved, as a run does.
            auto p = std::make_unique<PluginProcessor>();
            EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
            EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);
            p->setScale (0.625f);
        }

        ::chmod (aside.getFullPathName().toRawUTF8(), 0644);
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_EQ (kept, juce::MemoryBlock (c.bytes.data(), c.bytes.size()));

        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_FALSE (dialogs.shown()[0].waited);
        EXPECT_EQ (dialogs.shown()[0].message, c.whatItIs + " " + c.file.getFullPathName() + " could not be read. It was set "
                                               "aside as " + aside.getFullPathName() + ". " + c.instead + ".");
    }
}

// A settings file larger than any the reader takes is set aside from its
// size, before any of it is read (a huge file would hold that much memory, a
// host's in the plug-in, for as long as it takes to read), and told as a
// damaged one. The text here is one the reader reads whole (up to its first
// zero byte), so only the size refuses it; at the bound itself it is read.
TEST_F (DamagedFiles, SettingsLargerThanTheBoundAreSetAsideUnread)
{
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"scale\" val=\"0.75\"/>\n</PROPERTIES>\n";
    const juce::MemoryBlock head (settings.data(), settings.size());

    struct Case { const char* name; juce::int64 size; bool read; };
    const Case cases[] = {
        { "one byte past the bound", SettingsStore::maxFileBytes + 1, false },
        { "two gigabytes",           2'000'000'000LL,                  false },
       #if ! KALEON_SANITIZER_BUILD
        // Some 360 MB read through the instrumented reader take minutes; the
        // plain build reads the file at the bound.
        { "at the bound",            SettingsStore::maxFileBytes,      true },
       #endif
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settingsFolder.deleteRecursively();
        settingsFolder.createDirectory();
        dialogs.clear();
        ASSERT_TRUE (testing_support::makeSparseFile (settingsFile, head, c.size));

        const auto readBefore = testing_support::bytesReadByThisProcess();
        auto p = std::make_unique<PluginProcessor>();
        const auto readMeanwhile = testing_support::bytesReadByThisProcess() - readBefore;

        if (c.read)
        {
            EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.75f);
            EXPECT_TRUE (dialogs.shown().empty());
            EXPECT_FALSE (settingsAside.exists());
            continue;
        }

        EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
        EXPECT_LT (readMeanwhile, 4 << 20);
        EXPECT_EQ (settingsAside.getSize(), c.size);
        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_EQ (dialogs.shown()[0].message, "The settings file " + settingsFile.getFullPathName() + " could not be read. "
                                               "It was set aside as " + settingsAside.getFullPathName()
                                               + ". Kaleon starts with the default settings.");
    }
}

TEST_F (DamagedFiles, APipeInThePluginListPlaceIsScannedOverUnopened)
{
    FifoWatch pipe (pluginsFile);
    ASSERT_TRUE (pipe.made());

    auto p = std::make_unique<PluginProcessor>();

    EXPECT_EQ (p->scanStatus, "Found 0 Velmorane Instruments");
    EXPECT_FALSE (FifoWatch::isPipe (pluginsFile));
    EXPECT_NE (XmlReading::parse (pluginsFile), nullptr);
    EXPECT_FALSE (pipe.openedForReading());
}

// A damaged file at each start: every one is kept under a name of its own,
// whole, and each start tells the user once, without waiting, which file was
// set aside, where it lies and what applies instead.
TEST_F (DamagedFiles, DamagedFilesStartAfterStartAreAllKeptAndEachToldOnce)
{
    const auto damagedList = [] (int depth) { return "<KNOWNPLUGINS>" + nestedElements (depth) + "</KNOWNPLUGINS>"; };

    struct Case
    {
        const char* name;
        juce::File file;
        std::vector<std::string> starts;   // the file's bytes at each start
        juce::String whatItIs, instead;
    };
    const Case cases[] = {
        { "settings", settingsFile, { "<PROPERTIES>\xff", settingsWithNestedValue (nestedElements (30000)), "<PROPERTIES" },
          "The settings file", "Kaleon starts with the default settings" },
        { "plugin list", pluginsFile, { damagedList (30000), damagedList (20000) },
          "The plugin list file", "A new list was made by a scan of the instruments" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (size_t i = 0; i < c.starts.size(); ++i)
        {
            SCOPED_TRACE (i);
            dialogs.clear();
            write (c.file, c.starts[i]);

            auto p = std::make_unique<PluginProcessor>();

            const auto aside = c.file.getSiblingFile (c.file.getFileName() + ".damaged"
                                                      + (i == 0 ? juce::String() : "-" + juce::String (i + 1)));
            ASSERT_EQ (dialogs.shown().size(), 1u);
            EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::message);
            EXPECT_FALSE (dialogs.shown()[0].waited);
            EXPECT_EQ (dialogs.shown()[0].message,
                       c.whatItIs + " " + c.file.getFullPathName() + " could not be read. It was set aside as "
                       + aside.getFullPathName() + ". " + c.instead + ".");

            // This start's file and every earlier one, each whole under its own name.
            for (size_t j = 0; j <= i; ++j)
            {
                const auto kept = c.file.getSiblingFile (c.file.getFileName() + ".damaged"
                                                         + (j == 0 ? juce::String() : "-" + juce::String (j + 1)));
                juce::MemoryBlock bytes;
                ASSERT_TRUE (kept.loadFileAsData (bytes)) << j;
                EXPECT_TRUE (bytes == juce::MemoryBlock (c.starts[j].data(), c.starts[j].size())) << j;
            }

            // The defaults, written anew in the file's place.
            EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
            EXPECT_NE (XmlReading::parse (c.file), nullptr);
        }

        // The next start finds a good file and has nothing to tell.
        dialogs.clear();
        auto p = std::make_unique<PluginProcessor>();
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

// When the folder refuses to let a damaged file be moved, the file stays where
// it is, unread, and nothing is ever written over it in that run, even once
// the folder would allow it: the settings and the scanned list live in memory.
TEST_F (DamagedFiles, DamagedFilesThatCannotBeSetAsideAreLeftWholeAndNeverWrittenOver)
{
    const std::string settingsBytes = "<PROPERTIES>\xff";

    // A list too deep for the reader is scanned anew; one it gets nothing
    // from leaves the list empty until a rescan.
    struct Case { const char* name; std::string listBytes; juce::String instead; juce::String statusAtStart; };
    const Case cases[] = {
        { "list nested past the limit", "<KNOWNPLUGINS>" + nestedElements (30000) + "</KNOWNPLUGINS>",
          "A new list was made by a scan of the instruments", "Found 0 Velmorane Instruments" },
        { "list cut short", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS>\r\n  <PLUGIN name=\"Tar",
          "Kaleon starts with no instruments known; Re-scan Plug-Ins makes a new list", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.clear();
        write (settingsFile, settingsBytes);
        write (pluginsFile, c.listBytes);

        std::unique_ptr<PluginProcessor> p;
        {
            const ReadOnlyFolder readOnly (settingsFolder);
            ASSERT_TRUE (readOnly.holds());
            p = std::make_unique<PluginProcessor>();
        }

        const auto left = [] (const juce::String& whatItIs, const juce::File& file, const juce::String& instead)
        {
            return whatItIs + " " + file.getFullPathName() + " could not be read and could not be set aside, so it was "
                   "left where it is; nothing will be written over it. " + instead + ".";
        };

        EXPECT_EQ (dialogs.messages(),
                   juce::StringArray (left ("The settings file", settingsFile, "Kaleon starts with the default settings"),
                                      left ("The plugin list file", pluginsFile, c.instead)));

        for (const auto& shown : dialogs.shown())
            EXPECT_FALSE (shown.waited);

        EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
        EXPECT_EQ (p->scanStatus, c.statusAtStart);

        // A new scale, a rescan and the processor's end all save what they would.
        p->setScale (0.75f);
        EXPECT_TRUE (p->rescanPlugins (true));
        p.reset();

        juce::MemoryBlock settingsNow, listNow;
        ASSERT_TRUE (settingsFile.loadFileAsData (settingsNow));
        ASSERT_TRUE (pluginsFile.loadFileAsData (listNow));
        EXPECT_TRUE (settingsNow == juce::MemoryBlock (settingsBytes.data(), settingsBytes.size()));
        EXPECT_TRUE (listNow == juce::MemoryBlock (c.listBytes.data(), c.listBytes.size()));
        EXPECT_EQ (settingsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);

        // No failed save is reported on top of what the start said.
        EXPECT_EQ (dialogs.shown().size(), 2u);
    }
}
}
