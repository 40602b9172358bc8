/*
 * Tests the standalone main window as a whole: its title bar, File menu, settings dialog and what
 * it keeps between runs. The fixture opens a real window over fake audio devices, with a temporary
 * home for the settings file and scripted answers in place of menus and file choosers. A test
 * queues its answers, presses a button and then looks at the labels, the holder behind the window
 * or the settings file. Closing the window writes that file, so tests of stored values destroy the
 * window before they read or edit it. Device changes reach the device label through the message
 * loop.
 */
#include <gtest/gtest.h>

#include "layers/CustomPlayHead.h"
#include "processor/PluginProcessor.h"
#include "standalone/StandaloneFilterWindow.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/XErrors.h"
#include "tests/standalone/FakeAudioDevices.h"
#include "widgets/myLabel2.h"

#include <memory>
#include <optional>
#include <vector>

namespace mainWindowTest
{
using namespace fakeAudioDevices;
using M = juce::ModifierKeys;

// Kept apart from the release so that a test can show that the press alone triggers the action.
void pressOn (juce::Component& c)
{
    c.mouseDown (ComponentProbe::mouseAt (c, { 3.0f, 3.0f }, M::leftButtonModifier));
}

void releaseOn (juce::Component& c)
{
    c.mouseUp (ComponentProbe::mouseAt (c, { 3.0f, 3.0f }, M()));
}

class MainWindow : public ::testing::Test
{
protected:
    // The names are offered in this order and the first is the default device. The name held in
    // broken gives a device that never opens.
    StandaloneFilterWindow& open (juce::StringArray outputs = { outputA, outputB, broken })
    {
        tolerateXErrors();
        // The new window is built before the assignment destroys an old one. A test that opens a
        // second window therefore calls window.reset() first, or the new one would read the
        // settings before the old one had stored its own.
        window = std::make_unique<StandaloneFilterWindow> ("Kaleon", juce::Colours::lightgrey, install (outputs));
        return *window;
    }

    // Usable only between open() and window.reset(), as window is dereferenced without a check.
    StandalonePluginHolder& holder() { return *window->pluginHolder; }

    // A click as the mouse gives it; both buttons act on the press.
    void click (juce::Button& button)
    {
        pressOn (button);
        releaseOn (button);
    }

    juce::File settingsFile() const { return home.folder().getChildFile (".config/Velmorane/Kaleon/Kaleon.settings"); }

    // The settings dialog that "Setup" opens runs modally on its own; one a
    // test leaves open would block every later test's clicks.
    ~MainWindow() override
    {
        // A destructor's body runs before the members are destroyed, so a window the test left
        // open still exists while its dialog is taken down.
        closeModalWindows();
    }

    static void closeModalWindows()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        // Cancelling alone does not finish the job; the message loop runs until no modal component
        // is counted any more.
        runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
    }

    // Members are destroyed in reverse order, so window goes first and its closing still finds the
    // temporary home to write its settings to.
    TempHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<StandaloneFilterWindow> window;
};

