#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "editor/SubhostView.h"
#include "layerui/BackLayout.h"
#include "layerui/BackScreenView.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "platform/Dialogs.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"
#include "widgets/myButton.h"
#include "widgets/myOnOff.h"

#include <memory>
#include <vector>

// The back panel on a real processor: its switches and radios, its ZMR files
// in the temporary HOME and its plug-in rescan, driven by JUCE mouse events on
// the widgets and the scripted dialogs.

namespace backPanelTest
{

using M = juce::ModifierKeys;

juce::MouseEvent eventOn (juce::Component& target, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at (2.0f, 2.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, 1, false);
}

void clickOn (juce::Component& c)
{
    c.mouseDown (eventOn (c, M::leftButtonModifier));
    c.mouseUp (eventOn (c, M()));
}

class ChangeCounter final : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// The map's text as the processor writes it: one line per controller.
juce::StringArray zmrOf (PluginProcessor& p)
{
    juce::Array<juce::String> lines;
    p.getZMR (&lines);
    juce::StringArray text;
    for (auto& line : lines)
        text.add (line);
    return text;
}

int mapTarget (PluginProcessor& p, int controller)
{
    return ParameterEncoding::decodeIndex (p.getParameter (PARAM_ZMR_MAP + controller));
}

void setMapTarget (PluginProcessor& p, int controller, int target)
{
    p.setParameter (PARAM_ZMR_MAP + controller, ParameterEncoding::encodeIndex (target));
}

class BackPanel : public ProcessorFixture
{
protected:
    ~BackPanel() override
    {
        panel.reset();
        // Nothing of a scan may outlive the test.
        runMessageLoopUntil ([this] { return keptThreadsEnded(); }, 60000);
        processor.keepScanThread (nullptr);
    }

    // The scan threads the processor took over have all ended.
    bool keptThreadsEnded() const
    {
        for (auto& thread : processor.scanThreads)
            if (thread->isThreadRunning())
                return false;
        return ! processor.scanning;
    }

    BackScreenView& open (float scale = 0.5f)
    {
        processor.setScale (scale);
        panel = std::make_unique<BackScreenView> (&processor);
        panel->updateView();
        return *panel;
    }

    juce::File zmrFile (const juce::String& name) const { return processor.zmrFolder.getChildFile (name); }

    // Chooses a ZMR menu item through a click on the menu button.
    void chooseZmrItem (int item)
    {
        dialogs.queueMenuChoice (item);
        clickOn (*panel->zmrMenuButton);
    }

    // "Save ZMR" with this file chosen in the save chooser.
    void saveZmrTo (const juce::File& chosen)
    {
        dialogs.queueFile (chosen);
        chooseZmrItem (BackScreenView::saveZmrItem);
    }

    // The same with a name typed in the chooser's ZMR folder.
    void saveZmrAs (const juce::String& typed) { saveZmrTo (zmrFile (typed)); }

    // The whole text a save writes for the current map: each line ended by
    // one carriage return.
    juce::String savedText()
    {
        return zmrOf (processor).joinIntoString ("\r") + "\r";
    }

    // The texts of the file items of the last ZMR menu shown, and which is ticked.
    std::vector<juce::String> listedFiles (juce::String* ticked = nullptr) const
    {
        std::vector<juce::String> names;
        for (auto& item : dialogs.shown().back().menuItems)
        {
            if (item.id >= BackScreenView::firstZmrFileItem)
            {
                names.push_back (item.text);
                if (ticked != nullptr && item.ticked)
                    *ticked = item.text;
            }
        }
        return names;
    }

    int itemOf (const juce::String& text) const
    {
        for (auto& item : dialogs.shown().back().menuItems)
            if (item.text == text)
                return item.id;
        return 0;
    }

