#include <gtest/gtest.h>

#include "layerui/VirtualInstrumentUI.h"
#include "params/ParameterIndex.h"
#include "params/SharedGlobals.h"
#include "params/SharedTables.h"
#include "platform/KaleonFolders.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"
#include "support/SavedDeviceSetup.h"
#include "support/SignalMeasures.h"
#include "support/TestInstruments.h"
#include "widgets/myBgMenu.h"
#include "widgets/myButton.h"
#include "widgets/myPicture.h"

#include <memory>
#include <string>
#include <vector>

// The layer header's commands: choosing an instrument, a program, a bank and a
// MIDI channel from the header's menus, the program and bank arrows and the
// missing-instrument warning, on strips over a processor with the VST 2 test
// instruments installed and scanned.

namespace layerHeaderTest
{

using testing_support::frequencyOf;
using testing_support::peakOf;

using M = juce::ModifierKeys;
using Strip = VirtualInstrumentUI;

constexpr int kBlockSize = 512;

void pressOn (juce::Component& c) { c.mouseDown (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M::leftButtonModifier)); }
void releaseOn (juce::Component& c) { c.mouseUp (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M())); }

void clickOn (juce::Component& c)
{
    pressOn (c);
    releaseOn (c);
}

bool isChild (const Strip& strip, const juce::Component* c)
{
    return c != nullptr && c->getParentComponent() == &strip;
}

// A volume control at 0.63, as the defaults leave every layer and the master.
float defaultGain()
{
    const float v = 0.63f;
    return v * v * v * 4.0f;
}

// A character as an instrument spells it in its own parameters.
float spelled (char c) { return ((float) c + 0.5f) / 255.9f; }

// The short messages an instrument received, as (status, data 1, data 2).
std::vector<std::vector<int>> shortMessages (const juce::MidiBuffer& midi)
{
    std::vector<std::vector<int>> list;
    for (const auto m : midi)
    {
        const auto* raw = m.data;
        std::vector<int> bytes;
        for (int i = 0; i < m.numBytes; ++i)
            bytes.push_back (raw[i]);
        list.push_back (bytes);
    }
    return list;
}

class LayerHeader : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        stopTimers();
    }

    void TearDown() override
    {
        strips.clear();
    }

    void scan (std::initializer_list<const char*> names)
    {
        ASSERT_EQ (installAndScan (names), (int) names.size());
        stopTimers();
    }

    Strip& open (int L)
    {
        processor.setScale (0.5f);
        processor.currentView = 0.0f;
        strips.push_back (std::make_unique<Strip> (&layer (L), &processor));
        return *strips.back();
    }

    // Opens the menu with a real click and chooses the item through the
    // scripted dialogs; the menu opens asynchronously, as after a press.
    void choose (myBgMenu& menu, int id)
    {
        const auto before = dialogs.shown().size();
        dialogs.queueMenuChoice (id);
        clickOn (menu);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogs.shown().size() > before; }));
    }

    // The id under which the header lists a known instrument.
    static int idOf (const Strip& strip, const juce::String& name)
    {
        for (int i = 0; i < strip.pluginMenu->getNumItems(); ++i)
            if (strip.pluginMenu->getItemText (i) == name)
                return strip.pluginMenu->getItemId (i);
        ADD_FAILURE() << name << " is not in the instrument menu";
        return 0;
    }

    // Gives the layer's timer the ticks a chosen instrument waits for.
    void tick (int L, int times)
    {
        for (int i = 0; i < times; ++i)
            layer (L).timerCallback();
    }

    juce::String storedName (int L)
    {
        float values[NAME_SLOTS];
        for (int i = 0; i < NAME_SLOTS; ++i)
            values[i] = processor.getParameter (layerBase (L) + LAYER_PLUGIN_NAME + i);
        juce::String name;
        for (float v : values)
        {
            const int byte = (int) (v * 256.0f);
            if (byte == 0)
                break;
            name += juce::String::charToString ((juce::juce_wchar) byte);
        }
        return name;
    }

    void storeName (int L, const juce::String& name)
    {
        for (int i = 0; i < NAME_SLOTS; ++i)
            processor.setParameter (layerBase (L) + LAYER_PLUGIN_NAME + i, 0.0f);
        for (int i = 0; i < name.length(); ++i)
            processor.setParameter (layerBase (L) + LAYER_PLUGIN_NAME + i, (float) name[i] / 256.0f);
    }

    // A stand-in instrument in layer L under a product name, listed in the
    // known list and named in the layer's parameters, as a load leaves it.
    FakeInstrument& host (int L, const juce::String& product, int numParameters, int numPrograms)
    {
        juce::StringArray names;
        for (int i = 0; i < numParameters; ++i)
            names.add ("P" + juce::String (i));
        auto fake = std::make_unique<FakeInstrument> (names, numPrograms, product);
        auto& ref = *fake;
        juce::PluginDescription description;
        ref.fillInPluginDescription (description);
        description.name = product;
        processor.knownPlugins.addType (description);
        layer (L).hostedPlugin = std::move (fake);
        layer (L).pluginName = product;
        storeName (L, product);
        return ref;
    }

    // Runs one block through the layer alone: whatever was queued reaches
    // its instrument at sample 0.
    void playLayer (int L)
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        buffer.clear();
        // The start-up's write of the transposition leaves an all-notes-off
        // waiting, which would take the place of the block's own MIDI.
        layer (L).allNotesOffRequest = false;
        layer (L).processBlock (buffer, {});
    }

    juce::AudioBuffer<float> render (int numBlocks, const juce::MidiBuffer& firstBlockMidi = {})
    {
        juce::AudioBuffer<float> out (2, numBlocks * kBlockSize);
        juce::AudioBuffer<float> block (2, kBlockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            auto midi = b == 0 ? firstBlockMidi : juce::MidiBuffer();
            block.clear();
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * kBlockSize, block, ch, 0, kBlockSize);
        }
        return out;
    }

    std::vector<std::unique_ptr<Strip>> strips;
    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::zeroed };
};

