/*
 * Drives the audio settings selector over a device manager and checks that the two stay in step.
 * The Dialog fixture registers fake device types, starts the rig and then builds the selector;
 * tests that need other devices, no start or the platform's own types do those steps themselves. A
 * test acts from one side, by choosing in a combo box or by changing the manager's setup, and
 * reads the result on the other. Choices sent synchronously can be checked at once, while
 * broadcast changes arrive only when the message loop runs.
 */
#include <gtest/gtest.h>

#include "widgets/myLookAndFeel.h"

#include "standalone/AudioDeviceSettingsPanel.h"
#include "standalone/AudioSettingsLauncher.h"
#include "standalone/MidiInputSelectorComponentListBox.h"
#include "standalone/juce_AudioDeviceSelectorComponent1.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/XErrors.h"
#include "widgets/SharedLookAndFeel.h"
#include "FakeAudioDevices.h"

namespace audioSettingsDialogTest
{

using namespace fakeAudioDevices;
using Selector = AudioDeviceSelectorComponent1;

// A rig with one or two device types and some MIDI inputs, and the dialog's
// content over it at the dialog's size.
struct Dialog
{
    // The midi member is built from rig.manager before this body runs, so it exists before any
    // device type has been added.
    Dialog (int numTypes, int numMidiInputs, std::vector<DeviceSpec> devices = threeOutputs())
        : midi (rig.manager, numMidiInputs)
    {
        rig.addType ("Fake Audio", devices);
        if (numTypes > 1)
            rig.addType ("Other Audio", { { "Other Out" }, { "Other Broken", false } }, false);
        // Must come before the selector is built: without a started rig the manager has no current
        // type, and the selector then has no device panel for the tests to read.
        rig.start();
        selector = std::make_unique<Selector> (rig.manager, 2, midi.access());
        selector->setSize (500, 450);
    }

    // Declaration order matters: midi and selector both use rig.manager, so rig is built first
    // and, as members are destroyed in reverse, goes last.
    Rig rig;
    FakeMidiInputs midi;
    std::unique_ptr<Selector> selector;
};

// Index 0 is the frontmost modal component. The result is null when nothing is modal or when that
// component is not a DialogWindow, so callers check it before use.
juce::DialogWindow* openDialogWindow()
{
    return dynamic_cast<juce::DialogWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

TEST (AudioSettingsDialog, LaysOutItsSectionsForEachTypeCountAndListLength)
{
    struct Case
    {
        int types, midiInputs;
        int panelY, listY, listHeight;
    };

    // With one type the panel starts at 15 and is 48 high, and the list follows at 15 + 48 + 6 +
    // 18 = 87. A type box adds its 24 plus a gap of 18, moving both down by 42 to 57 and 129. List
    // heights fit 22 a row plus 2: three rows give 68, none still gets the 46 of two rows, and
    // nine would need 200 but stop at 192.
    const Case cases[] = {
        { 1, 0, 15, 87, 46 },  { 1, 2, 15, 87, 46 },  { 1, 3, 15, 87, 68 },  { 1, 9, 15, 87, 192 },
        { 2, 0, 57, 129, 46 }, { 2, 3, 57, 129, 68 }, { 2, 9, 57, 129, 192 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.types) + " types, " + juce::String (c.midiInputs) + " MIDI inputs");
        Dialog dialog (c.types, c.midiInputs);
        auto& s = *dialog.selector;

        EXPECT_EQ (s.getName(), "AudioDeviceSelectorComponent");
        EXPECT_EQ (s.typeBox != nullptr, c.types > 1);
        EXPECT_EQ (s.typeLabel != nullptr, c.types > 1);

        if (s.typeBox != nullptr)
        {
            EXPECT_EQ (s.typeBox->getBounds(), juce::Rectangle<int> (175, 15, 300, 24));
            EXPECT_EQ (s.typeLabel->getText(), "Audio device type:");
            EXPECT_EQ (s.typeLabel->getRight(), 175);
            EXPECT_EQ (s.typeLabel->getJustificationType(), juce::Justification (juce::Justification::centredRight));
        }

        ASSERT_NE (s.devicePanel, nullptr);
        EXPECT_EQ (s.devicePanel->getBounds(), juce::Rectangle<int> (0, c.panelY, 500, 48));
        EXPECT_EQ (s.midiInputList->getBounds(), juce::Rectangle<int> (175, c.listY, 300, c.listHeight));
        EXPECT_EQ (s.midiInputList->getNumRows(), c.midiInputs);
        EXPECT_EQ (s.midiInputLabel->getText(), "Active MIDI Inputs:");
        EXPECT_EQ (s.midiInputLabel->getRight(), 175);
        EXPECT_EQ (s.midiInputLabel->getY(), c.listY);
    }
}

TEST (AudioSettingsDialog, TypeBoxListsTheManagersTypesAndShowsTheCurrentOne)
{
    Dialog dialog (2, 0);
    auto& box = *dialog.selector->typeBox;

    // Asserted, not just expected, because the lines below read items by index.
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "Fake Audio");
    EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemText (1), "Other Audio");
    EXPECT_EQ (box.getItemId (1), 2);
    // Item ids are the type's index plus one, since a ComboBox uses id 0 for nothing selected.
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (dialog.selector->devicePanelType, "Fake Audio");
}