    std::unique_ptr<BackScreenView> panel;
};

//==============================================================================
TEST_F (BackPanel, PlacesItsControlsFromTheLayoutAtEachScale)
{
    struct Case
    {
        float scale;
        BackLayout::Kind kind;
        int slot;
        juce::Rectangle<int> expected;
    };

    using K = BackLayout::Kind;
    // Base values scaled one by one; the block captions sit three unscaled
    // pixels below their toggles.
    const Case cases[] {
        { 0.5f, K::blockToggle, 3, { 305, 575, 20, 20 } },
        { 1.0f, K::blockToggle, 3, { 610, 1150, 40, 40 } },
        { 1.0f, K::blockCaption, 3, { 200, 1153, 400, 26 } },
        { 0.625f, K::scaleCaption, 2, { 1000, 588 + 4 + 2 * 44, 88, 16 } },
        { 0.625f, K::statusLine, 0, { 125 + 313, 806 + 4, 625, 16 } },
        { 0.75f, K::rescanButton, 0, { 456, 968, 30, 30 } },
    };

    for (const auto& c : cases)
    {
        processor.setScale (c.scale);
        BackScreenView view (&processor);
        view.updateView();
        const auto& item = BackLayout::find (c.kind, c.slot);
        const auto placed = BackLayout::bounds (item, c.scale, [&view] (const char* name) -> juce::Point<int> {
            if (juce::String (name) == BackLayout::backgroundImage)
                return { view.backgroundImage->getWidth(), view.backgroundImage->getHeight() };
            return { view.switchImage->getWidth(), view.switchImage->getHeight() };
        });
        EXPECT_EQ (placed, c.expected) << "scale " << c.scale << ", slot " << c.slot;

        // The click area covers the panel and lies under every other control.
        EXPECT_EQ (view.getChildComponent (0), view.toPluginViewButton.get());
        EXPECT_EQ (view.toPluginViewButton->getBounds(), view.getLocalBounds());
        EXPECT_EQ (view.getBounds().getWidth(), view.backgroundImage->getWidth());
    }

    open();
    EXPECT_EQ (panel->versionLabel->getText(), "Velmorane KALEON   Linux 64Bits version 1.1.3          ");
    EXPECT_EQ (panel->blockToggles[2]->getBounds(), BackLayout::bounds (BackLayout::find (K::blockToggle, 2), 0.5f,
                                                                        [] (const char*) { return juce::Point<int> (20, 40); }));
}

TEST_F (BackPanel, ClickOutsideTheControlsReturnsToTheMainPage)
{
    open();
    ChangeCounter counter;
    panel->addChangeListener (&counter);

    clickOn (*panel->toPluginViewButton);
    EXPECT_TRUE (runMessageLoopUntil ([&counter] { return counter.count == 1; }));

    panel->removeChangeListener (&counter);
}

//==============================================================================
TEST_F (BackPanel, BlockAndSoftClipSwitchesWriteTheirParameterInAGesture)
{
    open();

    std::vector<std::pair<myOnOff*, int>> switches;
    for (int k = 0; k < 4; ++k)
        switches.emplace_back (panel->blockToggles[(size_t) k].get(), PARAM_BLOCK_FREE_CC + k);
    switches.emplace_back (panel->softClipToggle.get(), PARAM_SOFT_CLIP);

    for (auto [toggle, index] : switches)
    {
        SCOPED_TRACE (index);
        const bool wasOn = processor.getParameter (index) != 0.0f;
        const float on = wasOn ? 0.0f : 1.0f;

        HostEventLog log (processor);
        clickOn (*toggle);
        EXPECT_EQ (processor.getParameter (index), on);
        EXPECT_EQ (toggle->getToggleState(), ! wasOn);
        EXPECT_EQ (log.count (HostEventLog::Kind::begin, index), 1);
        EXPECT_EQ (log.count (HostEventLog::Kind::value, index), 1);
        EXPECT_EQ (log.count (HostEventLog::Kind::end, index), 1);

        clickOn (*toggle);
        EXPECT_EQ (processor.getParameter (index), wasOn ? 1.0f : 0.0f);
    }

    // Shown again, the switches follow their parameters.
    processor.setParameter (PARAM_BLOCK_FREE_CC + 1, 1.0f);
    processor.setParameter (PARAM_SOFT_CLIP, 0.0f);
    panel->updateView();
    EXPECT_TRUE (panel->blockToggles[1]->getToggleState());
    EXPECT_FALSE (panel->softClipToggle->getToggleState());
}

TEST_F (BackPanel, ScaleRadiosLightTheStoredScaleAndOnlyAnotherScaleChangesIt)
{
    open (0.5f);
    const auto lit = [this] {
        std::vector<bool> states;
        for (auto& radio : panel->scaleRadios)
            states.push_back (radio->getToggleState());
        return states;
    };
    EXPECT_EQ (lit(), (std::vector<bool> { true, false, false, false }));

    // The radio of the current scale: still lit, nothing written, nothing shown.
    const auto before = storedValues();
    const auto settingsBefore = processor.settings->getAllProperties().getAllKeys().joinIntoString (",")
                                + processor.settings->getValue ("scale");
    clickOn (*panel->scaleRadios[0]);
    EXPECT_EQ (lit(), (std::vector<bool> { true, false, false, false }));
    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_EQ (processor.settings->getAllProperties().getAllKeys().joinIntoString (",")
                   + processor.settings->getValue ("scale"),
               settingsBefore);
    EXPECT_TRUE (dialogs.shown().empty());

    // Another radio: the scale is stored, only its radio is lit, the restart
    // notice is shown once.
    clickOn (*panel->scaleRadios[2]);
    EXPECT_DOUBLE_EQ (processor.settings->getDoubleValue ("scale"), 0.75);
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_SCALE), 0.75f);
    EXPECT_EQ (lit(), (std::vector<bool> { false, false, true, false }));
    EXPECT_EQ (dialogs.messages(), juce::StringArray (restartNoticeText));

    const auto after = storedValues();
    clickOn (*panel->scaleRadios[2]);
    EXPECT_TRUE (changedSince (after).empty());
    EXPECT_EQ (lit(), (std::vector<bool> { false, false, true, false }));
    EXPECT_EQ (dialogs.messages().size(), 1);
}