TEST_F (MainWindow, TitleBarHoldsTheButtonsAndLabelsOverTheEditor)
{
    auto& w = open();

    EXPECT_EQ (w.getName(), "Kaleon");
    EXPECT_FALSE (w.isUsingNativeTitleBar());
    EXPECT_EQ (w.getTitleBarHeight(), 26);
    EXPECT_FALSE (w.isResizable());

    EXPECT_EQ (w.fileButton.getName(), "File");
    EXPECT_EQ (w.fileButton.getButtonText(), "File");
    EXPECT_EQ (w.setupButton.getName(), "Setup");
    EXPECT_EQ (w.setupButton.getButtonText(), "Audio Setup");

    // The four bounds do not overlap: across they run 8 to 68, 75 to 195, 200 to 300 and 307 to
    // 427. Downwards all end at 24, as 4 + 20 or 5 + 19, inside the bar's 26.
    EXPECT_EQ (w.fileButton.getBounds(), juce::Rectangle<int> (8, 4, 60, 20));
    EXPECT_EQ (w.setupButton.getBounds(), juce::Rectangle<int> (200, 4, 100, 20));
    EXPECT_EQ (w.sessionNameLabel->getBounds(), juce::Rectangle<int> (75, 5, 120, 19));
    EXPECT_EQ (w.deviceNameLabel->getBounds(), juce::Rectangle<int> (307, 5, 120, 19));
    for (juce::Component* c : { (juce::Component*) &w.fileButton, (juce::Component*) &w.setupButton,
                                (juce::Component*) w.sessionNameLabel.get(), (juce::Component*) w.deviceNameLabel.get() })
    {
        // They belong to the window and not to its content, so replacing the editor on a reset
        // does not take them away.
        EXPECT_EQ (c->getParentComponent(), &w);
        EXPECT_TRUE (c->isVisible());
    }

    EXPECT_EQ (w.sessionNameLabel->getText(), "Untitled");
    EXPECT_EQ (w.deviceNameLabel->getText(), outputA);

    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (w.getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (holder().processor->getActiveEditor(), editor);
    EXPECT_EQ (w.getContentComponent()->getY(), 26 + w.getBorderThickness().getTop());
}

TEST_F (MainWindow, WithNoDeviceTheDeviceLabelKeepsItsDashes)
{
    auto& w = open ({ broken });
    // The only device on offer fails to open, so the label never receives a name.
    EXPECT_EQ (w.deviceNameLabel->getText(), " ---");

    holder().deviceManager.closeAudioDevice();
    // Sent by hand so that the window hears of a change while there is no current device. The
    // message is queued and arrives only when the queue is delivered.
    holder().deviceManager.sendChangeMessage();
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (w.deviceNameLabel->getText(), " ---");
}

TEST_F (MainWindow, TheDeviceLabelFollowsTheDeviceManager)
{
    auto& w = open();
    // choose() returns the manager's error text, so an empty string means that outputB opened. The
    // label follows with a later change message, hence the wait.
    ASSERT_TRUE (choose (holder().deviceManager, outputB).isEmpty());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return w.deviceNameLabel->getText() == outputB; }));

    // A closed device leaves the last name shown.
    holder().deviceManager.closeAudioDevice();
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (w.deviceNameLabel->getText(), outputB);
}

TEST_F (MainWindow, SetupRefreshesTheDeviceLabel)
{
    auto& w = open();
    // Written behind the device manager's back. No message loop runs before the check below, so
    // only the press itself can bring the name back.
    w.deviceNameLabel->setText ("stale", juce::dontSendNotification);

    pressOn (w.setupButton);
    EXPECT_EQ (w.deviceNameLabel->getText(), outputA);
    EXPECT_TRUE (dialogs.shown().empty());

    // The settings dialog is open, modal, and on its own.
    auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Audio-MIDI Settings");
    closeModalWindows();
}

// Quitting with the settings dialog open: the dialog listens to the holder's
// device manager, so it must go first (the sanitizer build sees a late one).
TEST_F (MainWindow, ClosingTheWindowTakesAnOpenSettingsDialogWithIt)
{
    auto& w = open();
    pressOn (w.setupButton);
    // A SafePointer becomes null when its component is deleted, which lets the test ask about the
    // dialog after the window has gone.
    juce::Component::SafePointer<juce::Component> dialog (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);

    window.reset();

    EXPECT_EQ (dialog, nullptr);
    // Whatever is still queued must also be deliverable without the window and the dialog.
    EXPECT_TRUE (deliverQueuedMessages());
}

TEST_F (MainWindow, ButtonsAreKnownByNameNotByText)
{
    auto& w = open();
    juce::TextButton stranger ("Audio Setup");
    stranger.setName ("Other");
    stranger.setButtonText ("File");
    // The button carries the File button's text under another name. A match by text would show the
    // menu and change the label to "untitled".
    w.buttonClicked (&stranger);
    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_EQ (w.sessionNameLabel->getText(), "Untitled");
}

