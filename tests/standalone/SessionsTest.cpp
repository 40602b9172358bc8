#include <gtest/gtest.h>

#include "layers/CustomPlayHead.h"
#include "processor/PluginProcessor.h"
#include "standalone/MemoryBlockText.h"
#include "standalone/SessionCommands.h"
#include "standalone/SessionFile.h"
#include "standalone/StandalonePluginHolder.h"
#include "platform/XmlReading.h"
#include "support/FifoWatch.h"
#include "support/HostedStates.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"
#include "tests/standalone/FakeAudioDevices.h"

#include <memory>

namespace sessionsTest
{
using namespace fakeAudioDevices;

juce::MemoryBlock randomBytes (juce::Random& random, size_t size)
{
    juce::MemoryBlock block (size);
    random.fillBitsRandomly (block.getData(), block.getSize());
    return block;
}

TEST (SessionsStateText, DecodesWhatJuceEncodes)
{
    juce::Random random (17);

    for (size_t size : { 0, 1, 2, 3, 4, 5, 6, 7, 63, 64, 65, 6132 })
    {
        SCOPED_TRACE ((int) size);
        const auto data = randomBytes (random, size);
        const auto text = MemoryBlockText::encode (data);
        EXPECT_EQ (text, data.toBase64Encoding());

        const auto decoded = MemoryBlockText::decode (text);
        ASSERT_TRUE (decoded.has_value());
        EXPECT_EQ (*decoded, data);
    }
}

// Texts JUCE's own reader would take and write outside its block with, or
// read into something else than what was written.
TEST (SessionsStateText, RejectsCountsAndCharactersThatDoNotMatch)
{
    const auto four = MemoryBlockText::encode (juce::MemoryBlock ("abcd", 4)); // "4." and six characters
    const auto chars = four.fromFirstOccurrenceOf (".", false, false);

    for (const auto& text : { juce::String ("-4.") + chars, juce::String ("-1."), "4294967300." + chars, "99999999999." + chars,
                              "1." + chars, "5." + chars, "4." + chars + "A", "4." + chars.dropLastCharacters (1),
                              "4." + chars.replaceCharacter (chars[2], '!'), "4." + chars.replaceCharacter (chars[2], '/'),
                              "+4." + chars, " 4." + chars, "4 ." + chars, "0x4." + chars, "." + chars,
                              juce::String ("4"), juce::String(), juce::String ("abc") })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (MemoryBlockText::decode (text).has_value());
    }

    EXPECT_EQ (MemoryBlockText::decode ("0."), juce::MemoryBlock());
}

class Sessions : public ::testing::Test
{
protected:
    Sessions() : holder (install()), commands (holder) {}

    juce::File sessionFile (const juce::String& name) const { return home.folder().getChildFile (name); }

    float volume() const { return holder.processor->getParameter (1); }
    double tempo() const { return holder.processor->customPlayHead->bpm.load(); }
    juce::String device() { return currentDeviceName (holder.deviceManager); }

    juce::MemoryBlock chunk() const
    {
        juce::MemoryBlock block;
        holder.processor->getStateInformation (block);
        return block;
    }

    void saveAs (const juce::File& file)
    {
        dialogs.queueFile (file);
        commands.save();
    }

    void load (const juce::File& file)
    {
        dialogs.queueFile (file);
        commands.load();
    }

    // A session as the application writes it, with one value replaced or left out.
    juce::String sessionText (const juce::String& key, const juce::String* replacement)
    {
        const auto file = sessionFile ("model.ksess");
        juce::MemoryBlock state;
        holder.processor->getStateInformation (state);
        EXPECT_TRUE (SessionFile::write (file, nullptr, state, 100));

        auto doc = juce::parseXML (file);
        for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
        {
            if (e->getStringAttribute ("name") == key)
            {
                if (replacement == nullptr)
                    doc->removeChildElement (e, true);
                else
                    e->setAttribute ("val", *replacement);
                break;
            }
        }

        return doc->toString();
    }

