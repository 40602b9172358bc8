/*
 * Saves and loads session files and compares the running setup before and after: the processor's
 * state, the tempo, the output device and the session's name. The fixtures build a holder or a
 * window over fake audio devices in a temporary home, and queue the choosers' answers before the
 * call that asks for them. A typical test writes a file, moves the running values away from what
 * it holds, loads it, then reads the values and the recorded dialogs. Where a file must be
 * refused, the running values have to stay as they were. The state's text form is tested first, on
 * its own.
 */
#include <gtest/gtest.h>

#include "layers/CustomPlayHead.h"
#include "processor/ChunkExtent.h"
#include "processor/MemoryBlockText.h"
#include "processor/PluginProcessor.h"
#include "standalone/SessionCommands.h"
#include "standalone/SessionFile.h"
#include "standalone/StandaloneFilterWindow.h"
#include "standalone/StandalonePluginHolder.h"
#include "platform/XmlReading.h"
#include "support/ComponentProbe.h"
#include "support/FakeInstrument.h"
#include "support/FifoWatch.h"
#include "support/HostedStates.h"
#include "support/ScriptedDialogs.h"
#include "support/SparseFiles.h"
#include "support/TempHome.h"
#include "support/UnreadableFile.h"
#include "support/TestInstruments.h"
#include "support/XErrors.h"
#include "tests/standalone/FakeAudioDevices.h"
#include "widgets/myLabel2.h"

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
    // The fixed seed gives the same bytes on each run, so a size that fails can be run again with
    // the same data.
    juce::Random random (17);

    // A character carries six bits, so the small sizes go through the different remainders: one
    // byte takes 2 characters, two take 3, three take exactly 4, and the pattern repeats. Size 0
    // is the count and full stop alone.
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
    // The six characters without their count, so that the cases below can put a wrong count or a
    // damaged character around otherwise good text.
    const auto chars = four.fromFirstOccurrenceOf (".", false, false);

    // The count and the number of characters have to agree: six characters fit 4 bytes (32 bits),
    // while 1 byte needs two and 5 bytes need seven. 4294967300 is 2^32 + 4, which would pass for
    // 4 if it were cut to 32 bits. The '/' belongs to the usual base64 alphabet but not to JUCE's.
    // Signs, blanks and a hexadecimal prefix are refused too, though a lenient number parser might
    // take them.
    for (const auto& text : { juce::String ("-4.") + chars, juce::String ("-1."), "4294967300." + chars, "99999999999." + chars,
                              "1." + chars, "5." + chars, "4." + chars + "A", "4." + chars.dropLastCharacters (1),
                              "4." + chars.replaceCharacter (chars[2], '!'), "4." + chars.replaceCharacter (chars[2], '/'),
                              "+4." + chars, " 4." + chars, "4 ." + chars, "0x4." + chars, "." + chars,
                              juce::String ("4"), juce::String(), juce::String ("abc") })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (MemoryBlockText::decode (text).has_value());
    }

    // An empty block is a valid result and differs from a refusal: the optional holds a value
    // here, and the value has no bytes.
    EXPECT_EQ (MemoryBlockText::decode ("0."), juce::MemoryBlock());
}

// Runs the session commands on a holder without a window. Saving and loading finish within the
// call, so a test can read the outcome on the next line.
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

    // The answer is queued first because the chooser asks for it while save() runs.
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

    // The order of these members matters. The home and the scripted dialogs exist before install()
    // and the holder's constructor run, and they are destroyed after the holder, so whatever it
    // reads, writes or asks while starting or ending meets the temporary folder and the script.
    // The commands refer to the holder and therefore come last.
    TempHome home;
    ScriptedDialogs dialogs;
    StandalonePluginHolder holder;
    SessionCommands commands;
};