TEST (AudioSettingsDialog, ChoosingAnotherTypeMakesItCurrentAndRebuildsThePanel)
{
    ScriptedDialogs dialogs;
    Dialog dialog (2, 0);
    auto& s = *dialog.selector;
    ComponentProbe::ChangeCounter changes;
    s.addChangeListener (&changes);

    // The synchronous notification runs the box's handler inside this call, so the manager and the
    // new panel can be checked straight away.
    s.typeBox->setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (dialog.rig.manager.getCurrentAudioDeviceType(), "Other Audio");
    ASSERT_NE (s.devicePanel, nullptr);
    EXPECT_EQ (s.devicePanel->ioDeviceType.getTypeName(), "Other Audio");
    EXPECT_EQ (s.devicePanelType, "Other Audio");
    EXPECT_EQ (s.devicePanel->outputLabel->getText(), "Device:");
    EXPECT_EQ (s.devicePanel->outputBox->getText(), "Other Out");

    // The selector's own change message is asynchronous, so the counter moves only once the loop
    // has run.
    runMessageLoopUntil ([&] { return changes.count > 0; });
    EXPECT_GT (changes.count, 0);
    EXPECT_TRUE (dialogs.shown().empty());
    // The counter is declared after the dialog and so destroyed before it; left registered, the
    // selector would hold a dangling listener.
    s.removeChangeListener (&changes);
}

TEST (AudioSettingsDialog, ATypeWhoseDeviceFailsGivesAnEmptyPanelAndNoMessage)
{
    ScriptedDialogs dialogs;
    Rig rig;
    rig.addType ("Fake Audio", threeOutputs());
    rig.addType ("Broken Audio", { { "Dead Card", false } });
    rig.start();
    Selector s (rig.manager, 2, noMidiInputs());
    s.setSize (500, 450);

    s.typeBox->setSelectedId (2, juce::sendNotificationSync);
    // Lets anything posted by the failed opening arrive first, so that the empty list of shown
    // dialogs below means something.
    ASSERT_TRUE (deliverQueuedMessages());

    EXPECT_EQ (rig.manager.getCurrentAudioDevice(), nullptr);
    ASSERT_NE (s.devicePanel, nullptr);
    EXPECT_EQ (s.devicePanel->ioDeviceType.getTypeName(), "Broken Audio");
    EXPECT_EQ (s.devicePanel->outputBox->getSelectedId(), 0);
    EXPECT_EQ (s.devicePanel->outputBox->getText(), "");
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST (AudioSettingsDialog, FollowsDeviceChangesMadeElsewhere)
{
    Dialog dialog (1, 0);
    auto& panel = *dialog.selector->devicePanel;
    auto setup = dialog.rig.manager.getAudioDeviceSetup();
    setup.outputDeviceName = "Desk Interface";
    ASSERT_TRUE (dialog.rig.manager.setAudioDeviceSetup (setup, true).isEmpty());

    // The manager announces its new setup through the message loop. The button appearing is the
    // sign that the panel has caught up.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.controlPanelButton != nullptr; }));
    EXPECT_EQ (panel.outputBox->getText(), "Desk Interface");
    // The panel is updated in place here, not replaced as it is when the type changes.
    EXPECT_EQ (dialog.selector->devicePanel.get(), &panel);
    // The panel is now 78 high instead of 48, so the list moves from 87 to 117.
    EXPECT_EQ (dialog.selector->midiInputList->getY(), 15 + 78 + 6 + 18);
}

TEST (AudioSettingsDialog, AnEmptyMidiListSaysSoInItsUpperHalf)
{
    // In the application the editor's look is everyone's default; the text
    // must show under it as under the framework's own.
    myLookAndFeel editorLook;
    editorLook.setKaleonColours();
    // The casts give both entries one type, which the loop needs to deduce its list. Null selects
    // the framework's default look.
    for (auto* look : { (juce::LookAndFeel*) nullptr, (juce::LookAndFeel*) &editorLook })
    {
        juce::LookAndFeel::setDefaultLookAndFeel (look);
        Dialog dialog (1, 0);
        auto& list = *dialog.selector->midiInputList;
        EXPECT_EQ (list.emptyText, "(No MIDI inputs available)");

        // The whole list as the screen shows it, children included.
        juce::Image image (juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            list.paintEntireComponent (g, false);
        }
        // With no inputs the list is 46 high, so this covers rows 0 to 22. The check after it
        // covers rows 23 to 43 and leaves out two pixels at the sides and bottom, where the
        // outline runs.
        EXPECT_GT (ComponentProbe::brightestIn (image, { 0, 0, list.getWidth(), list.getHeight() / 2 }), 60)
            << (look == nullptr ? "framework look" : "editor look");
        // Below the text only the outline.
        EXPECT_LT (ComponentProbe::brightestIn (image, { 2, list.getHeight() / 2, list.getWidth() - 4, list.getHeight() / 2 - 2 }), 60);
    }
    // The default look is shared by the whole process and editorLook is local to this test, so the
    // default is put back before editorLook is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (AudioSettingsDialog, OpensAsAModalDialogOverTheManagerAndLeavesItsChoicesInForce)
{
    tolerateXErrors();
    ScriptedDialogs dialogs;
    Rig rig;
    rig.addType ("Fake Audio", threeOutputs());
    rig.start();

    // Returns while the dialog is still open, which lets the test find the window and work in it.
    showAudioSettingsDialog (rig.manager, nullptr);

    auto* window = openDialogWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Audio-MIDI Settings");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xFF282828));

    auto* selector = dynamic_cast<Selector*> (window->getContentComponent());
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getName(), "AudioDeviceSelectorComponent");
    // The window fits itself around the content; a window manager's frame
    // (or JUCE's own title bar where there is none) may add to it.
    EXPECT_GE (selector->getWidth(), 500);
    EXPECT_GE (selector->getHeight(), 450);
    EXPECT_EQ (selector->outputChannels, 2);

    // Id 2 is the second output. The choice reaches the manager at once, with no confirming step.
    selector->devicePanel->outputBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getName(), "Desk Interface");

    // Closing deletes the window, so a plain pointer would dangle; the SafePointer turns null
    // instead and tells the loop when to stop.
    juce::Component::SafePointer<juce::DialogWindow> watch (window);
    // Called through the base class, where keyPressed is public; being virtual, it still reaches
    // the dialog's own handler, and no keyboard focus is needed.
    static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return watch == nullptr; }));
    // Closing with escape does not undo the choice.
    EXPECT_EQ (rig.manager.getCurrentAudioDevice()->getName(), "Desk Interface");
    EXPECT_TRUE (dialogs.shown().empty());
}