//==============================================================================
TEST_F (BackPanel, ZmrFilesAreSavedListedLoadedAndDeleted)
{
    open();
    // From a map without targets (a fresh processor stores 0, which reads as
    // -32768 and would load back clamped).
    chooseZmrItem (BackScreenView::clearZmrItem);
    setMapTarget (processor, 7, 232);
    setMapTarget (processor, 127, 1506);
    setMapTarget (processor, 64, -5);
    const auto saved = zmrOf (processor);

    saveZmrAs ("live set");
    const auto file = zmrFile ("live set.zmr");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.currentZmrName, "live set.zmr");

    // The chooser opens on the default name in the ZMR folder.
    const auto& chooser = dialogs.shown().back();
    EXPECT_EQ (chooser.kind, ScriptedDialogs::Kind::saveFile);
    EXPECT_EQ (chooser.title, "Please select ZMR filename to save...");
    EXPECT_EQ (chooser.initialFile, zmrFile ("default.zmr"));
    EXPECT_EQ (chooser.pattern, "*.zmr");

    // 128 lines, each ended by one carriage return, no line feed.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto text = bytes.toString();
    EXPECT_EQ (text, saved.joinIntoString ("\r") + "\r");
    EXPECT_EQ (text.retainCharacters ("\r").length(), 128);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("0\r0\r0\r0\r0\r0\r0\r232\r0\r"));

    // Files whose extension is not exactly ".zmr", and folders, are not listed;
    // the rest come sorted by name.
    saveZmrAs ("a map");
    zmrFile ("Capitals.ZMR").replaceWithText ("5\r");
    zmrFile ("notes.txt").replaceWithText ("5\r");
    zmrFile ("folder.zmr").createDirectory();

    chooseZmrItem (BackScreenView::clearZmrItem);
    EXPECT_EQ (processor.currentZmrName, "");
    for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
        EXPECT_EQ (processor.getParameter (PARAM_ZMR_MAP + n), 0.5f) << n;

    chooseZmrItem (0);
    EXPECT_TRUE (dialogs.shown().back().menuHadTarget);
    EXPECT_EQ (listedFiles(), (std::vector<juce::String> { "a map", "live set" }));

    // Loading gives back the map that was saved.
    chooseZmrItem (itemOf ("live set"));
    EXPECT_EQ (zmrOf (processor), saved);
    EXPECT_EQ (processor.currentZmrName, "live set.zmr");

    juce::String ticked;
    chooseZmrItem (0);
    listedFiles (&ticked);
    EXPECT_EQ (ticked, "live set");

    // Delete asks, removes the loaded file and clears the map.
    dialogs.queueOkCancel (true);
    chooseZmrItem (BackScreenView::deleteZmrItem);
    EXPECT_EQ (dialogs.shown().back().message, "Delete ZMR   live set.zmr ?");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (processor.currentZmrName, "");
    EXPECT_EQ (mapTarget (processor, 7), 0);
    EXPECT_TRUE (zmrFile ("a map.zmr").existsAsFile());

    // With no current file it asks with an empty name and deletes nothing.
    dialogs.queueOkCancel (true);
    chooseZmrItem (BackScreenView::deleteZmrItem);
    EXPECT_EQ (dialogs.shown().back().message, "Delete ZMR    ?");
    EXPECT_TRUE (zmrFile ("a map.zmr").existsAsFile());
    EXPECT_TRUE (zmrFile ("Capitals.ZMR").existsAsFile());
}