    TempHome home;
    ScriptedDialogs dialogs;
    StandalonePluginHolder holder;
    SessionCommands commands;
};

TEST_F (Sessions, SaveThenLoadRestoresStateTempoAndDevice)
{
    ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
    holder.processor->setParameter (1, 0.3f);
    holder.processor->customPlayHead->setBPM (99.5f);
    const auto saved = chunk();

    const auto file = sessionFile ("Gig One.ksess");
    saveAs (file);
    EXPECT_EQ (holder.sessionName, "Gig One");
    EXPECT_EQ (holder.settings->getValue ("lastStateFile"), file.getFullPathName());
    EXPECT_TRUE (dialogs.warnings().isEmpty());

    const auto stored = storedValues (file);
    EXPECT_EQ (stored.size(), 3);
    EXPECT_EQ (stored["tempo"], "99");
    EXPECT_EQ (stored["filterState"], saved.toBase64Encoding());
    EXPECT_TRUE (stored["audioSetup"].contains (outputB));

    ASSERT_TRUE (choose (holder.deviceManager, outputA).isEmpty());
    holder.processor->setParameter (1, 0.9f);
    holder.processor->customPlayHead->setBPM (140.0f);
    holder.sessionName = "other";

    load (file);
    EXPECT_TRUE (dialogs.warnings().isEmpty());
    EXPECT_EQ (device(), outputB);
    EXPECT_FLOAT_EQ (volume(), 0.3f);
    EXPECT_EQ (chunk(), saved);
    EXPECT_EQ (tempo(), 99.0);
    EXPECT_EQ (holder.sessionName, "Gig One");
}

TEST_F (Sessions, TheChoosersStartInTheSessionsFolderThenAtTheLastFile)
{
    EXPECT_FALSE (holder.sessionsFolder.exists());
    commands.save(); // cancelled
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::saveFile);
    EXPECT_EQ (dialogs.shown()[0].title, "Save current state");
    EXPECT_EQ (dialogs.shown()[0].pattern, "*.ksess");
    EXPECT_EQ (dialogs.shown()[0].initialFile, holder.sessionsFolder);
    EXPECT_TRUE (holder.sessionsFolder.isDirectory());
    EXPECT_FALSE (holder.settings->containsKey ("lastStateFile"));

    saveAs (holder.sessionsFolder.getChildFile ("a.ksess"));
    commands.load(); // cancelled
    EXPECT_EQ (dialogs.shown().back().kind, ScriptedDialogs::Kind::openFile);
    EXPECT_EQ (dialogs.shown().back().title, "Load a saved state");
    EXPECT_EQ (dialogs.shown().back().initialFile, holder.sessionsFolder.getChildFile ("a.ksess"));
    EXPECT_EQ (holder.sessionName, "a");
}

TEST_F (Sessions, AFailedSaveIsReportedAndTheNameStays)
{
    saveAs (sessionFile ("first.ksess"));
    ASSERT_EQ (holder.sessionName, "first");

    // A plain file where the folder should be: nothing can be written below it.
    ASSERT_TRUE (sessionFile ("blocker").replaceWithText ("x"));
    const auto target = sessionFile ("blocker").getChildFile ("second.ksess");
    saveAs (target);

    ASSERT_EQ (dialogs.warnings().size(), 1);
    EXPECT_EQ (dialogs.shown().back().title, "Error whilst saving");
    EXPECT_EQ (holder.sessionName, "first");
    EXPECT_EQ (holder.getLastFile(), target);
}

