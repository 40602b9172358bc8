#include <gtest/gtest.h>

#include "params/SharedTables.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The plug-in scan: which of the maker's instruments it finds in
// ~/.vst/Velmorane, the status texts it publishes, and the known-plug-in list
// it keeps in memory and in "installedPlugins.xml".

namespace
{
namespace Protocol = TestInstrumentProtocol;

// Describes each bundle as the list itself would, and first notes the status
// text as the message thread has it at that point: at once when scanning on
// the message thread, else through a message queued behind every text
// published so far.
// A rescan on a thread of its own. Creating an instrument off the message
// thread waits for the message thread, so finishing serves the message loop
// until the scan has ended; going away finishes it too.
class ScanThread
{
public:
    explicit ScanThread (PluginProcessor& p)
        : thread ([this, &p] { result = p.rescanPlugins (true); done = true; })
    {
    }

    ~ScanThread() { finish(); }

    // Serves the message loop until the scan has ended and its thread is gone.
    void finish()
    {
        while (! done)
            runMessageLoopFor (5);

        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> done { false }, result { false };

private:
    std::thread thread;
};

class StatusProbe final : public juce::KnownPluginList::CustomScanner
{
public:
    StatusProbe (PluginProcessor& p, std::shared_ptr<juce::StringArray> s) : processor (p), seen (std::move (s)) {}

    bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                             const juce::String& fileOrIdentifier) override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            seen->add (processor.scanStatus);
        else
            juce::MessageManager::callAsync ([p = &processor, s = seen] { s->add (p->scanStatus); });

        format.findAllTypesForFile (result, fileOrIdentifier);
        return true;
    }

private:
    PluginProcessor& processor;
    std::shared_ptr<juce::StringArray> seen;
};

class PluginScan : public ::testing::Test
{
protected:
    TempHome home;
    ScriptedDialogs dialogs;

    const juce::File vstFolder      = home.folder().getChildFile (".vst/Velmorane");
    const juce::File settingsFolder = home.folder().getChildFile (".config/Velmorane/Kaleon");
    const juce::File pluginsFile    = settingsFolder.getChildFile ("installedPlugins.xml");

    // Three catalogue instruments, a catalogue name that holds a text file,
    // and a working instrument under a name the catalogue does not know.
    void installTheUsualSet()
    {
        for (auto* name : { "Tarvel", "Thudra2", "Ossel" })
            installTestInstrument (name);

        installBogusInstrument ("Marauk");
        installTestInstrument ("Zorvane");
    }

    static juce::StringArray namesIn (const juce::KnownPluginList& list)
    {
        juce::StringArray names;
        for (const auto& d : list.getTypes())
            names.add (d.name);
        return names;
    }

    // The "PLUGIN" elements of the file, in order; fails the test when the
    // file is not a known-plug-in list.
    std::vector<std::unique_ptr<juce::XmlElement>> pluginElementsOnDisk() const
    {
        std::vector<std::unique_ptr<juce::XmlElement>> elements;
        auto xml = juce::parseXML (pluginsFile);

        if (xml == nullptr || ! xml->hasTagName ("KNOWNPLUGINS"))
        {
            ADD_FAILURE() << "not a known-plug-in list:\n" << pluginsFile.loadFileAsString();
            return elements;
        }

        for (auto* child : xml->getChildIterator())
        {
            EXPECT_TRUE (child->hasTagName ("PLUGIN")) << child->getTagName();
            elements.push_back (std::make_unique<juce::XmlElement> (*child));
        }

        return elements;
    }

    static juce::StringArray namesOf (const std::vector<std::unique_ptr<juce::XmlElement>>& elements)
    {
        juce::StringArray names;
        for (auto& e : elements)
            names.add (e->getStringAttribute ("name"));
        return names;
    }

    juce::String filesIn (const juce::File& folder) const
    {
        juce::StringArray names;

        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());