//==============================================================================
// Choosing an instrument.

TEST_F (LayerHeader, ChosenInstrumentLoadsOnTheFourthTickAndPlays)
{
    scan ({ "Tarvel", "Ossel" });
    processor.prepareToPlay (44100.0, kBlockSize);
    const int L = 1;
    auto& strip = open (L);
    processor.setParameter (layerBase (L) + LAYER_TRANSPOSE, 0.75f);

    choose (*strip.pluginMenu, idOf (strip, "Tarvel"));

    // A request, not a load: the layer's defaults are back, the name is
    // stored and the page asked to rebuild.
    EXPECT_FALSE (layer (L).hasInstrument());
    EXPECT_EQ (layer (L).pendingDescription.name, "Tarvel");
    EXPECT_EQ (storedName (L), "Tarvel");
    EXPECT_EQ (processor.getParameter (layerBase (L) + LAYER_TRANSPOSE), 0.5f);
    EXPECT_TRUE (processor.guiRebuildRequest);

    tick (L, 3);
    EXPECT_FALSE (layer (L).hasInstrument());
    EXPECT_TRUE (layer (L).loading);
    tick (L, 1);
    ASSERT_TRUE (layer (L).hasInstrument());
    EXPECT_EQ (layer (L).pluginName, "Tarvel");

    // The rebuild that the main view makes on its poll shows it.
    strip.showInstrumentUI();
    EXPECT_EQ (strip.pluginMenu->getText(), "Tarvel");
    EXPECT_TRUE (isChild (strip, strip.instrumentIcons[(size_t) findCatalogueRow ("Tarvel")].get()));
    EXPECT_EQ (strip.programMenu->getNumItems(), TestInstrumentProtocol::kNumPrograms);

    // A4 at velocity 100 through the layer's and the master's volume.
    render (1); // takes the all-notes-off that the defaults left waiting
    ASSERT_TRUE (clearTestInstrumentReport (*layer (L).hostedPlugin));
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    const auto out = render (4, note);
    const double expectedPeak = 100.0 / 127.0 * defaultGain() * defaultGain();
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (peakOf (out.getReadPointer (ch), kBlockSize, 4 * kBlockSize), expectedPeak, 0.01 * expectedPeak);
        EXPECT_NEAR (frequencyOf (out.getReadPointer (ch), 0, 4 * kBlockSize), 440.0, 1.0);
    }
}