// A picture of the dialog for people to look at: three outputs, the second
// with a control panel and open, three MIDI inputs of which one is enabled.
TEST (AudioSettingsDialog, RendersToAPicture)
{
    SharedLookAndFeel look;
    Dialog dialog (2, 3);
    auto setup = dialog.rig.manager.getAudioDeviceSetup();
    setup.outputDeviceName = "Desk Interface";
    ASSERT_TRUE (dialog.rig.manager.setAudioDeviceSetup (setup, true).isEmpty());
    // Rows count from 0: the second input is enabled and the third selected, so the picture shows
    // the two states on separate rows.
    dialog.selector->midiInputList->flipEnablement (1);
    dialog.selector->midiInputList->selectRow (2);
    runMessageLoopUntil ([&] { return dialog.selector->devicePanel->resetButton != nullptr; });

    auto& s = *dialog.selector;
    const auto content = s.createComponentSnapshot (s.getLocalBounds());
    juce::Image picture (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
    {
        juce::Graphics g (picture);
        // Laid under the snapshot so that its transparent parts show the same background colour as
        // the real dialog window.
        g.fillAll (juce::Colour (0xFF282828));
        g.drawImageAt (content, 0, 0);
    }

    juce::File file ("/tmp/devdialog.png");
    // A FileOutputStream appends to an existing file, so without this the new picture would land
    // behind an old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
}

// The application's own manager offers the platform's two types, so its
// dialog always has a type box.
TEST (AudioSettingsDialog, OffersThePlatformsDeviceTypes)
{
    juce::AudioDeviceManager manager;
    Selector s (manager, 2, noMidiInputs());

    ASSERT_NE (s.typeBox, nullptr);
    juce::StringArray listed, offered;
    for (int i = 0; i < s.typeBox->getNumItems(); ++i)
        listed.add (s.typeBox->getItemText (i));
    for (auto* type : manager.getAvailableDeviceTypes())
        offered.add (type->getTypeName());

    // Compares order as well as content: the box lists the types in the manager's order.
    EXPECT_EQ (listed, offered);
    EXPECT_TRUE (listed.contains ("ALSA"));
    EXPECT_TRUE (listed.contains ("JACK"));
}

// No type has opened a device (a machine without a sound card): the type box
// has no current item and still shows where it is.
TEST (AudioSettingsDialog, WithNoCurrentTypeTheTypeBoxStillShowsItself)
{
    // The rig is deliberately not started, which leaves the manager without a current type.
    Rig rig;
    rig.addType ("Fake Audio", threeOutputs());
    rig.addType ("Other Audio", { { "Other Out" } });
    Selector s (rig.manager, 2, noMidiInputs());

    ASSERT_NE (s.typeBox, nullptr);
    EXPECT_EQ (s.typeBox->getSelectedId(), 0);
    EXPECT_EQ (s.typeBox->getTextWhenNothingSelected(), "---");
    // With no current type there is nothing to build a panel for, so code using devicePanel has to
    // allow for null.
    EXPECT_EQ (s.devicePanel, nullptr);
}

} // namespace audioSettingsDialogTest