TEST_F (BackPanel, DeleteRemovesTheLoadedFileAndNeverANamesake)
{
    open();
    setMapTarget (processor, 1, 300);
    saveZmrAs ("map");
    const auto original = zmrFile ("map.zmr");

    // The ZMR folder moves on; a file of the same name waits there.
    const auto elsewhere = home.folder().getChildFile ("other ZMR");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    elsewhere.getChildFile ("map.zmr").replaceWithText ("9\r");
    processor.zmrFolder = elsewhere;

    // Declined: nothing goes.
    dialogs.queueOkCancel (false);
    chooseZmrItem (BackScreenView::deleteZmrItem);
    EXPECT_TRUE (original.existsAsFile());
    EXPECT_EQ (processor.currentZmrName, "map.zmr");

    dialogs.queueOkCancel (true);
    chooseZmrItem (BackScreenView::deleteZmrItem);
    EXPECT_FALSE (original.exists());
    EXPECT_EQ (elsewhere.getChildFile ("map.zmr").loadFileAsString(), "9\r");
}

TEST_F (BackPanel, AFailedSaveIsReportedAndKeepsTheOldFileAndName)
{
    open();
    setMapTarget (processor, 0, 17);
    saveZmrAs ("first");
    const auto first = zmrFile ("first.zmr");
    const auto firstText = first.loadFileAsString();

    // A folder where the file should go: no write can replace it, not even root's.
    const auto blocked = zmrFile ("blocked.zmr");
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    setMapTarget (processor, 0, 18);
    dialogs.clear();
    saveZmrAs ("blocked");

    ASSERT_EQ (dialogs.messages().size(), 1);
    EXPECT_TRUE (dialogs.messages()[0].contains (blocked.getFullPathName()));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (processor.currentZmrName, "first.zmr");
    EXPECT_EQ (first.loadFileAsString(), firstText);

    // Declining to replace the file that the added extension names keeps it too.
    dialogs.queueOkCancel (false);
    saveZmrAs ("first");
    EXPECT_EQ (first.loadFileAsString(), firstText);

    // Accepting replaces it.
    dialogs.queueOkCancel (true);
    saveZmrAs ("first");
    EXPECT_TRUE (first.loadFileAsString().startsWith ("18\r"));
}