TEST_F (LayerHeader, ReChoosingTheLoadedInstrumentKeepsItAndASavedStateBringsItBack)
{
    // The stored name is matched against the menu's names character by
    // character: "Ceranth 3" adds a space and a digit.
    scan ({ "Tarvel", "Thudra2", "Ceranth 3" });
    const int L = 2;
    const int B = layerBase (L);

    for (const juce::String product : { "Tarvel", "Thudra2", "Ceranth 3" })
    {
        SCOPED_TRACE (product);
        auto& strip = open (L);
        choose (*strip.pluginMenu, idOf (strip, product));
        tick (L, 4);
        ASSERT_EQ (layer (L).pluginName, product);
        strip.showInstrumentUI();
        ASSERT_EQ (strip.pluginMenu->getText(), product);

        auto* instance = layer (L).hostedPlugin.get();
        processor.setParameter (B + LAYER_VOLUME, 0.2f);
        processor.guiRebuildRequest = false;

        // A combo box sends nothing when its shown item is chosen again; the
        // handler is what the menu's change would call.
        strip.comboBoxChanged (strip.pluginMenu.get());

        EXPECT_EQ (layer (L).hostedPlugin.get(), instance) << "nothing is reloaded";
        EXPECT_EQ (layer (L).loadCountdown, -1);
        EXPECT_FALSE (processor.guiRebuildRequest);
        EXPECT_FLOAT_EQ (processor.getParameter (B + LAYER_VOLUME), 0.63f) << "the layer's defaults are back";
        EXPECT_EQ (storedName (L), product);
        EXPECT_EQ (processor.thudraLayer[(size_t) L], product.startsWith ("Thudra"));
        EXPECT_EQ (processor.thudra2Layer[(size_t) L], product.startsWith ("Thudra2"));

        // Saved and restored after the layer was emptied: the instrument returns.
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        strip.showInstrumentUI();
        choose (*strip.pluginMenu, 1);
        ASSERT_FALSE (layer (L).hasInstrument());

        dialogs.clear();
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_TRUE (layer (L).hasInstrument());
        EXPECT_EQ (layer (L).pluginName, product);
        EXPECT_FALSE (layer (L).pluginMissing);
        EXPECT_TRUE (dialogs.messages().isEmpty()) << dialogs.messages().joinIntoString ("; ");

        layer (L).unloadPluginNow();
        strips.clear();
    }
}

TEST_F (LayerHeader, ChoiceIsResolvedAgainstTheListTheMenuWasFilledFrom)
{
    scan ({ "Tarvel", "Ossel" });
    const int L = 0;
    auto& strip = open (L);
    const auto firstShown = strip.pluginMenu->getItemText (1);

    // A rescan after the menu was filled drops the first instrument listed.
    ASSERT_TRUE (testInstrumentFolder().getChildFile (firstShown + ".so").deleteFile());
    ASSERT_TRUE (processor.rescanPlugins (false));
    stopTimers();
    ASSERT_EQ (processor.knownPlugins.getNumTypes(), 1);
    ASSERT_NE (processor.knownPlugins.getTypes()[0].name, firstShown);

    choose (*strip.pluginMenu, 2);
    EXPECT_EQ (layer (L).pendingDescription.name, firstShown);
    EXPECT_EQ (storedName (L), firstShown);

    // An id the menu never offered changes nothing, not even the defaults.
    strip.showInstrumentUI();
    layer (L).loadCountdown = -1;
    processor.setParameter (layerBase (L) + LAYER_VOLUME, 0.2f);
    processor.guiRebuildRequest = false;
    strip.pluginMenu->addItem ("beyond the list", 40);
    choose (*strip.pluginMenu, 40);
    EXPECT_EQ (layer (L).loadCountdown, -1);
    EXPECT_FLOAT_EQ (processor.getParameter (layerBase (L) + LAYER_VOLUME), 0.2f);
    EXPECT_FALSE (processor.guiRebuildRequest);
}

TEST_F (LayerHeader, NoPluginUnloadsAndEmptiesTheName)
{
    scan ({ "Tarvel", "Ossel" });
    const int L = 3;
    auto& strip = open (L);
    choose (*strip.pluginMenu, idOf (strip, "Ossel"));
    tick (L, 4);
    strip.showInstrumentUI();
    ASSERT_TRUE (layer (L).hasInstrument());
    ASSERT_GT (strip.programMenu->getNumItems(), 0);

    choose (*strip.pluginMenu, 1);
    EXPECT_FALSE (layer (L).hasInstrument());
    EXPECT_TRUE (layer (L).pluginName.isEmpty());
    EXPECT_EQ (storedName (L), "");
    EXPECT_EQ (strip.pluginMenu->getSelectedId(), 1);
    EXPECT_EQ (strip.programMenu->getNumItems(), 0);
    EXPECT_EQ (strip.bankMenu->getNumItems(), 0);
}

//==============================================================================
// A missing instrument.