TEST_F (MainWindow, FileShowsTheMenuOnThePressAndRenamesTheSessionLabel)
{
    auto& w = open();

    // No choice is queued, so the scripted menu closes without one.
    pressOn (w.fileButton); // dismissed
    ASSERT_EQ (dialogs.shown().size(), 1u);
    const auto& menu = dialogs.shown()[0];
    EXPECT_EQ (menu.kind, ScriptedDialogs::Kind::popupMenu);
    EXPECT_TRUE (menu.menuHadTarget);
    ASSERT_EQ (menu.menuItems.size(), 4u);
    EXPECT_EQ (menu.menuItems[0].id, 1);
    EXPECT_EQ (menu.menuItems[0].text, "Save session");
    EXPECT_EQ (menu.menuItems[1].id, 2);
    EXPECT_EQ (menu.menuItems[1].text, "Load session");
    EXPECT_TRUE (menu.menuItems[2].separator);
    EXPECT_EQ (menu.menuItems[3].id, 3);
    EXPECT_EQ (menu.menuItems[3].text, "Reset to default");
    for (auto& item : menu.menuItems)
        EXPECT_FALSE (item.ticked);
    // The press alone changes "Untitled" to lower case, even though nothing was chosen.
    EXPECT_EQ (w.sessionNameLabel->getText(), "untitled");

    releaseOn (w.fileButton);
    EXPECT_EQ (dialogs.shown().size(), 1u); // the release does not open it again

    const auto file = home.folder().getChildFile ("Live Set.ksess");
    // Both answers must be waiting before the click: the menu takes this choice, and the file
    // chooser it leads to takes the file.
    dialogs.queueMenuChoice (StandaloneFilterWindow::saveSessionId);
    dialogs.queueFile (file);
    click (w.fileButton);
    EXPECT_TRUE (file.existsAsFile());
    // The label shows the file's name without its extension.
    EXPECT_EQ (w.sessionNameLabel->getText(), "Live Set");

    // A load that fails keeps the name.
    dialogs.queueMenuChoice (StandaloneFilterWindow::loadSessionId);
    dialogs.queueFile (home.folder().getChildFile ("nothing.ksess"));
    click (w.fileButton);
    EXPECT_EQ (dialogs.warnings().size(), 1);
    EXPECT_EQ (w.sessionNameLabel->getText(), "Live Set");
}

TEST_F (MainWindow, ResetMakesANewProcessorAndKeepsDeviceAndSessionName)
{
    auto& w = open();
    // outputB is not the default, so a reset that went back to the default device would show as
    // outputA in the last checks.
    ASSERT_TRUE (choose (holder().deviceManager, outputB).isEmpty());
    runMessageLoopUntil ([&] { return w.deviceNameLabel->getText() == outputB; });

    dialogs.queueMenuChoice (StandaloneFilterWindow::saveSessionId);
    dialogs.queueFile (home.folder().getChildFile ("kept.ksess"));
    click (w.fileButton);

    const auto defaultVolume = holder().processor->getParameter (1);
    // Moved away from the default read just before, so that a processor that survived the reset
    // would be noticed.
    holder().processor->setParameter (1, 0.05f);
    // Two marks for the reset to treat differently: the stored filter state must be removed, while
    // the tempo must stay at 77.
    holder().settings->setValue ("filterState", "1.AB");
    holder().settings->setValue ("tempo", 77);
    juce::Component::SafePointer<juce::Component> oldEditor (w.getContentComponent());

    dialogs.queueMenuChoice (StandaloneFilterWindow::resetId);
    click (w.fileButton);

    ASSERT_NE (holder().processor, nullptr);
    // A new processor (its address may well be the old one's): the edit is gone.
    EXPECT_EQ (holder().processor->getParameter (1), defaultVolume);
    EXPECT_NE (w.getContentComponent(), nullptr);
    EXPECT_EQ (oldEditor, nullptr); // deleted with the old processor's editor
    EXPECT_EQ (holder().processor->getActiveEditor(), w.getContentComponent());
    // The player has to be handed the new processor, or it would go on using the deleted one.
    EXPECT_EQ (holder().player.getCurrentProcessor(), holder().processor.get());
    EXPECT_EQ (holder().processor->getTotalNumOutputChannels(), 2);

    EXPECT_FALSE (holder().settings->containsKey ("filterState"));
    EXPECT_EQ (holder().settings->getIntValue ("tempo"), 77);
    // The last file and the label are separate: the file goes back to default.ksess, while the
    // label keeps the name of the saved session.
    EXPECT_EQ (holder().getLastFile(), holder().sessionsFolder.getChildFile ("default.ksess"));
    EXPECT_EQ (w.sessionNameLabel->getText(), "kept");
    EXPECT_EQ (currentDeviceName (holder().deviceManager), outputB);
    EXPECT_EQ (w.deviceNameLabel->getText(), outputB);
}

TEST_F (MainWindow, ClosingStoresThePositionAndTheHoldersKeys)
{
    auto& w = open();
    w.setTopLeftPosition (31, 42);
    holder().processor->customPlayHead->setBPM (88.8f);
    // Read back while the window still exists, so the comparison also holds if the window does not
    // end up exactly at 31, 42.
    const int x = w.getX(), y = w.getY();

    window.reset();

    const auto stored = storedValues (settingsFile());
    EXPECT_EQ (stored["windowX"], juce::String (x));
    EXPECT_EQ (stored["windowY"], juce::String (y));
    // The tempo is stored as a whole number with its fraction cut off: 88.8 gives 88, not 89.
    EXPECT_EQ (stored["tempo"], "88");
    EXPECT_TRUE (stored.containsKey ("filterState"));
    EXPECT_EQ (stored["scale"], "0.5");
}