        names.sort (true);
        return names.joinIntoString (", ");
    }
};

// The file's text as bytes: every line ends with CR LF, the last one too.
void expectCrLfLines (const juce::File& file)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    ASSERT_GE (size, 2u);
    EXPECT_EQ (data[size - 2], '\r');
    EXPECT_EQ (data[size - 1], '\n');

    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && data[i - 1] == '\r') << "bare LF at byte " << i;
        }
        else if (data[i] == '\r')
        {
            ASSERT_TRUE (i + 1 < size && data[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}
} // namespace

//==============================================================================
TEST_F (PluginScan, FindsTheInstalledCatalogueInstrumentsSortedByName)
{
    auto processor = std::make_unique<PluginProcessor>();   // nothing installed yet
    ASSERT_EQ (processor->knownPlugins.getNumTypes(), 0);

    installTheUsualSet();
    processor->knownPlugins.addToBlacklist (vstFolder.getChildFile ("Marauk.so").getFullPathName());

    ASSERT_TRUE (processor->rescanPlugins (true));

    EXPECT_FALSE (processor->scanning);
    EXPECT_EQ (processor->scanStatus, "Found 3 Velmorane Instruments");

    // Found in catalogue order (Tarvel, Ossel, Thudra2) and sorted at the end.
    EXPECT_EQ (namesIn (processor->knownPlugins), juce::StringArray ({ "Ossel", "Tarvel", "Thudra2" }));
    EXPECT_TRUE (processor->knownPlugins.getBlacklistedFiles().isEmpty());

    for (const auto& d : processor->knownPlugins.getTypes())
    {
        SCOPED_TRACE (d.name);
        EXPECT_EQ (d.fileOrIdentifier, vstFolder.getChildFile (d.name + ".so").getFullPathName());
        EXPECT_EQ (d.pluginFormatName, "VST");
        EXPECT_EQ (d.uniqueId, Protocol::uniqueIdFor (d.name.toStdString()));
        EXPECT_TRUE (d.isInstrument);
    }

    // The file holds the same list.
    const auto elements = pluginElementsOnDisk();
    EXPECT_EQ (namesOf (elements), juce::StringArray ({ "Ossel", "Tarvel", "Thudra2" }));

    for (const auto& e : elements)
    {
        SCOPED_TRACE (e->getStringAttribute ("name"));
        EXPECT_FALSE (e->hasAttribute ("descriptiveName")) << "equal to the name, so left out";
        EXPECT_EQ (e->getStringAttribute ("format"), "VST");
        EXPECT_EQ (e->getStringAttribute ("file"),
                   vstFolder.getChildFile (e->getStringAttribute ("name") + ".so").getFullPathName());
        EXPECT_EQ (e->getStringAttribute ("uniqueId"),
                   juce::String::toHexString (Protocol::uniqueIdFor (e->getStringAttribute ("name").toStdString())));
        EXPECT_EQ (e->getStringAttribute ("isInstrument"), "1");
    }

    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (PluginScan, KeepsADescriptiveNameOnlyWhereItDiffersFromTheName)
{
    struct Case { const char* name; const char* descriptiveName; };
    const std::vector<Case> cases {
        { "Marauk", "Marauk Test Synth" },
        { "Tarvel", nullptr },
    };

    for (auto& c : cases)
        installTestInstrument (c.name);

    auto processor = std::make_unique<PluginProcessor>();
    const auto elements = pluginElementsOnDisk();
    ASSERT_EQ (elements.size(), cases.size());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (cases[i].name);
        EXPECT_EQ (elements[i]->getStringAttribute ("name"), cases[i].name);

        if (cases[i].descriptiveName == nullptr)
            EXPECT_FALSE (elements[i]->hasAttribute ("descriptiveName"));
        else
            EXPECT_EQ (elements[i]->getStringAttribute ("descriptiveName"), cases[i].descriptiveName);
    }
}

TEST_F (PluginScan, EveryTextOfAnInstrumentIsReadByTheSameRule)
{
    // An instrument's texts are 8-bit bytes in whatever encoding it was made
    // with. Its descriptive name and vendor (in the list and its file), its
    // parameter names and its program names all read alike: as UTF-8 when
    // they are UTF-8, otherwise as Windows-1252. No pair of bytes is taken
    // for a UTF-16 mark.
    struct Case { const char* product; const char* shown; };   // shown in UTF-8
    const Case cases[] {
        { "Marauk2", "\xc3\xbf\xc3\xbe" "ABC" },
        { "Marauk3", "\xc3\xbe\xc3\xbf" "AB" },
        { "Ossel2", "Caf\xc3\xa9 \xe2\x82\xac" },
        { "Ossel3", "Caf\xc3\xa9 \xe2\x82\xac" },
        { "Fen2", "\xef\xbf\xbd" "Bass" },
    };
    ASSERT_EQ (std::size (cases), std::size (Protocol::kTextsInBytes));

    for (const auto& c : cases)
    {
        ASSERT_NE (Protocol::textInBytesFor (c.product), nullptr) << c.product;
        installTestInstrument (c.product);
    }

    auto processor = std::make_unique<PluginProcessor>();
    const auto elements = pluginElementsOnDisk();
    ASSERT_EQ (elements.size(), std::size (cases));

    auto& layer = *processor->getLayer (0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        const auto shown = juce::String::fromUTF8 (c.shown);

        const auto element = std::find_if (elements.begin(), elements.end(),
                                           [&] (auto& e) { return e->getStringAttribute ("name") == c.product; });
        ASSERT_NE (element, elements.end());
        EXPECT_EQ ((*element)->getStringAttribute ("descriptiveName"), shown);
        EXPECT_EQ ((*element)->getStringAttribute ("manufacturer"), shown);

        const auto description = processor->knownPlugins.getTypeForFile (vstFolder.getChildFile (juce::String (c.product) + ".so").getFullPathName());
        ASSERT_NE (description, nullptr);
        EXPECT_EQ (description->descriptiveName, shown);
        EXPECT_EQ (description->manufacturerName, shown);

        // The layer page's parameter names and program names.
        ASSERT_TRUE (layer.loadPlugin (*description));
        EXPECT_EQ (layer.hostedParameterNames[0], shown);
        EXPECT_EQ (layer.hostedParameterNames[1], "Param 1");

        for (int k = 0; k < Protocol::kNumPrograms; ++k)
            ASSERT_TRUE (setTestInstrumentProgramName (*layer.hostedPlugin, k, Protocol::textInBytesFor (c.product)));
        EXPECT_EQ (layer.getHostedProgramName (0), shown) << "the current program";
        EXPECT_EQ (layer.getHostedProgramName (1), shown) << "another program";

        layer.unloadPluginNow();
    }
}

TEST_F (PluginScan, SortsNamesIgnoringCase)
{
    // In byte order "TQ" would come before "Tarvel" and "Thudra2".
    for (auto* name : { "TQ", "Thudra2", "Tarvel", "BRUSK2", "Ceranth 3" })
        installTestInstrument (name);

    auto processor = std::make_unique<PluginProcessor>();

    const juce::StringArray expected ({ "BRUSK2", "Ceranth 3", "Tarvel", "Thudra2", "TQ" });
    EXPECT_EQ (namesIn (processor->knownPlugins), expected);
    EXPECT_EQ (namesOf (pluginElementsOnDisk()), expected);
}

TEST_F (PluginScan, StartingWithoutAListScansAndWritesIt)
{
    installTheUsualSet();
    ASSERT_FALSE (pluginsFile.exists());

    auto processor = std::make_unique<PluginProcessor>();

    EXPECT_EQ (processor->scanStatus, "Found 3 Velmorane Instruments");
    EXPECT_EQ (namesIn (processor->knownPlugins), juce::StringArray ({ "Ossel", "Tarvel", "Thudra2" }));
    ASSERT_TRUE (pluginsFile.existsAsFile());
    EXPECT_EQ (pluginElementsOnDisk().size(), 3u);

    // A second start reads the list instead of scanning.
    processor.reset();
    auto second = std::make_unique<PluginProcessor>();
    EXPECT_TRUE (second->scanStatus.isEmpty());
    EXPECT_EQ (namesIn (second->knownPlugins), juce::StringArray ({ "Ossel", "Tarvel", "Thudra2" }));
}

TEST_F (PluginScan, RescanDropsAnUninstalledInstrument)
{
    installTheUsualSet();
    auto processor = std::make_unique<PluginProcessor>();
    ASSERT_EQ (processor->knownPlugins.getNumTypes(), 3);

    ASSERT_TRUE (vstFolder.getChildFile ("Ossel.so").deleteFile());

    // Until the next scan the list still names it.
    EXPECT_EQ (processor->knownPlugins.getNumTypes(), 3);

    ASSERT_TRUE (processor->rescanPlugins (true));

    EXPECT_EQ (processor->scanStatus, "Found 2 Velmorane Instruments");
    EXPECT_EQ (namesIn (processor->knownPlugins), juce::StringArray ({ "Tarvel", "Thudra2" }));
    EXPECT_EQ (namesOf (pluginElementsOnDisk()), juce::StringArray ({ "Tarvel", "Thudra2" }));
}

TEST_F (PluginScan, ListFileIsReplacedWholeAndEndsLinesWithCrLf)
{
    auto processor = std::make_unique<PluginProcessor>();   // writes an empty list
    const auto oldText = pluginsFile.loadFileAsString();
    ASSERT_TRUE (oldText.contains ("KNOWNPLUGINS"));

    installTheUsualSet();

    // A reader that keeps looking at the file while the scan replaces it: it
    // must always find either the old list or the whole new one.
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    std::mutex badMutex;
    juce::StringArray bad;

    std::thread reader ([&]
    {
        while (! stop)
        {
            if (! pluginsFile.existsAsFile())
            {
                const std::lock_guard<std::mutex> lock (badMutex);
                bad.add ("(no file)");
                continue;
            }

            const auto text = pluginsFile.loadFileAsString();
            ++reads;

            if (text == oldText)
                continue;

            auto xml = juce::parseXML (text);

            if (xml == nullptr || ! xml->hasTagName ("KNOWNPLUGINS") || xml->getNumChildElements() != 3)
            {
                const std::lock_guard<std::mutex> lock (badMutex);
                bad.add (text);
            }
        }
    });

    const bool scanned = processor->rescanPlugins (true);
    // The reader looks at the result as well.
    const int readsBeforeTheEnd = reads.load();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return reads.load() > readsBeforeTheEnd; }));
    stop = true;
    reader.join();

    ASSERT_TRUE (scanned);
    EXPECT_GT (reads.load(), 0);
    EXPECT_TRUE (bad.isEmpty()) << bad.size() << " bad reads, first:\n" << bad[0];

    // The new list, laid out by the XML writer, and nothing left beside it.
    const auto text = pluginsFile.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS>\r\n")) << text;
    EXPECT_TRUE (text.endsWith ("</KNOWNPLUGINS>\r\n"));
    expectCrLfLines (pluginsFile);
    EXPECT_EQ (pluginElementsOnDisk().size(), 3u);
    EXPECT_EQ (filesIn (settingsFolder), "installedPlugins.xml, Kaleon.settings");
}