TEST_F (LayerHeader, MissingInstrumentWarnsUntilItIsFoundAgain)
{
    scan ({ "Tarvel", "Ossel" });
    const int L = 0;
    const int osselRow = findCatalogueRow ("Ossel");
    auto& strip = open (L);
    choose (*strip.pluginMenu, idOf (strip, "Ossel"));
    tick (L, 4);
    ASSERT_TRUE (layer (L).hasInstrument());
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // The chunk names an instrument that a later scan no longer finds.
    layer (L).unloadPluginNow();
    ASSERT_TRUE (testInstrumentFolder().getChildFile ("Ossel.so").deleteFile());
    ASSERT_TRUE (processor.rescanPlugins (false));
    stopTimers();
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_TRUE (layer (L).pluginMissing);
    ASSERT_EQ (layer (L).missingPluginName, "Ossel");

    processor.currentView = 0.0f;
    strip.showInstrumentUI();
    EXPECT_TRUE (isChild (strip, strip.grayIcons[(size_t) osselRow].get()));
    EXPECT_TRUE (isChild (strip, strip.missingPluginButton.get()));
    EXPECT_EQ (strip.missingPluginButton->getComponentEffect(), &strip.missingGlow);
    EXPECT_EQ (strip.pluginMenu->getText(), "Plug-In Ossel is missing");
    EXPECT_EQ (strip.pluginMenu->findColour (juce::TextEditor::textColourId), juce::Colours::orange);

    // The warning's own notification finds nothing chosen.
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (layer (L).loadCountdown, -1);
    EXPECT_TRUE (layer (L).pluginMissing);

    // The button opens the maker's page.
    dialogs.clear();
    clickOn (*strip.missingPluginButton);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::webPage);
    EXPECT_EQ (dialogs.shown()[0].page.toString (false), "https://www.velmorane.com");

    // Found again and chosen: the header shows it in the usual colour.
    installTestInstrument ("Ossel");
    ASSERT_TRUE (processor.rescanPlugins (false));
    stopTimers();
    strip.showInstrumentUI();
    choose (*strip.pluginMenu, idOf (strip, "Ossel"));
    tick (L, 4);
    ASSERT_TRUE (layer (L).hasInstrument());
    ASSERT_FALSE (layer (L).pluginMissing);
    strip.showInstrumentUI();
    EXPECT_EQ (strip.pluginMenu->getText(), "Ossel");
    EXPECT_FALSE (strip.pluginMenu->isColourSpecified (juce::TextEditor::textColourId));
    EXPECT_FALSE (isChild (strip, strip.missingPluginButton.get()));
    EXPECT_FALSE (isChild (strip, strip.grayIcons[(size_t) osselRow].get()));
}

TEST_F (LayerHeader, NoPluginWhileMissingClearsTheWarningAndAWaitingLoad)
{
    scan ({ "Tarvel" });
    const int L = 1;
    layer (L).pluginMissing = true;
    layer (L).missingPluginName = "Ossel";
    auto& strip = open (L);

    // Tarvel is chosen; the warning stays until it has loaded.
    choose (*strip.pluginMenu, idOf (strip, "Tarvel"));
    ASSERT_EQ (strip.pluginMenu->getSelectedId(), 0);
    choose (*strip.pluginMenu, 1);

    EXPECT_FALSE (layer (L).pluginMissing);
    EXPECT_TRUE (layer (L).missingPluginName.isEmpty());
    tick (L, 5);
    EXPECT_FALSE (layer (L).hasInstrument()) << "the load waiting for its ticks is dropped";
    EXPECT_FALSE (layer (L).loading);
    EXPECT_EQ (storedName (L), "");
}

//==============================================================================
// Programs and banks.

class LayerHeaderBanks : public LayerHeader
{
protected:
    // A bank-folder instrument with its banks in the temporary home, its
    // bank-name parameters spelling `bank`.
    FakeInstrument& bankFolderInstrument (int L, const juce::String& bank)
    {
        auto& fake = host (L, product, kBankName[findCatalogueRow (product)] + kBankNameLength + 2, 1);
        for (int j = 0; j < bank.length(); ++j)
            fake.setValueOf (kBankName[findCatalogueRow (product)] + j, spelled ((char) bank[j]));
        layer (L).rebuildBankList();
        return fake;
    }

    static juce::File bankFolder (const juce::String& bank)
    {
        return KaleonFolders::makerApplicationsFolder().getChildFile (product).getChildFile ("Bank Folder").getChildFile (bank);
    }