TEST_F (Sessions, SaveThenLoadRestoresStateTempoAndDevice)
{
    ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
    holder.processor->setParameter (1, 0.3f);
    // A session keeps the tempo as a whole number with the fraction dropped: 99.5 is stored as
    // "99", and the load at the end gives 99.0 and not 99.5.
    holder.processor->customPlayHead->setBPM (99.5f);
    const auto saved = chunk();

    const auto file = sessionFile ("Gig One.ksess");
    saveAs (file);
    EXPECT_EQ (holder.sessionName, "Gig One");
    EXPECT_EQ (holder.settings->getValue ("lastStateFile"), file.getFullPathName());
    EXPECT_TRUE (dialogs.warnings().isEmpty());

    const auto stored = storedValues (file);
    // Exactly three keys: the device setup, the processor's state and the tempo. The session's
    // name is not among them; it comes from the file's name.
    EXPECT_EQ (stored.size(), 3);
    EXPECT_EQ (stored["tempo"], "99");
    EXPECT_EQ (stored["filterState"], saved.toBase64Encoding());
    EXPECT_TRUE (stored["audioSetup"].contains (outputB));

    // Device, volume, tempo and name are all moved away from the saved values, so that a load
    // which skipped one of them would leave a visible difference.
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

// A session file that JUCE's properties reader reads loads whole: with text
// after its last tag, cut inside its last closing tag (which the reader takes
// for closed), or in the binary forms a properties file can be stored in,
// plain ("PROP") and compressed ("CPRP").
TEST_F (Sessions, ASessionTheReaderReadsLoadsInEachFormItTakes)
{
    ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
    holder.processor->setParameter (1, 0.3f);
    holder.processor->customPlayHead->setBPM (99.0f);
    const auto saved = chunk();
    const auto model = sessionFile ("model.ksess");
    saveAs (model);
    const auto xml = model.loadFileAsString().toStdString();
    const auto lastTag = xml.rfind ("</PROPERTIES>");

    // The same keys as JUCE's own writer stores them in a binary form.
    const auto stored = storedValues (model);
    // Stores the model's keys through a PropertiesFile of the given format and returns the raw
    // bytes of the file, which each case then writes under its own name.
    const auto binary = [&] (juce::PropertiesFile::StorageFormat format)
    {
        const auto file = home.folder().getChildFile ("binary.tmp");
        juce::PropertiesFile::Options options;
        options.storageFormat = format;
        {
            // The inner scope ends the properties object before the file is read and deleted,
            // since its destructor saves changes still pending.
            juce::PropertiesFile props (file, options);
            for (const auto& key : stored.getAllKeys())
                props.setValue (key, stored[key]);

            EXPECT_TRUE (props.save());
        }
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        file.deleteFile();
        // Built with an explicit length because binary data can hold zero bytes, at which a plain
        // C string would end.
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    };

    struct Case { const char* name; std::string bytes; };
    // The second case keeps the text up to and including "</PROPERTIE", so the final "S>" and
    // whatever follows it are missing. The two binary cases hold the same values as the XML, which
    // lets one set of expectations serve all four.
    const Case cases[] = {
        { "text after the last tag",         xml + "a line of text\n" },
        { "cut inside the last closing tag", xml.substr (0, lastTag + std::string ("</PROPERTIE").size()) },
        { "binary",                          binary (juce::PropertiesFile::storeAsBinary) },
        { "compressed binary",               binary (juce::PropertiesFile::storeAsCompressedBinary) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = sessionFile (juce::String (c.name).replaceCharacter (' ', '_') + ".ksess");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        // Each round starts from the other device, volume 0.9, tempo 140 and another name, so the
        // values of the round before cannot pass for loaded ones.
        ASSERT_TRUE (choose (holder.deviceManager, outputA).isEmpty());
        holder.processor->setParameter (1, 0.9f);
        holder.processor->customPlayHead->setBPM (140.0f);
        holder.sessionName = "running";
        dialogs.clear();

        load (file);

        EXPECT_TRUE (dialogs.shown().size() == 1 && dialogs.warnings().isEmpty()); // the chooser alone
        EXPECT_EQ (holder.sessionName, file.getFileNameWithoutExtension());
        EXPECT_EQ (device(), outputB);
        EXPECT_EQ (chunk(), saved);
        EXPECT_EQ (tempo(), 99.0);
    }
}

// The sessions folder is the user's to make: the choosers open at the
// nearest folder that is there, and neither a save nor a load makes one.
TEST_F (Sessions, TheChoosersStartAtTheLastFileOrTheSessionsFolderAndMakeNoFolder)
{
    const auto productFolder = holder.sessionsFolder.getParentDirectory();
    ASSERT_FALSE (holder.sessionsFolder.exists());
    ASSERT_TRUE (productFolder.isDirectory()); // the processor's bank folder lies there

    // Nothing is queued, so the chooser gives back no file. The recorded dialog still tells where
    // it would have opened, and a cancelled save must not store a last file.
    commands.save(); // cancelled
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::saveFile);
    EXPECT_EQ (dialogs.shown()[0].title, "Save current state");
    EXPECT_EQ (dialogs.shown()[0].pattern, "*.ksess");
    EXPECT_EQ (dialogs.shown()[0].initialFile, productFolder);
    EXPECT_FALSE (holder.settings->containsKey ("lastStateFile"));

    commands.load(); // cancelled
    EXPECT_EQ (dialogs.shown().back().kind, ScriptedDialogs::Kind::openFile);
    EXPECT_EQ (dialogs.shown().back().title, "Load a saved state");
    EXPECT_EQ (dialogs.shown().back().initialFile, productFolder);

    // After a save and a load that went through, the remembered file itself becomes the starting
    // point, in place of a folder.
    const auto saved = sessionFile ("a.ksess");
    saveAs (saved);
    load (saved);
    EXPECT_EQ (holder.sessionName, "a");
    commands.load(); // cancelled
    EXPECT_EQ (dialogs.shown().back().initialFile, saved);
    EXPECT_FALSE (holder.sessionsFolder.exists());

    // The rows depend on their order. Once a row has made the sessions folder it stays for the
    // rest of the test, so the two rows that need it missing come first; the loop checks that the
    // folder exists exactly where the row says so.
    struct Case { const char* name; juce::String lastFile; juce::File expected; bool makeSessionsFolder = false; };
    // The expected start is the nearest folder that exists. For "gone/deeper/b.ksess" neither
    // "deeper" nor "gone" is there, so the choosers climb to the temporary home. A last file that
    // is empty or starts with "~" is passed over for the sessions folder.
    const Case cases[] = {
        // What "Reset to default" stores.
        { "default file in the missing sessions folder", holder.sessionsFolder.getChildFile ("default.ksess").getFullPathName(), productFolder },
        { "last file in a folder since removed", sessionFile ("gone/deeper/b.ksess").getFullPathName(), home.folder() },
        { "no last file, the user's sessions folder", {}, holder.sessionsFolder, true },
        // JUCE would find it by reading HOME unchecked.
        { "a last file starting with \"~\"", "~/b.ksess", holder.sessionsFolder, true },
        { "default file in the user's sessions folder", holder.sessionsFolder.getChildFile ("default.ksess").getFullPathName(),
          holder.sessionsFolder.getChildFile ("default.ksess"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.makeSessionsFolder)
        {
            // Succeeds for a folder that is there already, so several rows in a row can ask for
            // it.
            ASSERT_TRUE (holder.sessionsFolder.createDirectory());
        }
        holder.settings->setValue ("lastStateFile", c.lastFile);

        commands.save(); // cancelled
        EXPECT_EQ (dialogs.shown().back().initialFile, c.expected);
        commands.load(); // cancelled
        EXPECT_EQ (dialogs.shown().back().initialFile, c.expected);
        EXPECT_EQ (holder.sessionsFolder.exists(), c.makeSessionsFolder);
        // Opening a chooser for a file in a removed folder must not bring the folder back.
        EXPECT_FALSE (sessionFile ("gone").exists());
    }
}

// The name typed in the save chooser is the whole name, with ".ksess" added
// when it is not there, so that Load's chooser lists what was saved; the
// question before writing over a session is about the file really written.
TEST_F (Sessions, ANameTypedWithoutTheExtensionIsSavedAsASessionThatLoadFinds)
{
    // The content is no session, so any write over it is easy to tell.
    const auto old = sessionFile ("old.ksess");
    ASSERT_TRUE (old.replaceWithText ("kept"));

    struct Row
    {
        const char* typed;
        const char* written; // nullptr: nothing is written
        // Whether the question before replacing a file is expected.
        bool asked;
    };
    // "Gig v1.2" shows that the extension is added and not exchanged: taking ".2" for an extension
    // would give "Gig v1.ksess". "Gig.ksess" must not gain a second one. "old" becomes
    // "old.ksess", which exists, so the question is asked and the refusal leaves the file alone.
    const Row rows[] {
        { "my session", "my session.ksess", false },
        { "Gig v1.2", "Gig v1.2.ksess", false },
        { "Gig.ksess", "Gig.ksess", false },
        { "old", nullptr, true },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.typed);
        dialogs.clear();
        // A refusal is queued in each row. Where no question is expected, a stray one would be
        // answered with no and the missing file would fail the row.
        dialogs.queueOkCancel (false);
        holder.processor->setParameter (1, 0.25f);
        const auto saved = chunk();
        saveAs (sessionFile (r.typed));

        // Only the ok/cancel boxes are gathered, as the save chooser is recorded in the same list.
        juce::StringArray questions;
        for (const auto& shown : dialogs.shown())
            if (shown.kind == ScriptedDialogs::Kind::okCancel)
                questions.add (shown.message);
        EXPECT_EQ (questions, r.asked ? juce::StringArray ("Replace Session   old.ksess ?") : juce::StringArray());
        EXPECT_TRUE (dialogs.warnings().isEmpty());

        if (r.written == nullptr)
        {
            EXPECT_EQ (old.loadFileAsString(), "kept");
            continue;
        }

        // When the extension was added, no second file may lie under the name as typed. The check
        // is skipped where both names are the same, since that file is the one just saved.
        if (juce::String (r.typed) != r.written)
        {
            EXPECT_FALSE (sessionFile (r.typed).exists());
        }

        const auto file = sessionFile (r.written);
        EXPECT_EQ (holder.sessionName, file.getFileNameWithoutExtension());
        EXPECT_EQ (holder.settings->getValue ("lastStateFile"), file.getFullPathName());

        // Load's chooser lists it, and it loads.
        holder.processor->setParameter (1, 0.75f);
        dialogs.clear();
        load (file);
        ASSERT_EQ (dialogs.shown().size(), 1u);
        // The pattern comes from the dialog that was shown, so this tests the saved name against
        // the filter the user would really get.
        EXPECT_TRUE (juce::WildcardFileFilter (dialogs.shown()[0].pattern, {}, {}).isFileSuitable (file));
        EXPECT_TRUE (dialogs.warnings().isEmpty());
        EXPECT_EQ (chunk(), saved);
    }
}

TEST_F (Sessions, AFailedSaveIsReportedAndTheNameStays)
{
    // A first save that works gives the session a name, which the failed save below must not
    // replace.
    saveAs (sessionFile ("first.ksess"));
    ASSERT_EQ (holder.sessionName, "first");

    // A plain file where the folder should be: nothing can be written below it.
    ASSERT_TRUE (sessionFile ("blocker").replaceWithText ("x"));
    const auto target = sessionFile ("blocker").getChildFile ("second.ksess");
    saveAs (target);

    ASSERT_EQ (dialogs.warnings().size(), 1);
    EXPECT_EQ (dialogs.shown().back().title, "Error whilst saving");
    EXPECT_EQ (holder.sessionName, "first");
    // The chosen file is remembered although nothing could be written there, so the next chooser
    // has it as its last file.
    EXPECT_EQ (holder.getLastFile(), target);
}

// A file that is no session file (no properties file, or one that JUCE's
// reader would crash on) changes nothing of the running state, and says so.
TEST_F (Sessions, AFileThatIsNoSessionChangesNothing)
{
    // A row with content is written to disk as text. A row without content stays a missing file,
    // or becomes a folder when the flag is set.
    struct Case
    {
        const char* name;
        juce::String content; // empty: the file is left missing or made a folder
        bool folder = false;
    };

    // Several rows carry a tempo of 100 or 90 while 133 is running, and the last one also holds a
    // complete processor state. Applying the usable parts before finding the fault would therefore
    // show in the checks. The state is encoded before the volume is set to 0.4 below.
    const std::vector<Case> cases = {
        { "missing file", {} },
        { "folder", {}, true },
        { "not xml", "this is no session" },
        { "other xml", "<PRESET><VALUE name=\"tempo\" val=\"100\"/></PRESET>" },
        { "XML cut short", "<PROPERTIES><VALUE name=\"tempo\" val=\"100\"/>" },
        // The properties reader counts these as read, but gets no value.
        { "binary", juce::String::fromUTF8 ("PROP\x01\x02\x03") },
        { "XML cut inside the root's tag", "<PROPERTIES" },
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

    // The running values are set once for all rows. Nothing may change them, so a row that did
    // would make the later rows fail as well.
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

        EXPECT_EQ (dialogs.warnings(), juce::StringArray ("Couldn't read from the specified file!"));
        EXPECT_EQ (dialogs.shown().back().title, "Error whilst loading");
        EXPECT_TRUE (dialogs.messages().isEmpty());
        EXPECT_EQ (chunk(), before);
        EXPECT_EQ (tempo(), 133.0);
        EXPECT_EQ (device(), outputB);
        EXPECT_EQ (holder.sessionName, "running");
        EXPECT_EQ (holder.getLastFile(), file); // remembered even when it fails
    }
}

// A session file larger than any Kaleon writes (the longest state the
// processor takes, as a session stores it) is refused from its size, before
// any of it is read, with the message of a file that cannot be read. Its text
// here is a whole session that the reader reads (up to its first zero byte):
// only the size refuses it.
TEST_F (Sessions, ASessionLargerThanAnyWrittenIsRefusedUnread)
{
    const auto session = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                         "  <VALUE name=\"filterState\" val=\"" + MemoryBlockText::encode (chunk()) + "\"/>\n"
                         "  <VALUE name=\"tempo\" val=\"100\"/>\n</PROPERTIES>\n";
    // The length leaves out the terminating zero, so the XML ends right before the filler that
    // brings the file up to its size.
    const juce::MemoryBlock head (session.toRawUTF8(), session.getNumBytesAsUTF8());

    holder.processor->setParameter (1, 0.4f);
    holder.processor->customPlayHead->setBPM (133.0f);
    const auto before = chunk();

    // The first size is the smallest that must be refused. The second lies beyond a signed 32-bit
    // integer, where it would turn into -1294967296 and seem small.
    for (const auto size : { SessionFile::maxFileBytes + 1, (juce::int64) 3'000'000'000LL })
    {
        SCOPED_TRACE (size);
        const auto file = sessionFile ("huge.ksess");
        ASSERT_TRUE (testing_support::makeSparseFile (file, head, size));
        dialogs.clear();

        const auto readBefore = testing_support::bytesReadByThisProcess();
        load (file);

        // The counter covers the whole process, so other small reads are allowed for: up to 4 MiB
        // (4194304 bytes), far less than reading either file would take.
        EXPECT_LT (testing_support::bytesReadByThisProcess() - readBefore, 4 << 20);
        EXPECT_EQ (dialogs.warnings(), juce::StringArray ("Couldn't read from the specified file!"));
        EXPECT_EQ (chunk(), before);
        EXPECT_EQ (tempo(), 133.0);
    }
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

    // With the timers stopped, callbacks run only where the test calls them, and the outcome does
    // not depend on when the message loop gets to them.
    p.stopTimer();
    for (int L = 0; L < NUM_LAYERS; ++L)
        p.getLayer (L)->stopTimer();

    // Looks the instrument up anew at each use, because a load can put another instance into the
    // layer and a reference kept from before it would dangle. The layer must hold an instrument
    // when this is called.
    auto instrument = [&p] (int L) -> juce::AudioPluginInstance& { return *p.getLayer (L)->hostedPlugin; };

    ASSERT_TRUE (HostedStates::loadByName (p, 0, "Quillo"));
    ASSERT_TRUE (HostedStates::loadByName (p, 1, "Ossel"));
    // The parameter and the program are both moved, but they have different fates: after the load
    // the parameter is back at its default, while program 2 is still selected.
    instrument (0).getParameters()[7]->setValue (0.9f);
    instrument (0).setCurrentProgram (2);
    instrument (1).getParameters()[7]->setValue (0.7f);
    p.setParameter (1, 0.3f);
    const auto ossel = HostedStates::parametersOf (instrument (1));

    auto state = chunk();
    // Damages the first instrument's part of the chunk only. The second instrument and the volume
    // stay intact and have to come back.
    HostedStates::negateBankValueCount (state, 0);
    const auto file = sessionFile ("Damaged.ksess");
    // Written directly, since the save command would store the processor's live state and not
    // these edited bytes. The null device setup leaves the audio device out of the session.
    ASSERT_TRUE (SessionFile::write (file, nullptr, state, 100));

    // The second instrument and the volume are changed after the state was taken, so finding 0.7
    // and 0.3 again proves that the undamaged parts were applied.
    instrument (1).getParameters()[7]->setValue (0.1f);
    p.setParameter (1, 0.9f);
    dialogs.clear();

    load (file);
    // The processor's timer is stopped, so its callback is run by hand to finish the work a load
    // leaves to it.
    for (int t = 0; t < 10; ++t)
        p.timerCallback();

    EXPECT_TRUE (dialogs.warnings().isEmpty());
    EXPECT_EQ (dialogs.messages(), juce::StringArray ("Saved state of Quillo is damaged; it starts with its own settings"));
    EXPECT_EQ (holder.sessionName, "Damaged");
    EXPECT_FLOAT_EQ (volume(), 0.3f);

    // Asserted before the instrument is looked up, as the lookup dereferences the layer's pointer.
    ASSERT_EQ (p.getLayer (0)->pluginName, "Quillo");
    EXPECT_EQ (HostedStates::parametersOf (instrument (0)), HostedStates::defaultParameters());
    EXPECT_EQ (instrument (0).getCurrentProgram(), 2);
    ASSERT_EQ (p.getLayer (1)->pluginName, "Ossel");
    EXPECT_EQ (HostedStates::parametersOf (instrument (1)), ossel);
}

// A state must survive a round in which its instrument could not be loaded. The first session is
// saved with both instruments, loaded with Ossel's file removed, saved again as a second session,
// and that one is loaded once Ossel is installed again. The second file can hold Ossel's settings
// only if the layer kept them without an instrument.
TEST_F (Sessions, ASessionSavedWhileAnInstrumentIsMissingBringsItBackWithItsState)
{
    auto& p = *holder.processor;
    installTestInstrument ("Tarvel");
    const auto ossel = installTestInstrument ("Ossel");
    ASSERT_TRUE (p.rescanPlugins (false));

    p.stopTimer();
    for (int L = 0; L < NUM_LAYERS; ++L)
        p.getLayer (L)->stopTimer();

    // Stands in for the stopped timers. In each step the processor's callback runs before those of
    // the layers.
    auto tick = [&p] (int count)
    {
        for (int t = 0; t < count; ++t)
        {
            p.timerCallback();
            for (int L = 0; L < NUM_LAYERS; ++L)
                p.getLayer (L)->timerCallback();
        }
    };

    auto instrument = [&p] (int L) -> juce::AudioPluginInstance& { return *p.getLayer (L)->hostedPlugin; };

    ASSERT_TRUE (HostedStates::loadByName (p, 0, "Ossel"));
    ASSERT_TRUE (HostedStates::loadByName (p, 1, "Tarvel"));
    instrument (0).getParameters()[7]->setValue (0.7f);
    instrument (1).getParameters()[7]->setValue (0.3f);
    const auto osselParameters = HostedStates::parametersOf (instrument (0));
    const auto tarvelParameters = HostedStates::parametersOf (instrument (1));
    const auto first = sessionFile ("With Ossel.ksess");
    saveAs (first);

    // Ossel's file is gone: the session loads without it, and is saved again.
    ASSERT_TRUE (ossel.deleteFile());
    dialogs.clear();
    load (first);
    tick (12);
    // The missing instrument is told of as a message and not as a warning: the session counts as
    // loaded, and the other layer comes back.
    EXPECT_EQ (dialogs.messages(), juce::StringArray ("Cant find plugin Ossel"));
    EXPECT_TRUE (dialogs.warnings().isEmpty());
    // The layer is empty but marked as missing its plugin, which sets it apart from a layer that
    // never had one.
    EXPECT_FALSE (p.getLayer (0)->hasInstrument());
    EXPECT_TRUE (p.getLayer (0)->pluginMissing);

    // Changed between the two saves, so the last check of the volume tells that the second session
    // was loaded and not the first.
    p.setParameter (1, 0.3f);
    const auto second = sessionFile ("Without Ossel.ksess");
    saveAs (second);

    // Ossel is back: the second session brings it with its state.
    installTestInstrument ("Ossel");
    // No rescan is called for after the installation; the load and the callbacks that follow have
    // to find the instrument themselves.
    dialogs.clear();
    load (second);
    tick (12);
    EXPECT_TRUE (dialogs.messages().isEmpty()) << dialogs.messages().joinIntoString ("; ");
    EXPECT_TRUE (dialogs.warnings().isEmpty()) << dialogs.warnings().joinIntoString ("; ");
    ASSERT_EQ (p.getLayer (0)->pluginName, "Ossel");
    // Compared with the parameters noted before the first save, among them the 0.7 set by hand, so
    // an instrument started with its defaults would fail here.
    EXPECT_EQ (HostedStates::parametersOf (instrument (0)), osselParameters);
    ASSERT_EQ (p.getLayer (1)->pluginName, "Tarvel");
    EXPECT_EQ (HostedStates::parametersOf (instrument (1)), tarvelParameters);
    EXPECT_FLOAT_EQ (volume(), 0.3f);
}

TEST_F (Sessions, ASessionWithoutDeviceChoiceOrWithOtherKeysStillLoads)
{
    const auto file = sessionFile ("plain.ksess");
    holder.processor->setParameter (1, 0.2f);
    juce::MemoryBlock state;
    holder.processor->getStateInformation (state);
    // Without a device setup the file gets no device choice, so the output chosen further down has
    // to stay.
    ASSERT_TRUE (SessionFile::write (file, nullptr, state, 87));

    // The file is parsed and written back with one more VALUE under a key that a session does not
    // use. The load has to pass over it without a warning.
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

// Each key of a session applies on its own, through the File menu of the
// window: a key left out, empty or holding nothing usable leaves its part of
// the running setup as it is while the others apply, and the session's name
// is taken. Only a file that is no session file is refused, and said so.
class SessionKeys : public ::testing::Test
{
protected:
    SessionKeys()
    {
        // Called before the window is made, so that it is in force when the window first talks to
        // the display.
        tolerateXErrors();
        window = std::make_unique<StandaloneFilterWindow> ("Kaleon", juce::Colours::lightgrey,
                                                           install ({ outputA, outputB, outputC }));
    }

    StandalonePluginHolder& holder() { return *window->pluginHolder; }
    PluginProcessor& processor() { return *holder().processor; }

    juce::MemoryBlock chunk()
    {
        juce::MemoryBlock block;
        processor().getStateInformation (block);
        return block;
    }

    // The File button pressed as the mouse presses it; the menu answers with
    // what was queued, or closes.
    void pressFile()
    {
        juce::Component& button = window->fileButton;
        button.mouseDown (ComponentProbe::mouseAt (button, { 3.0f, 3.0f }, juce::ModifierKeys::leftButtonModifier));
        button.mouseUp (ComponentProbe::mouseAt (button, { 3.0f, 3.0f }, {}));
    }

    // A VALUE element of a properties file holding the text as its value, or
    // with the XML or text inside it.
    static juce::String value (const juce::String& key, const juce::String& val)
    {
        // Built as an element so that quotes and angle brackets in the text are escaped. The row
        // that stores the device's XML as an attribute depends on it.
        juce::XmlElement e ("VALUE");
        e.setAttribute ("name", key);
        e.setAttribute ("val", val);
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    // The inside is pasted in unescaped, so XML given here becomes child elements of the VALUE,
    // and plain text becomes its text content.
    static juce::String nested (const juce::String& key, const juce::String& inside)
    {
        return "<VALUE name=\"" + key + "\">" + inside + "</VALUE>";
    }

    static inline const juce::String outputC = "Fake Out C";

    TempHome home;
    ScriptedDialogs dialogs;
    // Declared last and so destroyed first, while the temporary home and the scripted dialogs
    // still stand.
    std::unique_ptr<StandaloneFilterWindow> window;
};

// Starts from one complete session and derives a file for each row by exchanging a single key, so
// that any difference in the outcome comes from that key.
TEST_F (SessionKeys, EachKeyAppliesOnItsOwn)
{
    // The session: the third output, volume 0.2, tempo 100.
    ASSERT_TRUE (choose (holder().deviceManager, outputC).isEmpty());
    processor().setParameter (1, 0.2f);
    const auto session = chunk();
    // Taken from the device manager itself, so the good rows hold the form that it reads back.
    const auto deviceXml = holder().deviceManager.createStateXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto device = nested ("audioSetup", deviceXml);
    const auto state = value ("filterState", MemoryBlockText::encode (session));
    const auto tempo = value ("tempo", "100");

    // The session with one key's VALUE element replaced, or left out.
    const auto replaced = [&] (const juce::String& key, const juce::String& replacement)
    {
        // Gives the replacement for the named key and the model for the two others. An empty key
        // matches none of them, so replaced ({}, {}) is the whole session; an empty replacement
        // leaves the element out.
        const auto text = [&] (const juce::String& k, const juce::String& model) { return k != key ? model : replacement; };

        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + text ("audioSetup", device)
               + text ("filterState", state) + text ("tempo", tempo) + "</PROPERTIES>\n";
    };
    const auto without = [&] (const juce::String& key) { return replaced (key, {}); };
    const auto with = [&] (const juce::String& key, const juce::String& val) { return replaced (key, value (key, val)); };
    const auto withInside = [&] (const juce::String& key, const juce::String& inner) { return replaced (key, nested (key, inner)); };

    // Half a chunk with a correct count of its own: the text decodes, and only the processor can
    // find that the chunk is too short, which it tells in a message.
    const auto cutChunk = MemoryBlockText::encode (juce::MemoryBlock (session.getData(), session.getSize() / 2));
    // Decodes too, but to five bytes that are no chunk of this program. This is passed over
    // without a message.
    const auto notAChunk = MemoryBlockText::encode (juce::MemoryBlock ("hello", 5));

    // What runs before each load: the second output, volume 0.7, tempo 133,
    // the session name "running".
    struct Case
    {
        const char* name;
        juce::String content;
        juce::String deviceAfter;
        float volumeAfter;
        double tempoAfter;
        // Messages tell of a part that could not be restored in a session that was otherwise
        // taken; warnings come with a file refused as a whole.
        juce::StringArray messages {}, warnings {};
    };

    const juce::String A = outputA, B = outputB, C = outputC;
    const juce::String tooShort ("restoring chunk too short"), unreadable ("Couldn't read from the specified file!");

    // B, 0.7 and 133 are the running values, so a row showing one of them expects that part
    // untouched, while C, 0.2 and 100 come from the session. "400.AAAA" claims 400 bytes, but its
    // four characters carry only three. In the tempo rows 0, -20 and 60001 are passed over, while
    // 0.5, 29 and 600 are taken.
    const std::vector<Case> cases = {
        { "whole session",                         replaced ({}, {}),                      C, 0.2f, 100.0 },

        { "device left out",                       without ("audioSetup"),                 B, 0.2f, 100.0 },
        { "device empty",                          with ("audioSetup", ""),                B, 0.2f, 100.0 },
        { "device as plain text",                  with ("audioSetup", "not a device"),    B, 0.2f, 100.0 },
        { "device as text inside the value",       withInside ("audioSetup", "not a device"), B, 0.2f, 100.0 },
        // The device manager takes an element that is no device setup for
        // none, and opens its default device.
        { "device element of another kind",        withInside ("audioSetup", "<MIXER/>"),  A, 0.2f, 100.0 },
        { "device as XML text, as JUCE reads it",  with ("audioSetup", deviceXml),         C, 0.2f, 100.0 },

        { "state left out",                        without ("filterState"),                C, 0.7f, 100.0 },
        { "state empty",                           with ("filterState", ""),               C, 0.7f, 100.0 },
        { "state without a full stop",             with ("filterState", "AAAAAAAA"),       C, 0.7f, 100.0 },
        { "state shorter than its count",          with ("filterState", "400.AAAA"),       C, 0.7f, 100.0 },
        { "state decoding to nothing",             with ("filterState", "0."),             C, 0.7f, 100.0 },
        { "state of another program",              with ("filterState", notAChunk),        C, 0.7f, 100.0 },
        { "state chunk cut short",                 with ("filterState", cutChunk),         C, 0.7f, 100.0, { tooShort } },

        { "tempo left out",                        without ("tempo"),                      C, 0.2f, 133.0 },
        { "tempo empty",                           with ("tempo", ""),                     C, 0.2f, 133.0 },
        { "tempo not a number",                    with ("tempo", "fast"),                 C, 0.2f, 133.0 },
        { "tempo zero",                            with ("tempo", "0"),                    C, 0.2f, 133.0 },
        { "tempo negative",                        with ("tempo", "-20"),                  C, 0.2f, 133.0 },
        { "tempo beyond the fastest tap",          with ("tempo", "60001"),                C, 0.2f, 133.0 },
        { "tempo below the box's lowest",          with ("tempo", "29"),                   C, 0.2f, 29.0 },
        { "tempo below one",                       with ("tempo", "0.5"),                  C, 0.2f, 0.5 },
        { "tempo tapped past the box",             with ("tempo", "600"),                  C, 0.2f, 600.0 },

        { "no properties file",                    "this is no session",                   B, 0.7f, 133.0, {}, { unreadable } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The file's name keeps only lower-case letters and blanks from the row's name, and blanks
        // become underscores: "tempo below the box's lowest" gives
        // "tempo_below_the_boxs_lowest.ksess". Characters such as quotes and commas thus stay out
        // of the path and of the session name compared below.
        const auto file = home.folder().getChildFile (juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz ")
                                                          .replaceCharacter (' ', '_') + ".ksess");
        ASSERT_TRUE (file.replaceWithText (c.content));

        // Set again for each row, because the row before may have applied all three keys.
        ASSERT_TRUE (choose (holder().deviceManager, outputB).isEmpty());
        processor().setParameter (1, 0.7f);
        processor().customPlayHead->setBPM (133.0f);
        holder().sessionName = "running";
        pressFile(); // closed: the label shows the name
        ASSERT_EQ (window->sessionNameLabel->getText(), "running");
        dialogs.clear();

        // The two answers are used in turn within one press of the button: the menu picks the load
        // command, whose chooser then takes the file.
        dialogs.queueMenuChoice (StandaloneFilterWindow::loadSessionId);
        dialogs.queueFile (file);
        pressFile();

        const bool refused = ! c.warnings.isEmpty();
        EXPECT_EQ (currentDeviceName (holder().deviceManager), c.deviceAfter);
        EXPECT_FLOAT_EQ (processor().getParameter (1), c.volumeAfter);
        EXPECT_EQ (processor().customPlayHead->bpm.load(), c.tempoAfter);
        // The name is taken from the file even when one of its keys was of no use; only a refused
        // file leaves "running" in place.
        EXPECT_EQ (holder().sessionName, refused ? "running" : file.getFileNameWithoutExtension());
        EXPECT_EQ (window->sessionNameLabel->getText(), holder().sessionName);
        EXPECT_EQ (dialogs.messages(), c.messages);
        EXPECT_EQ (dialogs.warnings(), c.warnings);
        if (refused)
        {
            EXPECT_EQ (dialogs.shown().back().title, "Error whilst loading");
        }
        // Holds for the refused file as well, which is remembered like the others.
        EXPECT_EQ (holder().getLastFile(), file);
    }
}

TEST_F (Sessions, ASessionWhoseDeviceDoesNotOpenFallsBackToTheDefault)
{
    ASSERT_TRUE (choose (holder.deviceManager, outputB).isEmpty());
    const auto file = sessionFile ("broken.ksess");
    saveAs (file);
    // The device's name is exchanged in the saved text for that of a fake device that does not
    // open, with the rest of the session left as it was.
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace (outputB, broken)));

    load (file);
    EXPECT_TRUE (dialogs.warnings().isEmpty());
    // The running output before the load was B, so A shows that the manager went to its default
    // and did not stay where it was. The session still counts as loaded: there is no warning, and
    // its name is taken.
    EXPECT_EQ (device(), outputA);
    EXPECT_EQ (holder.sessionName, "broken");
}
// A session nested past what the reader can take, cut short, one that cannot
// be read (its mode), or a pipe in the chosen file's place: refused with the
// reader's own message before anything of it is applied, the pipe without
// being opened.
TEST_F (Sessions, ASessionTooDeepCutShortOrAPipeIsRefusedAsUnreadable)
{
    // Opens and then closes the given number of elements, each inside the one before: nest (2)
    // gives "<a><a></a></a>".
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
    // Three levels come from the elements around the nest, so limit - 3 inside makes exactly the
    // limit, and the limit - 2 of the first case makes one more.
    const auto atTheLimit = withDevice (limit - 3);

    // The running setup differs from the file's in device (A against B) and tempo (133 against
    // 100), so a part applied before the refusal would be seen.
    ASSERT_TRUE (choose (holder.deviceManager, outputA).isEmpty());
    holder.processor->setParameter (1, 0.4f);
    holder.processor->customPlayHead->setBPM (133.0f);
    holder.sessionName = "running";
    const auto before = chunk();

    struct Case { const char* name; juce::String content; bool pipe = false; bool unreadable = false; };
    // The cuts keep the text up to and including the match. The first ends after two opening tags
    // of the nest, the second after twenty characters of the encoded state. The third ends after
    // the device's VALUE, the only one with a closing tag of its own, so the state, the tempo and
    // the root's end are missing. The unreadable case holds the very text that loads at the end of
    // the test, so nothing but its mode can refuse it.
    const Case cases[] = {
        { "one past the limit",         withDevice (limit - 2) },
        { "unreadable",                 atTheLimit, false, true },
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
        // Declared outside the branch so that the watch lasts through the load and can be asked
        // afterwards.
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

        if (c.unreadable)
        {
            const UnreadableFile unreadable (file);
            // A process with root's rights reads a file whatever its mode. The case would then
            // test nothing, so it stops here if the file can still be read.
            ASSERT_TRUE (unreadable.holds());
            load (file);
        }
        else
        {
            load (file);
        }

        ASSERT_EQ (dialogs.warnings().size(), 1);
        EXPECT_EQ (dialogs.shown().back().title, "Error whilst loading");
        EXPECT_EQ (dialogs.shown().back().message, "Couldn't read from the specified file!");
        EXPECT_EQ (chunk(), before);
        EXPECT_EQ (tempo(), 133.0);
        EXPECT_EQ (device(), outputA);
        EXPECT_EQ (holder.sessionName, "running");

        if (pipe != nullptr)
        {
            // Opening a pipe for reading waits until something opens it for writing, so a load
            // that tried would hang the application.
            EXPECT_FALSE (pipe->openedForReading());
        }
    }

    // The same session nested just within the limit loads whole.
    const auto file = sessionFile ("at_the_limit.ksess");
    // The counterpart to the first case: one level less, and device, tempo and name are all
    // applied. This shows that the refusals above come from the depth, the cuts, the mode or the
    // pipe and not from the session's text.
    ASSERT_TRUE (file.replaceWithText (atTheLimit));
    dialogs.clear();
    load (file);

    EXPECT_TRUE (dialogs.warnings().isEmpty());
    EXPECT_EQ (device(), outputB);
    EXPECT_EQ (tempo(), 100.0);
    EXPECT_EQ (holder.sessionName, "at_the_limit");
}
}

namespace sessionsTest
{
// A session holds every state that its own load takes back; one with a state
// past the reader's bound is refused with the reason and writes over
// nothing.
TEST_F (Sessions, AStatePastTheReadersBoundIsNotSavedAndOneAtItComesBack)
{
    struct Case { const char* what; size_t stateSize; bool saved; };
    const Case cases[] = {
        { "a state one byte past the bound", (size_t) ChunkLayout::maxStateBytes + 1, false },
       #if ! KALEON_SANITIZER_BUILD
        // Some 90 MB of text written and read through the instrumented
        // writer and reader take minutes there.
        { "a state at the bound",            (size_t) ChunkLayout::maxStateBytes,     true },
       #endif
    };

    auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "P0" }, 1, "Sampled");
    // Taken before the pointer is moved into the layer. The layer owns the instrument from then
    // on, and the reference stays good as long as the layer keeps it.
    auto& instrument = *fake;
    // Index 2 is the layer that the warning below calls "layer 3", as messages count from one.
    auto& layer = *holder.processor->getLayer (2);
    layer.hostedPlugin = std::move (fake);
    layer.pluginName = "Sampled";
    layer.hostedStateSize = 1;
    HostedStates::nameLayer (*holder.processor, 2, "Sampled");

    const auto file = sessionFile ("Large.ksess");
    const juce::String before ("an older session");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Sets how large a state the instrument hands out at the next save. The bound is 67108864
        // bytes (64 MiB), so the refused case has 67108865.
        instrument.stateSize = c.stateSize;
        // Put back before each case, so a refused save can be seen to leave the old file whole and
        // not emptied or half written.
        ASSERT_TRUE (file.replaceWithText (before));
        dialogs.clear();
        holder.sessionName = "Earlier";

        saveAs (file);

        if (! c.saved)
        {
            EXPECT_EQ (file.loadFileAsString(), before);
            EXPECT_EQ (holder.sessionName, "Earlier");
            // The warning has to name the instrument, its layer, the actual size and the bound, so
            // that the user can tell which instrument keeps the session from being saved.
            EXPECT_EQ (dialogs.warnings(), juce::StringArray ("The state of Sampled in layer 3 is "
                                                              + juce::String ((juce::int64) c.stateSize)
                                                              + " bytes, more than Kaleon can keep (67108864 bytes)."
                                                                "\nThe session was not saved."));
            continue;
        }

        EXPECT_TRUE (dialogs.warnings().isEmpty());
        // The file is read back and its chunk measured, without loading it into the processor.
        const auto read = SessionFile::read (file);
        // Both optionals are checked before they are dereferenced: the file must be a session, and
        // its state must have decoded.
        ASSERT_TRUE (read.contents.has_value() && read.contents->processorState.has_value());
        const auto& state = *read.contents->processorState;
        const auto extent = ChunkExtent::of (state.getData(), (juce::int64) state.getSize());
        EXPECT_EQ (extent.kind, ChunkExtent::Kind::measured);
        // The measured length equals the size of the whole chunk, so nothing was cut off and no
        // bytes are left over behind it.
        EXPECT_EQ (extent.length, (juce::int64) state.getSize());
        EXPECT_EQ (extent.stateSizes[2], (juce::int32) c.stateSize);
    }
}
} // namespace sessionsTest