TEST_F (PluginScan, StatusTextsArriveInOrderOnTheMessageThread)
{
    installTheUsualSet();
    auto processor = std::make_unique<PluginProcessor>();

    // The status each bundle's description starts from: the last text
    // published before it, i.e. the folder, then the candidate before it.
    const auto candidate = [this] (const char* name)
    {
        return "Scanning plugin:  " + vstFolder.getChildFile (juce::String (name) + ".so").getFullPathName();
    };

    const juce::StringArray expectedSeen {
        "Scanning folder: " + vstFolder.getFullPathName(),   // before Tarvel, row 0
        candidate ("Tarvel2"),                                // before Ossel, row 2
        candidate ("Ossel3"),                                 // before Marauk, row 5
        candidate ("ZEP2"),                                   // before Thudra2, row 24
    };

    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "scan on the message thread" : "scan on a worker thread");

        auto seen = std::make_shared<juce::StringArray>();
        processor->knownPlugins.setCustomScanner (std::make_unique<StatusProbe> (*processor, seen));
        processor->scanStatus = "before";

        if (onMessageThread)
        {
            ASSERT_TRUE (processor->rescanPlugins (true));
        }
        else
        {
            ScanThread scan (*processor);
            scan.finish();
            ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->scanStatus == "Found 3 Velmorane Instruments"; }))
                << "last status: " << processor->scanStatus;
        }

        EXPECT_EQ (*seen, expectedSeen);
        EXPECT_EQ (processor->scanStatus, "Found 3 Velmorane Instruments");

        // Nothing stays queued that could overwrite the final text.
        ASSERT_TRUE (deliverQueuedMessages());
        EXPECT_EQ (processor->scanStatus, "Found 3 Velmorane Instruments");
        EXPECT_EQ (namesIn (processor->knownPlugins), juce::StringArray ({ "Ossel", "Tarvel", "Thudra2" }));
    }
}