    static void makeFiles (const juce::File& folder, const juce::StringArray& names)
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (auto& n : names)
            ASSERT_TRUE (folder.getChildFile (n).replaceWithText ("x"));
    }

    static inline const juce::String product { "Tarvel2" };
};

TEST_F (LayerHeaderBanks, BankFolderInstrumentListsItsProgramFilesAndQueuesProgramChanges)
{
    ASSERT_TRUE (isBankFolderInstrument (findCatalogueRow (product)));
    makeFiles (bankFolder ("Pads"), { "b.fxp", "A.fxp", "c.FXP", "notes.txt" });
    makeFiles (bankFolder ("A Bass"), { "x.fxp" });

    struct Case
    {
        const char* bankSpelled;
        juce::StringArray programs;
        int bankId;
    };
    const Case cases[] {
        { "Pads", { "001 A", "002 b", "003 c" }, 2 },
        { "A Bass", { "001 x" }, 1 },
        // A bank name from the instrument that is no plain folder name lists
        // nothing; the first bank is shown.
        { "../Tarvel2/Bank Folder/Pads", {}, 1 },
        { "Strings", {}, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bankSpelled);
        auto& fake = bankFolderInstrument (0, c.bankSpelled);
        fake.changeProgramName (0, "b");
        auto& strip = open (0);

        juce::StringArray shown;
        for (int i = 0; i < strip.programMenu->getNumItems(); ++i)
            shown.add (strip.programMenu->getItemText (i));
        EXPECT_EQ (shown, c.programs);
        EXPECT_EQ (strip.bankMenu->getNumItems(), 2);
        EXPECT_EQ (strip.bankMenu->getSelectedId(), c.bankId);
        if (c.programs.contains ("002 b"))
        {
            EXPECT_EQ (strip.programMenu->getSelectedId(), 2) << "the instrument's current program";
        }
        strips.clear();
    }

    // Choosing 003 c queues a program change; the instance itself is not told.
    auto& fake = bankFolderInstrument (0, "Pads");
    auto& strip = open (0);
    choose (*strip.programMenu, 3);
    EXPECT_EQ (fake.getCurrentProgram(), 0);
    playLayer (0);
    EXPECT_EQ (shortMessages (fake.receivedMidi), (std::vector<std::vector<int>> { { 0xC0, 2 } }));
}

TEST_F (LayerHeaderBanks, ProgramsPastTheLastDataByteAreSentAsTheLast)
{
    juce::StringArray names;
    for (int k = 1; k <= 200; ++k)
        names.add ("p" + juce::String (k).paddedLeft ('0', 3) + ".fxp");
    makeFiles (bankFolder ("Big"), names);
    auto& fake = bankFolderInstrument (0, "Big");
    auto& strip = open (0);
    ASSERT_EQ (strip.programMenu->getNumItems(), 200);
    EXPECT_EQ (strip.programMenu->getItemText (199), "200 p200");

    const struct { int id, program; } cases[] { { 1, 0 }, { 128, 127 }, { 129, 127 }, { 200, 127 } };
    for (const auto& c : cases)
    {
        fake.receivedMidi.clear();
        strip.programMenu->setSelectedId (c.id, juce::sendNotificationSync);
        playLayer (0);
        EXPECT_EQ (shortMessages (fake.receivedMidi), (std::vector<std::vector<int>> { { 0xC0, c.program } })) << c.id;
    }
}

TEST_F (LayerHeader, OtherInstrumentsListTheirOwnProgramsAndSetThemDirectly)
{
    const struct
    {
        int programs;
        const char* first;
        const char* last;
    } cases[] {
        { 8, "1 Program 1", "8 Program 8" },
        { 128, "001 Program 1", "128 Program 128" },
        { 10, "01 Program 1", "10 program" }, // an unnamed program
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.programs);
        auto& fake = host (2, "Ossel", 4, c.programs);
        if (c.programs == 10)
            fake.changeProgramName (9, "");
        fake.setCurrentProgram (c.programs - 1);
        auto& strip = open (2);

        ASSERT_EQ (strip.programMenu->getNumItems(), c.programs);
        EXPECT_EQ (strip.programMenu->getItemText (0), c.first);
        EXPECT_EQ (strip.programMenu->getItemText (c.programs - 1), c.last);
        EXPECT_EQ (strip.programMenu->getSelectedId(), c.programs);

        // A choice sets the instance's program; nothing is queued.
        choose (*strip.programMenu, 2);
        EXPECT_EQ (fake.getCurrentProgram(), 1);
        EXPECT_FALSE (layer (2).pendingMidiFlag);
        strips.clear();
    }
}

