#include <gtest/gtest.h>

#include "layers/CustomPlayHead.h"
#include "processor/PluginProcessor.h"
#include "standalone/StandalonePluginHolder.h"
#include "platform/AtomicFile.h"
#include "platform/XmlReading.h"
#include "processor/ChunkLayout.h"
#include "processor/MemoryBlockText.h"
#include "processor/PresetPaths.h"
#include "processor/SettingsStore.h"
#include "support/FakeInstrument.h"
#include "support/FifoWatch.h"
#include "support/HeapInUse.h"
#include "support/HostedStates.h"
#include "support/SparseFiles.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "tests/standalone/FakeAudioDevices.h"

#include <cstring>
#include <memory>
#include <string>

namespace standaloneHolderTest
{
using namespace fakeAudioDevices;

class StandaloneHolder : public ::testing::Test
{
protected:
    juce::File settingsFile() const
    {
        return home.folder().getChildFile (".config/Velmorane/Kaleon/Kaleon.settings");
    }

    // A settings file as an earlier run would have left it.
    void writeSettings (const juce::StringPairArray& values)
    {
        juce::XmlElement doc ("PROPERTIES");

        for (auto& key : values.getAllKeys())
        {
            auto* e = doc.createNewChildElement ("VALUE");
            e->setAttribute ("name", key);

            if (auto nested = juce::parseXML (values[key]))
                e->addChildElement (nested.release());
            else
                e->setAttribute ("val", values[key]);
        }

        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (doc.writeTo (settingsFile()));
    }

    // The device state that names an output, as the device manager writes it.
    static juce::String deviceStateFor (const juce::String& output)
    {
        return "<DEVICESETUP deviceType=\"" + typeName + "\" audioOutputDeviceName=\"" + output
             + "\" audioInputDeviceName=\"\" audioDeviceRate=\"44100.0\" audioDeviceBufferSize=\"512\"/>";
    }

    StandalonePluginHolder& start (juce::StringArray outputs = { outputA, outputB, broken })
    {
        holder = std::make_unique<StandalonePluginHolder> (install (outputs));
        return *holder;
    }

    juce::StringPairArray quitAndRead()
    {
        holder.reset();
        return storedValues (settingsFile());
    }

    double playHeadTempo() const { return holder->processor->customPlayHead->bpm.load(); }

    TempHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<StandalonePluginHolder> holder;
};

TEST_F (StandaloneHolder, FirstStartWritesTheDefaultsAndOpensTheDefaultDevice)
{
    auto& h = start();

    const auto stored = storedValues (settingsFile());
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_TRUE (stored.containsKey ("audioSetup"));
    EXPECT_EQ (stored["audioSetup"], "");
    EXPECT_EQ (stored["tempo"].getDoubleValue(), 120.0);
    EXPECT_EQ (stored["pluginsType"], "VST");

    EXPECT_EQ (currentDeviceName (h.deviceManager), outputA);
    ASSERT_NE (h.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (h.deviceManager.getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (h.processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (h.processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (playHeadTempo(), 120.0);
    EXPECT_TRUE (h.sessionName.isEmpty());
}

// Which stored settings a start trusts: a usable tempo keeps the stored
// device and tempo, anything else starts over with the defaults.
TEST_F (StandaloneHolder, FirstRunRuleByStoredTempo)
{
    struct Case
    {
        const char* tempo; // nullptr: key missing
        bool trusted;
        double playHead;
    };

    const Case cases[] = {
        { "30", true, 30.0 },   { "31", true, 31.0 },       { "99.5", true, 99.5 },  { "500", true, 500.0 },
        // Tap tempo sets more than the tempo box's 500; quitting stores it.
        { "600", true, 600.0 }, { "5000", true, 5000.0 },   { "60000", true, 60000.0 },
        { "29", false, 120.0 }, { "29.9", false, 120.0 }, { "0", false, 120.0 },    { "-40", false, 120.0 },
        { "60001", false, 120.0 }, { "nan", false, 120.0 }, { "inf", false, 120.0 },
        { "garbage", false, 120.0 }, { "12abc", false, 120.0 }, { "", false, 120.0 }, { nullptr, false, 120.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tempo != nullptr ? c.tempo : "(missing)");

        juce::StringPairArray values;
        values.set ("audioSetup", deviceStateFor (outputB));
        values.set ("scale", "0.75");
        if (c.tempo != nullptr)
            values.set ("tempo", c.tempo);
        writeSettings (values);

        auto& h = start();
        EXPECT_EQ (currentDeviceName (h.deviceManager), c.trusted ? outputB : outputA);
        EXPECT_DOUBLE_EQ (playHeadTempo(), c.playHead);

        const auto stored = storedValues (settingsFile());
        EXPECT_EQ (stored["scale"], "0.75"); // the processor's key is never part of the reset
        if (! c.trusted)
        {
            EXPECT_EQ (stored["audioSetup"], "");
            EXPECT_EQ (stored["tempo"].getDoubleValue(), 120.0);
        }

        holder.reset();
    }
}

TEST_F (StandaloneHolder, AnUnreadableSettingsFileIsReplacedByTheDefaults)
{
    settingsFile().getParentDirectory().createDirectory();
    const char garbage[] = { 'P', 'R', 'O', 'P', '\x7f', '\xff', '\0', '\x01', '<', '?' };
    ASSERT_TRUE (settingsFile().replaceWithData (garbage, sizeof (garbage)));

    auto& h = start();
    EXPECT_EQ (currentDeviceName (h.deviceManager), outputA);
    EXPECT_EQ (storedValues (settingsFile())["tempo"].getDoubleValue(), 120.0);
}

// A settings file nested past what the reader can take, cut short, or a pipe
// in its place: set aside, and the start goes on as a first run. Nested just
// within the limit, the stored device and tempo are kept.
TEST_F (StandaloneHolder, ASettingsFileTooDeepCutShortOrAPipeIsSetAsideForAFirstRun)
{
    const auto nest = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return juce::String (text);
    };

    // PROPERTIES, VALUE and DEVICESETUP are three of the levels.
    const auto withDevice = [&] (int levelsInside)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">"
               "<DEVICESETUP deviceType=\"" + typeName + "\" audioOutputDeviceName=\"" + outputB
               + "\" audioInputDeviceName=\"\" audioDeviceRate=\"44100.0\" audioDeviceBufferSize=\"512\">"
               + nest (levelsInside) + "</DEVICESETUP></VALUE>\n"
               "  <VALUE name=\"tempo\" val=\"96\"/>\n  <VALUE name=\"scale\" val=\"0.75\"/>\n</PROPERTIES>\n";
    };

    const auto limit = XmlReading::maxDepth;
    const auto atTheLimit = withDevice (limit - 3);

    struct Case { const char* name; juce::String content; bool setAside; bool pipe = false; };
    const Case cases[] = {
        { "at the limit",           atTheLimit,                                                    false },
        { "one past the limit",     withDevice (limit - 2),                                        true },
        { "thirty thousand levels", withDevice (30000),                                            true },
        { "cut inside the device",  atTheLimit.upToFirstOccurrenceOf ("<a><a>", true, false),      true },
        { "cut inside the tempo",   atTheLimit.upToFirstOccurrenceOf ("val=\"9", true, false),     true },
        { "pipe",                   {},                                                            true, true },
    };

    const auto aside = settingsFile().getSiblingFile ("Kaleon.settings.damaged");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        aside.deleteFile();
        settingsFile().getParentDirectory().createDirectory();
        std::unique_ptr<FifoWatch> pipe;

        if (c.pipe)
        {
            settingsFile().deleteFile();
            pipe = std::make_unique<FifoWatch> (settingsFile());
            ASSERT_TRUE (pipe->made());
        }
        else
        {
            ASSERT_TRUE (settingsFile().replaceWithText (c.content, false, false, nullptr));
        }

        auto& h = start();

        EXPECT_EQ (currentDeviceName (h.deviceManager), c.setAside ? outputA : outputB);
        EXPECT_DOUBLE_EQ (playHeadTempo(), c.setAside ? 120.0 : 96.0);
        EXPECT_EQ (aside.exists(), c.setAside);

        if (c.pipe)
        {
            EXPECT_TRUE (FifoWatch::isPipe (aside));
        }
        else if (c.setAside)
        {
            EXPECT_TRUE (aside.loadFileAsString() == c.content);   // too long to print
        }

        const auto stored = quitAndRead();
        EXPECT_EQ (stored["tempo"].getDoubleValue(), c.setAside ? 120.0 : 96.0);
        EXPECT_TRUE (XmlReading::nestsWithin (settingsFile().loadFileAsString(), limit));

        if (pipe != nullptr)
        {
            EXPECT_FALSE (pipe->openedForReading());
        }
    }
}

// In the application the holder opens the settings before the processor
// does: the start still tells once, without waiting, that the damaged file was
// set aside, and a processor made again in the same run tells nothing more.
// The next damaged file goes aside beside the first.
TEST_F (StandaloneHolder, DamagedSettingsAreKeptStartAfterStartAndToldOnceEach)
{
    const juce::StringArray damaged { "<PROPERTIES><VALUE name=\"tempo\" val=\"96\"",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"au" };
    const juce::StringArray asideNames { "Kaleon.settings.damaged", "Kaleon.settings.damaged-2" };

    for (int i = 0; i < damaged.size(); ++i)
    {
        SCOPED_TRACE (i);
        dialogs.clear();
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (damaged[i], false, false, nullptr));

        auto& h = start();
        h.createProcessor();

        const auto aside = settingsFile().getSiblingFile (asideNames[i]);
        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_FALSE (dialogs.shown()[0].waited);
        EXPECT_EQ (dialogs.shown()[0].message,
                   "The settings file " + settingsFile().getFullPathName() + " could not be read. It was set aside as "
                   + aside.getFullPathName() + ". Kaleon starts with the default settings.");

        for (int j = 0; j <= i; ++j)
            EXPECT_EQ (settingsFile().getSiblingFile (asideNames[j]).loadFileAsString(), damaged[j]);

        EXPECT_DOUBLE_EQ (playHeadTempo(), 120.0);
        EXPECT_EQ (quitAndRead()["tempo"].getDoubleValue(), 120.0);
    }
}

TEST_F (StandaloneHolder, AStoredDeviceThatDoesNotOpenFallsBackToTheDefault)
{
    for (auto* output : { "Broken Out", "Unplugged Out" })
    {
        SCOPED_TRACE (output);
        juce::StringPairArray values;
        values.set ("audioSetup", deviceStateFor (output));
        values.set ("tempo", "100");
        writeSettings (values);

        auto& h = start();
        EXPECT_EQ (currentDeviceName (h.deviceManager), outputA);
        EXPECT_DOUBLE_EQ (playHeadTempo(), 100.0);
        EXPECT_TRUE (dialogs.shown().empty());
        holder.reset();
    }
}

TEST_F (StandaloneHolder, WithoutAnyDeviceTheHolderStillStarts)
{
    auto& h = start ({ broken });
    EXPECT_EQ (h.deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_NE (h.processor, nullptr);
    EXPECT_EQ (quitAndRead()["tempo"], "120");
}

// No sound card and no JACK server: the application starts all the same, and
// a preset load, whose fades no audio block runs, still ends on the timer.
TEST_F (StandaloneHolder, WithoutAnyDeviceAPresetLoadStillEnds)
{
    auto& h = start ({ broken });
    ASSERT_EQ (h.deviceManager.getCurrentAudioDevice(), nullptr);
    auto& p = *h.processor;

    p.setParameter (1, 0.25f);
    juce::MemoryBlock preset;
    p.getStateInformation (preset);
    const auto file = PresetPaths::presetFile (p.bankFolder, p.bankName.get(), "Quiet Room");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (writeFileAtomically (file, preset));
    p.setParameter (1, 0.75f);

    p.loadPreset ("Quiet Room");
    ASSERT_TRUE (p.loadInProgress);
    EXPECT_TRUE (runMessageLoopUntil ([&p] { return ! p.loadInProgress; }, 20000));
    EXPECT_FALSE (p.presetLoading);
    EXPECT_FLOAT_EQ (p.getParameter (1), 0.25f);
    EXPECT_EQ (p.presetName.get(), "Quiet Room");
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (StandaloneHolder, QuitStoresTheTempoAsAWholeNumber)
{
    struct Case { float tempo; const char* stored; };
    const Case cases[] = { { 99.5f, "99" }, { 30.0f, "30" }, { 120.9f, "120" }, { 499.99f, "499" }, { 600.7f, "600" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        start().processor->customPlayHead->setBPM (c.tempo);
        EXPECT_EQ (quitAndRead()["tempo"], c.stored);
    }
}

TEST_F (StandaloneHolder, QuitStoresTheStateAndTheDeviceButTheNextStartBeginsAtTheDefaults)
{
    auto& h = start();
    ASSERT_TRUE (choose (h.deviceManager, outputB).isEmpty());
    const auto defaultVolume = h.processor->getParameter (1);
    h.processor->setParameter (1, 0.125f);

    juce::MemoryBlock expected;
    h.processor->getStateInformation (expected);

    const auto stored = quitAndRead();
    EXPECT_EQ (stored["filterState"], expected.toBase64Encoding());
    EXPECT_TRUE (stored["audioSetup"].contains (outputB));

    auto& again = start();
    EXPECT_EQ (currentDeviceName (again.deviceManager), outputB);
    EXPECT_EQ (again.processor->getParameter (1), defaultVolume);
}

// One file, two writers: whichever side saves, the other side's keys keep the
// values stored last.
TEST_F (StandaloneHolder, TheProcessorsKeysSurviveTheHoldersSavesAndTheReverse)
{
    auto& h = start();

    h.processor->setScale (0.75f); // the processor saves at once
    h.setLastFile (home.folder().getChildFile ("mine.ksess"));
    h.processor->setScale (0.625f); // ... and so writes the holder's key too

    auto stored = storedValues (settingsFile());
    EXPECT_EQ (stored["scale"], "0.625");
    EXPECT_EQ (stored["lastStateFile"], home.folder().getChildFile ("mine.ksess").getFullPathName());

    h.settings->setValue ("windowX", 12);
    stored = quitAndRead();
    EXPECT_EQ (stored["scale"], "0.625");
    EXPECT_EQ (stored["windowX"], "12");
    EXPECT_EQ (stored["pluginsType"], "VST");
    EXPECT_TRUE (stored.containsKey ("filterState"));

    // The next start reads both sides' keys back.
    auto& again = start();
    EXPECT_EQ (again.settings->getValue ("scale"), "0.625");
    EXPECT_EQ (again.settings->getIntValue ("windowX"), 12);
    EXPECT_EQ (again.getLastFile(), home.folder().getChildFile ("mine.ksess"));
}

// The largest settings file this program writes: every key a run stores, and
// the longest state the processor takes, stored at quit. The next start reads
// it whole, with every value as it was written, and tells nothing: what the
// program writes, its next start never sets aside.
TEST_F (StandaloneHolder, TheLargestSettingsWrittenAreReadBackWhole)
{
   #if KALEON_SANITIZER_BUILD
    // Some 360 MB of text read through the instrumented reader take many
    // minutes there; the plain build reads the same file in seconds, and the
    // sanitizers see the reader at work on every other settings file.
    GTEST_SKIP() << "the largest settings file is read back in the build without the sanitizers";
   #endif

    auto& h = start();
    ASSERT_TRUE (choose (h.deviceManager, outputB).isEmpty());
    h.processor->setScale (0.75f);
    h.setLastFile (home.folder().getChildFile ("mine.ksess"));
    h.settings->setValue ("windowX", 12);
    h.settings->setValue ("windowY", 34);
    holder.reset();

    auto expected = storedValues (settingsFile());
    ASSERT_EQ (expected.size(), 8);

    // The text a state of zero bytes is stored in: its byte count, a full
    // stop, and a full stop (the character of six zero bits) for every six
    // bits. Made here as bytes at once, where the encoder, and any string
    // made of it, take seconds over the longest state.
    const auto zeroStateText = [] (juce::int64 numBytes)
    {
        auto text = std::to_string (numBytes) + ".";
        text.resize ((size_t) MemoryBlockText::encodedLength (numBytes), '.');
        return text;
    };
    ASSERT_EQ (juce::String (zeroStateText (7)), MemoryBlockText::encode (juce::MemoryBlock (7, true)));

    // No processor gives a state that long, so the longest takes the place of
    // the one the quit stored, in the file as the quit wrote it. The writer
    // escapes none of the encoder's characters: this is the file it writes
    // when the quit stores that state.
    const auto longest = zeroStateText ((juce::int64) MemoryBlockText::maxBytes);
    {
        const auto quitText = settingsFile().loadFileAsString();
        const auto stored = "val=\"" + expected["filterState"] + "\"";
        const auto at = quitText.indexOf (stored);
        ASSERT_GE (at, 0);
        ASSERT_EQ (quitText.lastIndexOf (stored), at);

        juce::FileOutputStream out (settingsFile());
        ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
        out << quitText.substring (0, at) << "val=\"";
        out.write (longest.data(), longest.size());
        out << "\"" << quitText.substring (at + stored.length());
        out.flush();
        ASSERT_TRUE (out.getStatus().wasOk());
    }

    EXPECT_GT (settingsFile().getSize(), (juce::int64) longest.size());
    EXPECT_LE (settingsFile().getSize(), SettingsStore::maxFileBytes);

    auto& again = start();
    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_FALSE (settingsFile().getSiblingFile ("Kaleon.settings.damaged").exists());

    // The state stays on disk, unread (its key holds an empty text in its
    // place), and a save carries it over as it stands.
    auto read = again.settings->getAllProperties();
    EXPECT_TRUE (read.containsKey ("filterState"));
    EXPECT_TRUE (read["filterState"].isEmpty());
    ASSERT_TRUE (again.settings->save());
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
        const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        EXPECT_NE (text.find ("name=\"filterState\" val=\"" + longest + "\""), std::string::npos);
    }
    read.remove ("filterState");
    expected.remove ("filterState");
    EXPECT_EQ (read.size(), 7);
    EXPECT_TRUE (read == expected);
    EXPECT_EQ (currentDeviceName (again.deviceManager), outputB);
}

TEST_F (StandaloneHolder, TheLastFileIsTheSessionsFolderUntilOneIsStored)
{
    auto& h = start();
    EXPECT_EQ (h.getLastFile(), home.folder().getChildFile (".local/share/Velmorane/Kaleon/Sessions"));

    h.settings->setValue ("lastStateFile", "not/a/full/path");
    EXPECT_EQ (h.getLastFile(), h.sessionsFolder);

    h.setLastFile (home.folder().getChildFile ("x.ksess"));
    EXPECT_EQ (h.getLastFile(), home.folder().getChildFile ("x.ksess"));
}

TEST_F (StandaloneHolder, UsableTempoTakesNumbersFrom30ToTheFastestTap)
{
    EXPECT_EQ (StandalonePluginHolder::usableTempo ("30"), 30.0f);
    EXPECT_EQ (StandalonePluginHolder::usableTempo (" 120.0 "), 120.0f);
    EXPECT_EQ (StandalonePluginHolder::usableTempo ("5e2"), 500.0f);
    EXPECT_EQ (StandalonePluginHolder::usableTempo ("600"), 600.0f);

    for (auto* text : { "", "29.99", "60000.5", "nan", "inf", "1e999", "--5", "1.2.3", "120 bpm", "0x40" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (StandalonePluginHolder::usableTempo (text).has_value());
    }
}
}

namespace standaloneHolderTest
{
// The state a quit stores is one its reader takes: a state past the bound is
// left out of it (its layer stored without a state), so the settings file
// stays within its own bound, and the next start sets nothing aside.
TEST_F (StandaloneHolder, TheQuitStoresNoStatePastTheReadersBound)
{
    struct Case { const char* what; size_t stateSize; bool kept; };
    const Case cases[] = {
        { "a state one byte past the bound", (size_t) ChunkLayout::maxStateBytes + 1, false },
       #if ! KALEON_SANITIZER_BUILD
        // Some 90 MB of text through the instrumented encoder take minutes.
        { "a state at the bound",            (size_t) ChunkLayout::maxStateBytes,     true },
       #endif
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& h = start();
        auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "P0" }, 1, "Sampled");
        fake->stateSize = c.stateSize;
        auto& layer = *h.processor->getLayer (0);
        layer.hostedPlugin = std::move (fake);
        layer.pluginName = "Sampled";
        layer.hostedStateSize = 1;
        HostedStates::nameLayer (*h.processor, 0, "Sampled");

        holder.reset();

        // The stored text's count: the chunk's length, which its header's
        // sizes account for.
        const auto stored = settingsFile().loadFileAsString();
        const juce::String element ("name=\"filterState\" val=\"");
        const auto at = stored.indexOf (element);
        ASSERT_GE (at, 0);
        const auto count = stored.substring (at + element.length()).upToFirstOccurrenceOf (".", false, false).getLargeIntValue();
        EXPECT_EQ (count, 6132 + (c.kept ? (juce::int64) c.stateSize : 0));
        EXPECT_LE (settingsFile().getSize(), SettingsStore::maxFileBytes);

        start();
        EXPECT_TRUE (dialogs.shown().empty());
        EXPECT_FALSE (settingsFile().getSiblingFile ("Kaleon.settings.damaged").exists());
        holder.reset();
    }
}

// The state a quit stored is read by nobody at start: a plug-in instance's
// start and the application's leave it on disk unread, the saves of the run
// carry it over as it stands without holding it, and it is the value found
// after them. A new state stored at quit replaces it.
TEST_F (StandaloneHolder, TheStoredStateIsNeitherReadNorHeldByAStartOrTheRunsSaves)
{
    start();
    holder.reset();

    // What a plug-in instance holds of its own, with the short state stored.
    const auto heapOfAPlugIn = []
    {
        const auto before = testing_support::heapBytesInUse();
        auto plugIn = std::make_unique<PluginProcessor>();
        return testing_support::heapBytesInUse() - before;
    };
    const auto plugInsOwn = heapOfAPlugIn();

    // A long stored state (the text of 24 MB of zeros) in place of the one
    // the quit stored, made as bytes at once.
    const juce::int64 stateBytes = 24'000'000;
    auto longText = std::to_string (stateBytes) + ".";
    longText.resize ((size_t) MemoryBlockText::encodedLength (stateBytes), '.');
    const auto storedElement = "val=\"" + longText + "\"";
    {
        const auto quitText = settingsFile().loadFileAsString();
        const auto at = quitText.indexOf (quitText.indexOf ("name=\"filterState\""), "val=\"");
        ASSERT_GE (at, 0);
        const auto end = quitText.indexOfChar (at + 5, '"');
        juce::MemoryOutputStream out;
        out << quitText.substring (0, at);
        out.write (storedElement.data(), storedElement.size());
        out << quitText.substring (end + 1);
        ASSERT_TRUE (settingsFile().replaceWithData (out.getData(), out.getDataSize()));
    }

    const auto stillStored = [this, &storedElement]
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (settingsFile().loadFileAsData (bytes));
        const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
        const auto at = text.find ("name=\"filterState\" " + storedElement);
        return at != std::string::npos && text.find ("name=\"filterState\"", at + 1) == std::string::npos;
    };

    const auto heapBefore = testing_support::heapBytesInUse();
    const auto readBefore = testing_support::bytesReadByThisProcess();
    const auto heldOfTheState = [&] { return testing_support::heapBytesInUse() - heapBefore - plugInsOwn; };

    // A plug-in instance, as a host makes it: the state is neither read nor held.
    {
        auto plugIn = std::make_unique<PluginProcessor>();
        EXPECT_LT (testing_support::bytesReadByThisProcess() - readBefore, (juce::int64) longText.size() / 2);
        EXPECT_LT (heldOfTheState(), (juce::int64) longText.size() / 2);

        // Its save of the scale keeps the state as it stands, unheld.
        plugIn->setScale (0.75f);
        EXPECT_LT (heldOfTheState(), (juce::int64) longText.size() / 2);
        EXPECT_TRUE (stillStored());
    }

    // The application's start and a save of the run: the same.
    auto& h = start();
    EXPECT_TRUE (h.settings->getValue ("filterState").isEmpty());
    h.setLastFile (home.folder().getChildFile ("mine.ksess"));
    ASSERT_TRUE (h.settings->saveIfNeeded());
    EXPECT_TRUE (h.settings->getValue ("filterState").isEmpty());
    EXPECT_TRUE (stillStored());
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("val=\"" + home.folder().getChildFile ("mine.ksess").getFullPathName()));

    // The quit stores the state of its own sound, and lets go of it once written.
    juce::MemoryBlock expected;
    h.processor->getStateInformation (expected);
    const auto stored = quitAndRead();
    EXPECT_EQ (stored["filterState"], expected.toBase64Encoding());
    EXPECT_EQ (stored["scale"], "0.75");
}
} // namespace standaloneHolderTest