TEST_F (PluginScan, WorkerThreadNeverSetsTheStatusItself)
{
    // With nothing to load, a worker's scan needs nothing from the message
    // thread: it ends before any of its texts has been delivered.
    auto processor = std::make_unique<PluginProcessor>();
    processor->scanStatus = "before";

    std::thread worker ([&] { processor->rescanPlugins (true); });
    worker.join();

    EXPECT_FALSE (processor->scanning);
    EXPECT_EQ (processor->scanStatus, "before");

    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->scanStatus == "Found 0 Velmorane Instruments"; }));
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (processor->scanStatus, "Found 0 Velmorane Instruments");
}

TEST_F (PluginScan, SecondScanIsRefusedWhileOneRunsOnAnotherThread)
{
    installTheUsualSet();
    auto processor = std::make_unique<PluginProcessor>();
    ASSERT_EQ (processor->knownPlugins.getNumTypes(), 3);

    // The worker's scan cannot end while the message thread is not serving it
    // (each instrument is created there), so it is surely running meanwhile.
    ScanThread scan (*processor);

    // The list is emptied once the scan has made its format manager.
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (processor->knownPlugins.getNumTypes() != 0 && ! scan.done && juce::Time::getMillisecondCounter() < giveUp)
        std::this_thread::yield();

    ASSERT_FALSE (scan.done) << "the scan ended without the message thread";
    ASSERT_TRUE (processor->scanning);
    auto* runningFormats = processor->formatManager.get();
    processor->scanStatus = "set by the editor";

    EXPECT_FALSE (processor->rescanPlugins (true));
    EXPECT_TRUE (processor->scanning);
    EXPECT_EQ (processor->formatManager.get(), runningFormats) << "the running scan's formats were replaced";
    EXPECT_EQ (processor->scanStatus, "set by the editor");

    scan.finish();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return processor->scanStatus == "Found 3 Velmorane Instruments"; }));

    EXPECT_TRUE (scan.result);
    EXPECT_FALSE (processor->scanning);
    EXPECT_EQ (namesIn (processor->knownPlugins), juce::StringArray ({ "Ossel", "Tarvel", "Thudra2" }));
    EXPECT_EQ (pluginElementsOnDisk().size(), 3u);
}