TEST_F (LayerHeader, ProgramNamesOfAnyBytesAreListedAsTheirBytesAllow)
{
    // Instruments first made on Windows name their programs in its 8-bit code
    // page, and many write names past the 24 bytes VST 2 allows. The page
    // lists bytes that are not UTF-8 read as Windows-1252, and UTF-8 as it is.
    // Each name is given to all four programs: the current one is asked for
    // by one request, the others by another.
    const std::string tail = " of a long name, as instruments write them past the 24 bytes of VST 2 ..."
                             " and on and on, far past any limit";
    ASSERT_GE (tail.size(), 100u);

    const struct
    {
        const char* what;
        std::string bytes;
        std::string shown; // UTF-8
    } cases[] {
        { "a lone 0x80 and a long tail", "\x80 Bass" + tail, "\xe2\x82\xac Bass" + tail },
        { "0xc0 before a continuation", "\xc0\x80", "\xc3\x80\xe2\x82\xac" },
        { "0xc0 before a space", "\xc0 la carte", "\xc3\x80 la carte" },
        { "0xe0 before a space", "Piano \xe0 queue", "Piano \xc3\xa0 queue" },
        { "0xf0 before a space", "\xf0 Flute", "\xc3\xb0 Flute" },
        { "0xff", "\xff", "\xc3\xbf" },
        { "a sequence cut at the end", "Piano \xc3", "Piano \xc3\x83" },
        { "a surrogate", "s\xed\xa0\x80", "s\xc3\xad\xc2\xa0\xe2\x82\xac" },
        { "above U+10FFFF", "b\xf4\x90\x80\x80", "b\xc3\xb4\xef\xbf\xbd\xe2\x82\xac\xe2\x82\xac" },
        { "a 0xf8 lead", "d\xf8\x88\x80\x80", "d\xc3\xb8\xcb\x86\xe2\x82\xac\xe2\x82\xac" },
        { "the bytes Windows-1252 leaves unassigned", "\x81\x8d\x8f\x90\x9d!",
          "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!" },
        { "UTF-8", "Piano \xc3\xa0", "Piano \xc3\xa0" },
        { "long UTF-8", "Grand \xe2\x80\x93" + tail, "Grand \xe2\x80\x93" + tail },
    };

    const int L = 1;
    auto instance = loadTestInstrument ("Brusk");
    ASSERT_NE (instance, nullptr);
    auto& instrument = *instance;
    layer (L).hostedPlugin = std::move (instance);
    layer (L).pluginName = "Brusk";
    storeName (L, "Brusk");
    ASSERT_EQ (instrument.getCurrentProgram(), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int k = 0; k < TestInstrumentProtocol::kNumPrograms; ++k)
            ASSERT_TRUE (setTestInstrumentProgramName (instrument, k, c.bytes));

        const auto shown = juce::String::fromUTF8 (c.shown.data(), (int) c.shown.size());
        auto& strip = open (L);
        ASSERT_EQ (strip.programMenu->getNumItems(), TestInstrumentProtocol::kNumPrograms);
        for (int k = 0; k < TestInstrumentProtocol::kNumPrograms; ++k)
            EXPECT_EQ (strip.programMenu->getItemText (k), juce::String (k + 1) + " " + shown) << "program " << k;

        // The name the layer keeps of its current program, on its tick.
        layer (L).timerCallback();
        EXPECT_EQ (layer (L).currentProgramName, shown);
        strips.clear();
    }
}