// A session that cannot be applied whole changes nothing of the running
// state, and says why.
TEST_F (Sessions, ADamagedSessionLeavesTheRunningStateUnchanged)
{
    const juce::String garbageCount ("-5.AAAAAAAA"), hugeCount ("99999999999.AAAA"), shortText ("400.AAAA"),
                       noDevice ("not a device"), empty;

    struct Case
    {
        const char* name;
        juce::String content; // empty: the file is left missing or made a folder
        bool folder = false;
    };

    std::vector<Case> cases = {
        { "missing file", {} },
        { "folder", {}, true },
        { "not xml", "this is no session" },
        { "other xml", "<PRESET><VALUE name=\"tempo\" val=\"100\"/></PRESET>" },
        { "binary", juce::String::fromUTF8 ("PROP\x01\x02\x03") },
        { "negative state count", sessionText ("filterState", &garbageCount) },
        { "huge state count", sessionText ("filterState", &hugeCount) },
        { "state shorter than its count", sessionText ("filterState", &shortText) },
        { "empty state", sessionText ("filterState", &empty) },
        { "device setup as text", sessionText ("audioSetup", &noDevice) },
        // JUCE's single-line writer would crash on it when the device state is
        // stored in the settings at quit.
        { "device setup with an element after text",
          "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>text<a><b/></a></DEVICESETUP></VALUE>"
          "<VALUE name=\"filterState\" val=\"" + MemoryBlockText::encode (chunk()) + "\"/><VALUE name=\"tempo\" val=\"90\"/></PROPERTIES>" },
    };

    ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
    holder.processor->setParameter (1, 0.4f);
    holder.processor->customPlayHead->setBPM (133.0f);
    holder.sessionName = "running";
    const auto before = chunk();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = sessionFile (juce::String (c.name).replaceCharacter (' ', '_') + ".ksess");
        if (c.folder)
        {
            ASSERT_TRUE (file.createDirectory());
        }
        else if (c.content.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        dialogs.clear();
        load (file);

        ASSERT_EQ (dialogs.warnings().size(), 1);
        EXPECT_EQ (dialogs.shown().back().title, "Error whilst loading");
        EXPECT_FALSE (dialogs.shown().back().message.isEmpty());
        EXPECT_EQ (chunk(), before);
        EXPECT_EQ (tempo(), 133.0);
        EXPECT_EQ (device(), outputB);
        EXPECT_EQ (holder.sessionName, "running");
        EXPECT_EQ (holder.getLastFile(), file); // remembered even when it fails
    }

    load (sessionFile ("missing_file.ksess"));
    EXPECT_EQ (dialogs.shown().back().message, "Couldn't read from the specified file!");
}

// An instrument state in a session that would lead JUCE's reader outside its
// bytes is left out: that instrument starts with its own settings on its
// stored program, one message names it, and the rest of the session comes
// back.
TEST_F (Sessions, ADamagedInstrumentStateStartsThatInstrumentWithItsOwnSettings)
{
    auto& p = *holder.processor;
    installTestInstrument ("Quillo");
    installTestInstrument ("Ossel");
    ASSERT_TRUE (p.rescanPlugins (false));

    p.stopTimer();
    for (int L = 0; L < NUM_LAYERS; ++L)
        p.getLayer (L)->stopTimer();

    auto instrument = [&p] (int L) -> juce::AudioPluginInstance& { return *p.getLayer (L)->hostedPlugin; };

    ASSERT_TRUE (HostedStates::loadByName (p, 0, "Quillo"));
    ASSERT_TRUE (HostedStates::loadByName (p, 1, "Ossel"));
    instrument (0).getParameters()[7]->setValue (0.9f);
    instrument (0).setCurrentProgram (2);
    instrument (1).getParameters()[7]->setValue (0.7f);
    p.setParameter (1, 0.3f);
    const auto ossel = HostedStates::parametersOf (instrument (1));

    auto state = chunk();
    HostedStates::negateBankValueCount (state, 0);
    const auto file = sessionFile ("Damaged.ksess");
    ASSERT_TRUE (SessionFile::write (file, nullptr, state, 100));

    instrument (1).getParameters()[7]->setValue (0.1f);
    p.setParameter (1, 0.9f);
    dialogs.clear();

    load (file);
    for (int t = 0; t < 10; ++t)
        p.timerCallback();

    EXPECT_TRUE (dialogs.warnings().isEmpty());
    EXPECT_EQ (dialogs.messages(), juce::StringArray ("Saved state of Quillo is damaged; it starts with its own settings"));
    EXPECT_EQ (holder.sessionName, "Damaged");
    EXPECT_FLOAT_EQ (volume(), 0.3f);

    ASSERT_EQ (p.getLayer (0)->pluginName, "Quillo");
    EXPECT_EQ (HostedStates::parametersOf (instrument (0)), HostedStates::defaultParameters());
    EXPECT_EQ (instrument (0).getCurrentProgram(), 2);
    ASSERT_EQ (p.getLayer (1)->pluginName, "Ossel");
    EXPECT_EQ (HostedStates::parametersOf (instrument (1)), ossel);
}