TEST_F (BackPanel, ChosenNamesGetTheZmrExtensionOnce)
{
    open();

    struct Case
    {
        const char* chosen;
        const char* savedAs;
    };
    const Case cases[] {
        { "map", "map.zmr" },         { "map.zmr", "map.zmr" },
        { "map.ZMR", "map.ZMR.zmr" }, { "v1.2", "v1.2.zmr" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        processor.zmrFolder.deleteRecursively();
        dialogs.clear();

        saveZmrAs (c.chosen);

        EXPECT_TRUE (dialogs.messages().isEmpty());
        EXPECT_EQ (processor.currentZmrName, c.savedAs);
        EXPECT_TRUE (zmrFile (c.savedAs).existsAsFile());
        EXPECT_EQ (processor.zmrFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }

    // A cancelled chooser saves nothing and says nothing.
    processor.zmrFolder.deleteRecursively();
    processor.currentZmrName = "before.zmr";
    dialogs.clear();
    chooseZmrItem (BackScreenView::saveZmrItem);
    EXPECT_FALSE (processor.zmrFolder.exists());
    EXPECT_TRUE (dialogs.messages().isEmpty());
    EXPECT_EQ (processor.currentZmrName, "before.zmr");
}

TEST_F (BackPanel, SaveWritesTheWholeMapWhereverTheChooserPoints)
{
    open();
    chooseZmrItem (BackScreenView::clearZmrItem);
    setMapTarget (processor, 7, 232);
    setMapTarget (processor, 127, 1506);

    // A folder of the user's own, outside the ZMR folder and not there yet.
    const auto outside = home.folder().getChildFile ("Live maps").getChildFile ("stage.zmr");
    saveZmrTo (outside);

    ASSERT_TRUE (outside.existsAsFile());
    juce::MemoryBlock bytes;
    outside.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), savedText());
    EXPECT_EQ (bytes.getSize(), (size_t) savedText().length());
    EXPECT_EQ (processor.currentZmrName, "stage.zmr");
    EXPECT_EQ (processor.currentZmrFile, outside);
    EXPECT_FALSE (processor.zmrFolder.getChildFile ("stage.zmr").exists());
    for (const auto& shown : dialogs.shown())
        EXPECT_NE (shown.kind, ScriptedDialogs::Kind::okCancel) << shown.message;
    EXPECT_TRUE (dialogs.messages().isEmpty());

    // Nothing is left beside it: the write went through a temporary file.
    EXPECT_EQ (outside.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (BackPanel, TheOverwriteQuestionDeclinedLeavesTheOldFile)
{
    open();
    const auto old = zmrFile ("old.zmr");
    ASSERT_TRUE (old.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (old.replaceWithText ("5\r6\r"));
    setMapTarget (processor, 0, 17);

    dialogs.queueOkCancel (false);
    saveZmrTo (old);
    EXPECT_EQ (dialogs.shown().back().kind, ScriptedDialogs::Kind::okCancel);
    EXPECT_EQ (dialogs.shown().back().message, "Replace ZMR   old.zmr ?");
    EXPECT_EQ (old.loadFileAsString(), "5\r6\r");
    EXPECT_EQ (processor.currentZmrName, "");
    EXPECT_TRUE (dialogs.messages().isEmpty());

    // Answered yes, the map replaces it; no second question is asked.
    dialogs.clear();
    dialogs.queueOkCancel (true);
    saveZmrTo (old);
    EXPECT_EQ (old.loadFileAsString(), savedText());
    EXPECT_EQ (processor.currentZmrName, "old.zmr");
    int questions = 0;
    for (const auto& shown : dialogs.shown())
        questions += shown.kind == ScriptedDialogs::Kind::okCancel ? 1 : 0;
    EXPECT_EQ (questions, 1);
}

// Hosts close and reopen the editor all the time; the back panel goes with it,
// the map and the file it came from stay with the processor.
TEST_F (BackPanel, DeleteAfterTheEditorWasRebuiltRemovesTheCurrentMapsFile)
{
    const auto outside = home.folder().getChildFile ("Live maps").getChildFile ("stage.zmr");

    struct Case
    {
        const char* what;
        juce::File file;
        bool listed; // in the ZMR folder, so the menu ticks it
    };
    const Case cases[] {
        { "loaded from the ZMR folder", zmrFile ("live set.zmr"), true },
        { "saved outside the ZMR folder", outside, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto namesake = zmrFile (c.file.getFileName());
        const auto other = zmrFile ("other.zmr");

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto& view = *dynamic_cast<PluginEditor&> (*editor).subhostView;
            view.buttonClicked (view.backScreenButton.get());
            auto& backPanel = *view.backScreenView;

            setMapTarget (processor, 3, 40);
            dialogs.queueFile (other);
            dialogs.queueMenuChoice (BackScreenView::saveZmrItem);
            clickOn (*backPanel.zmrMenuButton);
            ASSERT_TRUE (other.existsAsFile());

            setMapTarget (processor, 3, 41);
            if (c.listed)
            {
                ASSERT_TRUE (c.file.replaceWithText (savedText()));
                dialogs.queueMenuChoice (0);
                clickOn (*backPanel.zmrMenuButton);
                dialogs.queueMenuChoice (itemOf (c.file.getFileNameWithoutExtension()));
            }
            else
            {
                dialogs.queueFile (c.file);
                dialogs.queueMenuChoice (BackScreenView::saveZmrItem);
            }
            clickOn (*backPanel.zmrMenuButton);
            ASSERT_TRUE (c.file.existsAsFile());
            ASSERT_EQ (processor.currentZmrName, c.file.getFileName());

            processor.editorBeingDeleted (editor.get());
        }

        // For the map saved elsewhere, a file of the same name in the ZMR
        // folder is another map, never the one to delete.
        if (! c.listed)
        {
            ASSERT_TRUE (namesake.replaceWithText ("9\r"));
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& view = *dynamic_cast<PluginEditor&> (*editor).subhostView;
        view.buttonClicked (view.backScreenButton.get());
        auto& backPanel = *view.backScreenView;

        dialogs.queueMenuChoice (0);
        clickOn (*backPanel.zmrMenuButton);
        juce::String ticked;
        listedFiles (&ticked);
        EXPECT_EQ (ticked, c.listed ? c.file.getFileNameWithoutExtension() : juce::String());

        dialogs.queueOkCancel (true);
        dialogs.queueMenuChoice (BackScreenView::deleteZmrItem);
        clickOn (*backPanel.zmrMenuButton);

        EXPECT_EQ (dialogs.shown().back().message, "Delete ZMR   " + c.file.getFileName() + " ?");
        EXPECT_FALSE (c.file.exists());
        EXPECT_EQ (processor.currentZmrName, "");
        EXPECT_EQ (mapTarget (processor, 3), 0);
        EXPECT_TRUE (other.existsAsFile());
        if (! c.listed)
        {
            EXPECT_EQ (namesake.loadFileAsString(), "9\r");
        }

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        processor.zmrFolder.deleteRecursively();
    }
}

TEST_F (BackPanel, LoadingReadsAnyLineEndsAndAtMost128Lines)
{
    open();

    struct Case
    {
        const char* name;
        juce::String text;
        std::vector<int> expected; // the first entries after the load
        int entry127;
    };

    juce::String long130;
    for (int n = 0; n < 130; ++n)
        long130 << juce::String (n + 1) << "\r";

    const Case cases[] {
        { "cr", "5\r6\r7\r", { 5, 6, 7, 99 }, 99 },
        { "lf", "5\n6\n7\n", { 5, 6, 7, 99 }, 99 },
        { "crlf", "5\r\n6\r\n7\r\n", { 5, 6, 7, 99 }, 99 },
        { "no end", "5\r6\r7", { 5, 6, 7, 99 }, 99 },
        { "empty lines", "5\r\r7\r", { 5, 0, 7, 99 }, 99 },
        { "words", " 12x\rabc\r-3\r", { 12, 0, -3, 99 }, 99 },
        { "long", long130, { 1, 2, 3, 4 }, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
            setMapTarget (processor, n, 99);

        const auto file = zmrFile (juce::String (c.name) + ".zmr");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (c.text, false, false, nullptr);

        chooseZmrItem (0);
        chooseZmrItem (itemOf (c.name));

        for (size_t n = 0; n < c.expected.size(); ++n)
            EXPECT_EQ (mapTarget (processor, (int) n), c.expected[n]) << n;
        EXPECT_EQ (mapTarget (processor, 127), c.entry127);
        EXPECT_EQ (processor.currentZmrName, juce::String (c.name) + ".zmr");
        file.deleteFile();
    }
}

//==============================================================================
class BackPanelRescan : public BackPanel
{
protected:
    void SetUp() override
    {
        installTestInstrument ("Tarvel");
        installTestInstrument ("Ossel");
    }

    juce::File listFile() const { return processor.installedPluginsFile; }

    // The list file parses and names exactly these instruments.
    static std::vector<juce::String> namesIn (const juce::File& file)
    {
        std::vector<juce::String> names;
        juce::KnownPluginList list;
        if (auto xml = juce::XmlDocument::parse (file))
        {
            list.recreateFromXml (*xml);
            for (auto& type : list.getTypes())
                names.push_back (type.name);
        }
        else
        {
            names.push_back ("<unreadable>");
        }
        std::sort (names.begin(), names.end());
        return names;
    }

    bool scanEnded() const
    {
        return ! processor.scanning
               && (panel == nullptr || panel->rescanThread == nullptr || ! panel->rescanThread->isThreadRunning());
    }
};

TEST_F (BackPanelRescan, ARescanFromThePanelWritesTheFoundInstruments)
{
    // The processor's own start-up scan found nothing yet.
    ASSERT_TRUE (namesIn (listFile()).empty());
    open();

    clickOn (*panel->rescanButton);
    EXPECT_EQ (panel->statusLabel->getText(), "Scanning plug-ins");
    ASSERT_NE (panel->rescanThread, nullptr);

    ASSERT_TRUE (runMessageLoopUntil ([this] { return scanEnded(); }, 60000));
    EXPECT_EQ (namesIn (listFile()), (std::vector<juce::String> { "Ossel", "Tarvel" }));

    // The poll shows the scan's last status.
    runMessageLoopUntil ([this] { return panel->statusLabel->getText() == processor.scanStatus; });
    EXPECT_EQ (panel->statusLabel->getText(), "Found 2 Velmorane Instruments");
}

TEST_F (BackPanelRescan, ClosingThePanelDuringARescanLeavesAWholeListAndNoThread)
{
    const auto oldList = listFile().loadFileAsString();
    open();

    clickOn (*panel->rescanButton);
    panel.reset();

    // The scan goes on without the panel and ends by itself.
    ASSERT_EQ (processor.scanThreads.size(), 1u);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return keptThreadsEnded(); }, 60000));
    processor.keepScanThread (nullptr);
    EXPECT_TRUE (processor.scanThreads.empty());
    EXPECT_EQ (namesIn (listFile()), (std::vector<juce::String> { "Ossel", "Tarvel" }));
    EXPECT_NE (listFile().loadFileAsString(), oldList);
}

TEST_F (BackPanelRescan, AProcessorGoingDuringARescanStopsItBetweenCandidates)
{
    // A second processor in the same home, so it can go in the middle of the test.
    auto other = std::make_unique<PluginProcessor>();
    const auto oldList = listFile().loadFileAsString();

    auto view = std::make_unique<BackScreenView> (other.get());
    view->updateView();
    clickOn (*view->rescanButton);

    // Panel and processor gone at once: the scan thread is waited for (never
    // killed), so nothing of it outlives them, and the list file is the old
    // one or the whole new one.
    view.reset();
    other.reset();

    const auto names = namesIn (listFile());
    if (listFile().loadFileAsString() != oldList)
        EXPECT_EQ (names, (std::vector<juce::String> { "Ossel", "Tarvel" }));
    else
        EXPECT_TRUE (names.empty());
}

TEST_F (BackPanelRescan, AStoppedScanKeepsTheListItStartedFrom)
{
    const auto oldList = listFile().loadFileAsString();
    const auto oldCount = processor.knownPlugins.getNumTypes();

    processor.scanStopRequest = true;
    EXPECT_TRUE (processor.rescanPlugins (false));
    processor.scanStopRequest = false;

    EXPECT_FALSE (processor.scanning);
    EXPECT_EQ (listFile().loadFileAsString(), oldList);
    EXPECT_EQ (processor.knownPlugins.getNumTypes(), oldCount);
    EXPECT_EQ (processor.scanStatus, "Scan stopped");
}

} // namespace backPanelTest