TEST_F (LayerHeader, InstrumentWithoutProgramsStillNamesTheProgramItPlays)
{
    // A bank-folder instrument that switches its sounds by MIDI alone reports
    // no programs, yet names the one it plays: the page shows it as chosen
    // among the bank's program files, and the layer keeps its name.
    const juce::String product = TestInstrumentProtocol::kProductWithoutPrograms;
    const int row = findCatalogueRow (product);
    ASSERT_TRUE (isBankFolderInstrument (row));
    ASSERT_LE (kBankName[row] + kBankNameLength, TestInstrumentProtocol::kNumParametersWithoutPrograms);

    const auto bank = KaleonFolders::makerApplicationsFolder().getChildFile (product)
                          .getChildFile ("Bank Folder").getChildFile ("Pads");
    ASSERT_TRUE (bank.createDirectory().wasOk());
    for (auto* file : { "A.fxp", "b.fxp", "c.fxp" })
        ASSERT_TRUE (bank.getChildFile (file).replaceWithText ("x"));

    const int L = 1;
    auto description = describeTestInstrument (installTestInstrument (product));
    ASSERT_NE (description, nullptr);
    processor.knownPlugins.addType (*description);
    ASSERT_TRUE (layer (L).loadPlugin (*description));
    storeName (L, product);
    auto& instrument = *layer (L).hostedPlugin;
    ASSERT_EQ (instrument.getNumPrograms(), 0);

    const juce::String spelledBank ("Pads");
    auto& parameters = instrument.getParameters();
    for (int j = 0; j < kBankNameLength; ++j)
        parameters[kBankName[row] + j]->setValue (j < spelledBank.length() ? spelled ((char) spelledBank[j]) : 0.0f);
    ASSERT_TRUE (setTestInstrumentProgramName (instrument, 0, "b"));

    auto& strip = open (L);
    ASSERT_EQ (strip.programMenu->getNumItems(), 3);
    EXPECT_EQ (strip.programMenu->getSelectedId(), 2) << "the program the instrument names";

    layer (L).timerCallback();
    EXPECT_EQ (layer (L).currentProgramName, "b");
}

TEST_F (LayerHeader, BankChoiceQueuesABankSelectEvenOnAnEmptyLayer)
{
    const int L = 1;
    auto& strip = open (L);
    ASSERT_EQ (strip.bankMenu->getNumItems(), 0);

    // Banks past the 128th cannot be named in one data byte: the last is sent.
    const struct { int id, value; } cases[] { { 3, 2 }, { 1, 0 }, { 128, 127 }, { 129, 127 }, { 300, 127 } };
    for (const auto& c : cases)
        strip.bankMenu->addItem ("bank " + juce::String (c.id), c.id);

    auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "A" });
    for (const auto& c : cases)
    {
        ASSERT_EQ (layer (L).hostedPlugin, nullptr);
        strip.bankMenu->setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_TRUE (layer (L).pendingMidiFlag) << c.id;

        // An instrument loaded later hears it at the start of its first block.
        auto* instrument = fake.get();
        instrument->receivedMidi.clear();
        layer (L).hostedPlugin = std::move (fake);
        playLayer (L);
        EXPECT_EQ (shortMessages (instrument->receivedMidi), (std::vector<std::vector<int>> { { 0xB0, 0x20, c.value } }))
            << c.id;
        EXPECT_EQ (instrument->receivedMidi.getFirstEventTime(), 0);
        layer (L).hostedPlugin.release();
        fake.reset (instrument);
    }
}

TEST_F (LayerHeader, ProgramChangeFreesOnlyTheSlotsOnThisLayersEasyValues)
{
    const int L = 1;
    host (L, "Ossel", 4, 4);
    auto& strip = open (L);

    // Slot 0 and 5 drive this layer's Easy values; 6 another layer's, 9 this
    // layer's volume, 12 nothing.
    const int easy = layerBase (L) + LAYER_EASY_VALUE;
    const std::vector<std::pair<int, int>> targets {
        { 0, easy }, { 5, easy + NUM_EASY_CONTROLS - 1 }, { 6, layerBase (2) + LAYER_EASY_VALUE },
        { 9, layerBase (L) + LAYER_VOLUME }, { 12, NO_TARGET },
    };
    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
        processor.multiControlTarget[(size_t) k] = NO_TARGET;
    for (auto [slot, target] : targets)
        processor.multiControlTarget[(size_t) slot] = target;
    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
        processor.setParameter (PARAM_MULTI_DEPTH + k, 0.8f);
    for (int f = 0; f < 4; ++f)
        processor.setParameter (PARAM_MULTI_FADER + f, 0.7f);

    choose (*strip.programMenu, 3);

    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MULTI_DEPTH + k), k == 0 || k == 5 ? 0.5f : 0.8f) << k;
    const float faders[] { 0.0f, 0.0f, 0.7f, 0.7f };
    for (int f = 0; f < 4; ++f)
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MULTI_FADER + f), faders[f]) << f;
}

//==============================================================================
// Arrows.