TEST_F (Sessions, ASessionWithoutDeviceChoiceOrWithOtherKeysStillLoads)
{
    const auto file = sessionFile ("plain.ksess");
    holder.processor->setParameter (1, 0.2f);
    juce::MemoryBlock state;
    holder.processor->getStateInformation (state);
    ASSERT_TRUE (SessionFile::write (file, nullptr, state, 87));

    auto doc = juce::parseXML (file);
    auto* extra = doc->createNewChildElement ("VALUE");
    extra->setAttribute ("name", "comment");
    extra->setAttribute ("val", "from another version");
    ASSERT_TRUE (file.replaceWithText (doc->toString()));

    ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
    holder.processor->setParameter (1, 0.7f);

    load (file);
    EXPECT_TRUE (dialogs.warnings().isEmpty());
    EXPECT_EQ (device(), outputB);
    EXPECT_FLOAT_EQ (volume(), 0.2f);
    EXPECT_EQ (tempo(), 87.0);
    EXPECT_EQ (holder.sessionName, "plain");
}

// A key left out, or a tempo no play head takes, leaves that part of the
// running setup as it is; the rest of the session is applied.
TEST_F (Sessions, ASessionWithoutAKeyOrWithAnUnusableTempoAppliesTheRest)
{
    const juce::String word ("fast"), zero ("0"), slow ("29"), tapped ("600");

    struct Case
    {
        const char* name;
        const char* key;
        const juce::String* replacement; // nullptr: the key is left out
        bool stateApplied, deviceApplied;
        double tempoAfter;
    };

    const Case cases[] = {
        { "no device setup",    "audioSetup",  nullptr, true,  false, 100.0 },
        { "no tempo",           "tempo",       nullptr, true,  true,  133.0 },
        { "tempo not a number", "tempo",       &word,   true,  true,  133.0 },
        { "tempo zero",         "tempo",       &zero,   true,  true,  133.0 },
        { "tempo below 30",     "tempo",       &slow,   true,  true,  133.0 },
        { "tempo 600, tapped",  "tempo",       &tapped, true,  true,  600.0 },
        { "no state",           "filterState", nullptr, false, true,  100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The session: volume 0.2, tempo 100, the second output.
        ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
        holder.processor->setParameter (1, 0.2f);
        holder.processor->customPlayHead->setBPM (100.0f);
        const auto model = sessionFile ("model.ksess");
        saveAs (model);
        auto doc = juce::parseXML (model);
        ASSERT_NE (doc, nullptr);
        for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
        {
            if (e->getStringAttribute ("name") == c.key)
            {
                if (c.replacement == nullptr)
                    doc->removeChildElement (e, true);
                else
                    e->setAttribute ("val", *c.replacement);
                break;
            }
        }
        const auto file = sessionFile (juce::String (c.name).replaceCharacter (' ', '_').removeCharacters (",") + ".ksess");
        ASSERT_TRUE (file.replaceWithText (doc->toString()));

        // What runs before the load: volume 0.7, tempo 133, the first output.
        ASSERT_TRUE (choose (holder.deviceManager, outputA).isEmpty());
        holder.processor->setParameter (1, 0.7f);
        holder.processor->customPlayHead->setBPM (133.0f);
        dialogs.clear();

        load (file);
        EXPECT_TRUE (dialogs.warnings().isEmpty());
        EXPECT_TRUE (dialogs.messages().isEmpty());
        EXPECT_FLOAT_EQ (volume(), c.stateApplied ? 0.2f : 0.7f);
        EXPECT_EQ (device(), c.deviceApplied ? outputB : outputA);
        EXPECT_EQ (tempo(), c.tempoAfter);
        EXPECT_EQ (holder.sessionName, file.getFileNameWithoutExtension());
    }
}

TEST_F (Sessions, ASessionWhoseDeviceDoesNotOpenFallsBackToTheDefault)
{
    ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
    const auto file = sessionFile ("broken.ksess");
    saveAs (file);
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace (outputB, broken)));

    load (file);
    EXPECT_TRUE (dialogs.warnings().isEmpty());
    EXPECT_EQ (device(), outputA);
    EXPECT_EQ (holder.sessionName, "broken");
}
// A session nested past what the reader can take, cut short, or a pipe in
// the chosen file's place: refused with the reader's own message before
// anything of it is applied, the pipe without being opened.
TEST_F (Sessions, ASessionTooDeepCutShortOrAPipeIsRefusedAsUnreadable)
{
    const auto nest = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return juce::String (text);
    };

    const auto encodedState = MemoryBlockText::encode (chunk());

    // PROPERTIES, VALUE and DEVICESETUP are three of the levels.
    const auto withDevice = [&] (int levelsInside)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">"
               "<DEVICESETUP deviceType=\"" + typeName + "\" audioOutputDeviceName=\"" + outputB + "\">"
               + nest (levelsInside) + "</DEVICESETUP></VALUE>\n"
               "  <VALUE name=\"filterState\" val=\"" + encodedState + "\"/>\n"
               "  <VALUE name=\"tempo\" val=\"100\"/>\n</PROPERTIES>\n";
    };

    const auto limit = XmlReading::maxDepth;
    const auto atTheLimit = withDevice (limit - 3);

    ASSERT_TRUE (choose (holder.deviceManager, outputA).isEmpty());
    holder.processor->setParameter (1, 0.4f);
    holder.processor->customPlayHead->setBPM (133.0f);
    holder.sessionName = "running";
    const auto before = chunk();

    struct Case { const char* name; juce::String content; bool pipe = false; };
    const Case cases[] = {
        { "one past the limit",         withDevice (limit - 2) },
        { "thirty thousand levels",     withDevice (30000) },
        { "cut inside the device",      atTheLimit.upToFirstOccurrenceOf ("<a><a>", true, false) },
        { "cut inside the state",       atTheLimit.upToFirstOccurrenceOf (encodedState.substring (0, 20), true, false) },
        { "cut before the end",         atTheLimit.upToLastOccurrenceOf ("</VALUE>", true, false) },
        { "pipe",                       {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = sessionFile (juce::String (c.name).replaceCharacter (' ', '_') + ".ksess");
        std::unique_ptr<FifoWatch> pipe;

        if (c.pipe)
        {
            pipe = std::make_unique<FifoWatch> (file);
            ASSERT_TRUE (pipe->made());
        }
        else
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        dialogs.clear();
        load (file);

        ASSERT_EQ (dialogs.warnings().size(), 1);
        EXPECT_EQ (dialogs.shown().back().title, "Error whilst loading");
        EXPECT_EQ (dialogs.shown().back().message, "Couldn't read from the specified file!");
        EXPECT_EQ (chunk(), before);
        EXPECT_EQ (tempo(), 133.0);
        EXPECT_EQ (device(), outputA);
        EXPECT_EQ (holder.sessionName, "running");

        if (pipe != nullptr)
        {
            EXPECT_FALSE (pipe->openedForReading());
        }
    }

    // The same session nested just within the limit loads whole.
    const auto file = sessionFile ("at_the_limit.ksess");
    ASSERT_TRUE (file.replaceWithText (atTheLimit));
    dialogs.clear();
    load (file);

    EXPECT_TRUE (dialogs.warnings().isEmpty());
    EXPECT_EQ (device(), outputB);
    EXPECT_EQ (tempo(), 100.0);
    EXPECT_EQ (holder.sessionName, "at_the_limit");
}
}