TEST_F (MainWindow, AMissingCoordinateCentresTheWindow)
{
    for (auto* missing : { "windowX", "windowY" })
    {
        SCOPED_TRACE (missing);
        {
            // This first window stores both coordinates when it closes, so removing one below
            // leaves the other in the file.
            auto& w = open();
            w.setTopLeftPosition (3, 4);
            window.reset();
        }

        auto settings = juce::PropertiesFile (settingsFile(), {});
        settings.removeValue (missing);
        ASSERT_TRUE (settings.save());

        auto& w = open();
        // The size is taken from the window and only the position is worked out. One remaining
        // coordinate is not used on its own: the window is centred in both directions.
        auto expected = w.getBounds().withCentre (juce::Desktop::getInstance().getDisplays()
                                                      .getDisplayForRect (w.getBounds())->userArea.getCentre());
        EXPECT_EQ (w.getBounds(), expected);
        window.reset();
    }
}

// A window larger than the screen opens with its top-left corner, and so its
// title bar with the File button and the editor's header, on the screen,
// whatever position was stored or would centre it; the window can be dragged
// from there to reach the rest. A window that fits opens wholly on the
// screen: centred, where it was, or moved the least way onto the screen (the
// placement's own table, WindowPlacementTest, tries other screens). The
// tests' X screen is 1920 x 1200; the window is 1112 x 814 at scale 0.5,
// 1667 x 1207 at 0.75 and 2222 x 1600 at 1.0.
TEST_F (MainWindow, AWindowLargerThanTheScreenOpensWithItsHeaderOnIt)
{
    struct Row
    {
        const char* name;
        double scale;
        // Without a value both position keys are removed from the settings, which asks for a
        // centred window.
        std::optional<juce::Point<int>> stored;
        juce::Point<int> expected;
    };

    // An axis that fits is moved just far enough: at 0.5, x 1500 would end at 2612, so it becomes
    // 1920 - 1112 = 808, and y 900 becomes 1200 - 814 = 386. An axis that is too long starts at 0:
    // at 0.75 the height 1207 exceeds 1200. Centring uses whole numbers, so 960 - 1667 / 2 is 127.
    const std::vector<Row> rows {
        { "too large, stored where a smaller one was", 1.0, juce::Point<int> (404, 193), { 0, 0 } },
        { "too large, nothing stored (centred)", 1.0, std::nullopt, { 0, 0 } },
        { "too large, stored above and left of the screen", 1.0, juce::Point<int> (-500, -300), { 0, 0 } },
        { "too tall only, stored", 0.75, juce::Point<int> (100, 300), { 100, 0 } },
        { "too tall only, centred across", 0.75, std::nullopt, { 960 - 1667 / 2, 0 } },
        { "fits, stored", 0.5, juce::Point<int> (404, 193), { 404, 193 } },
        { "fits, stored partly off the screen", 0.5, juce::Point<int> (1500, 900), { 808, 386 } },
        { "fits, stored wholly off the screen (a monitor unplugged)", 0.5, juce::Point<int> (2600, 193), { 808, 193 } },
        { "too tall only, stored where it would reach past the right edge", 0.75, juce::Point<int> (404, 193), { 253, 0 } },
        { "fits, nothing stored (centred)", 0.5, std::nullopt, { 960 - 1112 / 2, 600 - 814 / 2 } },
    };

    // The settings file as a first start leaves it.
    open();
    // Closing writes the file that the rows below edit.
    window.reset();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        {
            // The object lives only in this block, so it is gone before the window opens the same
            // file.
            juce::PropertiesFile settings (settingsFile(), {});
            settings.setValue ("scale", row.scale);

            if (row.stored.has_value())
            {
                settings.setValue ("windowX", row.stored->x);
                settings.setValue ("windowY", row.stored->y);
            }
            else
            {
                // The previous row's window stored its position when it closed, so both keys have
                // to be removed and not just left alone.
                settings.removeValue ("windowX");
                settings.removeValue ("windowY");
            }

            ASSERT_TRUE (settings.save());
        }

        auto& w = open();
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr);
        // The expected positions are worked out for exactly this area. On another screen the test
        // stops here instead of reporting wrong positions row by row.
        ASSERT_EQ (display->userArea, juce::Rectangle<int> (0, 0, 1920, 1200)) << "the tests' X screen";

        EXPECT_EQ (w.getPosition(), row.expected) << "window " << w.getWidth() << " x " << w.getHeight();
        // Closed here so that what this window stores is on disk before the next row writes its
        // own values over it.
        window.reset();
    }
}
}