TEST_F (LayerHeader, ArrowsStepTheMenusRoundAndTheirHandlersRun)
{
    const int L = 0;
    auto& fake = host (L, "Ossel", 4, 4);
    layer (L).bankList = juce::StringArray { "Bass.fxb", "Keys.fxb", "Pads.fxb" };
    auto& strip = open (L);
    ASSERT_EQ (strip.bankMenu->getNumItems(), 3);

    struct Case
    {
        const char* what;
        int start, expected;
    };
    const std::pair<myButton*, Case> programSteps[] {
        { strip.nextProgramButton.get(), { "next", 1, 2 } },
        { strip.nextProgramButton.get(), { "next from the last", 3, 0 } },
        { strip.prevProgramButton.get(), { "previous", 2, 1 } },
        { strip.prevProgramButton.get(), { "previous from the first", 0, 3 } },
    };
    for (const auto& step : programSteps)
    {
        auto* button = step.first;
        const auto& c = step.second; // a plain name: lambdas cannot capture structured bindings in C++17
        strip.programMenu->setSelectedItemIndex (c.start, juce::dontSendNotification);
        fake.setCurrentProgram (c.start);
        clickOn (*button);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return fake.getCurrentProgram() == c.expected; })) << c.what;
        EXPECT_EQ (strip.programMenu->getSelectedItemIndex(), c.expected) << c.what;
    }

    const std::pair<myButton*, Case> bankSteps[] {
        { strip.nextBankButton.get(), { "next", 0, 1 } },
        { strip.nextBankButton.get(), { "next from the last", 2, 0 } },
        { strip.prevBankButton.get(), { "previous from the first", 0, 2 } },
    };
    for (const auto& step : bankSteps)
    {
        auto* button = step.first;
        const auto& c = step.second; // a plain name: lambdas cannot capture structured bindings in C++17
        strip.bankMenu->setSelectedItemIndex (c.start, juce::dontSendNotification);
        fake.receivedMidi.clear();
        clickOn (*button);
        EXPECT_TRUE (runMessageLoopUntil ([&] { return layer (L).pendingMidiFlag.load(); })) << c.what;
        playLayer (L);
        EXPECT_EQ (shortMessages (fake.receivedMidi), (std::vector<std::vector<int>> { { 0xB0, 0x20, c.expected } }))
            << c.what;
    }
}

TEST_F (LayerHeader, ArrowsDoNothingOnEmptyMenusOrAnEmptyLayer)
{
    // A bank-folder instrument without bank folders: no programs, no banks.
    host (0, "Tarvel2", 4, 1);
    processor.multiControlTarget[0] = layerBase (0) + LAYER_EASY_VALUE;
    processor.setParameter (PARAM_MULTI_DEPTH, 0.8f);
    auto& loaded = open (0);
    auto& empty = open (1);
    ASSERT_EQ (loaded.programMenu->getNumItems(), 0);
    ASSERT_EQ (loaded.bankMenu->getNumItems(), 0);

    // The empty layer's menus are given items: without an instrument the
    // arrows still change nothing.
    empty.programMenu->addItem ("1 a", 1);
    empty.bankMenu->addItem ("A", 1);

    for (auto* strip : { &loaded, &empty })
        for (auto* button : { strip->nextProgramButton.get(), strip->prevProgramButton.get(),
                              strip->nextBankButton.get(), strip->prevBankButton.get() })
            clickOn (*button);
    ASSERT_TRUE (deliverQueuedMessages());

    EXPECT_FALSE (layer (0).pendingMidiFlag);
    EXPECT_FALSE (layer (1).pendingMidiFlag);
    EXPECT_EQ (empty.programMenu->getSelectedId(), 0);
    EXPECT_EQ (empty.bankMenu->getSelectedId(), 0);
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MULTI_DEPTH), 0.8f);
}

//==============================================================================
// MIDI channel.

TEST_F (LayerHeader, MidiChannelMenuWritesTheChannelThroughTheHostAndMarksAnEdit)
{
    const int L = 2;
    const int parameter = layerBase (L) + LAYER_MIDI_CHANNEL;
    auto& strip = open (L);

    const struct { int id; float value; } cases[] { { 2, 1.0f / 16.0f }, { 11, 10.0f / 16.0f }, { 17, 1.0f }, { 1, 0.0f } };
    for (const auto& c : cases)
    {
        processor.presetEdited = false;
        processor.editStateChanged = false;
        HostEventLog host (processor);

        choose (*strip.midiChannelMenu, c.id);

        EXPECT_FLOAT_EQ (processor.getParameter (parameter), c.value) << c.id;
        EXPECT_EQ (host.count (HostEventLog::Kind::value, parameter), 1) << c.id;
        EXPECT_TRUE (processor.presetEdited) << c.id;
        EXPECT_TRUE (processor.editStateChanged) << c.id;
    }
}

} // namespace layerHeaderTest
