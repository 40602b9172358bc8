/*
 * Drives the output device panel of the audio settings dialog against made-up devices and checks
 * what it shows and what it does to the device manager. PanelRig starts one fake device type and
 * builds the dialog over it; a test then picks an item in the output box or clicks a device
 * button. A choice takes effect before choose() returns, while a failure warning and the manager's
 * change message need the message loop, which settle() runs. Results are read from the panel's
 * widgets, the manager's setup and the counters in the rig's device log.
 */
#include <gtest/gtest.h>

#include "standalone/AudioDeviceSettingsPanel.h"
#include "standalone/juce_AudioDeviceSelectorComponent1.h"
#include "standalone/MidiInputSelectorComponentListBox.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/XErrors.h"
#include "FakeAudioDevices.h"

namespace deviceSettingsPanelTest
{

using namespace fakeAudioDevices;
using M = juce::ModifierKeys;

// The dialog's content over one fake type; the panel is looked at inside it,
// where it takes its row height from.
struct PanelRig
{
    explicit PanelRig (std::vector<DeviceSpec> devices = threeOutputs(), bool separate = true)
    {
        // The type is registered and started first, so the dialog is built over a manager that has
        // already tried to open its default device.
        rig.addType ("Fake Audio", std::move (devices), separate);
        rig.start();
        selector = std::make_unique<AudioDeviceSelectorComponent1> (rig.manager, 2, noMidiInputs());
        selector->setSize (500, 450);
    }

    AudioDeviceSettingsPanel& panel() { return *selector->devicePanel; }

    // Notifying synchronously runs the box's change handler inside this call, so a test can check
    // the open device on the next line. Ids count from 1: with threeOutputs(), 2 is Desk Interface
    // and 3 is Busy Card.
    void choose (int id) { panel().outputBox->setSelectedId (id, juce::sendNotificationSync); }

    // Lets the device manager's change message reach the dialog.
    void settle() { EXPECT_TRUE (deliverQueuedMessages()); }

    juce::String openDeviceName() const
    {
        // The manager has no current device after a failed open, so the pointer must be checked
        // before its name is read.
        auto* device = rig.manager.getCurrentAudioDevice();
        return device != nullptr ? device->getName() : juce::String ("(none)");
    }

    Rig rig;
    // Declared after rig so that it is destroyed first, while the device manager it refers to
    // still exists.
    std::unique_ptr<AudioDeviceSelectorComponent1> selector;
};

void click (juce::Component& button)
{
    button.mouseDown (ComponentProbe::mouseAt (button, { 3.0f, 3.0f }, M::leftButtonModifier));
    button.mouseUp (ComponentProbe::mouseAt (button, { 3.0f, 3.0f }, M()));
}

TEST (DeviceSettingsPanel, ListsTheTypesOutputsAndSelectsTheOpenOne)
{
    struct Case
    {
        bool separate;
        const char* label;
    };

    // The label depends on whether the type opens inputs and outputs separately; the list of names
    // is the same in both cases.
    for (auto c : { Case { true, "Output:" }, Case { false, "Device:" } })
    {
        SCOPED_TRACE (c.label);
        PanelRig r (threeOutputs(), c.separate);
        auto& box = *r.panel().outputBox;

        EXPECT_EQ (r.panel().outputLabel->getText(), c.label);
        EXPECT_EQ (r.panel().outputLabel->getRight(), 175);
        ASSERT_EQ (box.getNumItems(), 3);
        EXPECT_EQ (box.getItemText (2), "Busy Card");
        EXPECT_EQ (box.getItemId (2), 3);
        EXPECT_EQ (box.getSelectedId(), 1);
        EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (175, 0, 300, 24));
        // 48 is twice the box's height of 24. Device buttons, when there are any, start below it.
        EXPECT_EQ (r.panel().getHeight(), 48);
    }
}

TEST (DeviceSettingsPanel, ATypeWithoutDevicesOffersOnlyNone)
{
    PanelRig r (std::vector<DeviceSpec> {});
    auto& box = *r.panel().outputBox;

    ASSERT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getItemText (0), "<< none >>");
    // The item for no device has id -1, because a combo box reports 0 when nothing is selected.
    EXPECT_EQ (box.getItemId (0), -1);
    EXPECT_EQ (box.getSelectedId(), -1);
    EXPECT_EQ (r.panel().controlPanelButton, nullptr);
    EXPECT_EQ (r.panel().resetButton, nullptr);
}

TEST (DeviceSettingsPanel, ChoosingAnOutputOpensItAtOnce)
{
    struct Case
    {
        bool separate;
        const char* expectedInput;
    };

    // With separate inputs the fake type lists no input names, so the input stays empty. When one
    // device serves both directions, choosing the output must set the same name as input.
    for (auto c : { Case { true, "" }, Case { false, "Desk Interface" } })
    {
        SCOPED_TRACE (c.separate ? "separate inputs" : "one device for both");
        ScriptedDialogs dialogs;
        PanelRig r (threeOutputs(), c.separate);

        r.choose (2);

        EXPECT_EQ (r.openDeviceName(), "Desk Interface");
        const auto setup = r.rig.manager.getAudioDeviceSetup();
        EXPECT_EQ (setup.outputDeviceName, "Desk Interface");
        EXPECT_EQ (setup.inputDeviceName, c.expectedInput);
        EXPECT_TRUE (setup.useDefaultOutputChannels);
        EXPECT_EQ (r.panel().outputBox->getSelectedId(), 2);

        // A warning would come only after the handler has returned, so the queue is emptied before
        // checking that none was shown.
        r.settle();
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

TEST (DeviceSettingsPanel, ADeviceThatFailsToOpenIsReportedAfterThePanelIsRefreshed)
{
    ScriptedDialogs dialogs;
    PanelRig r;
    // Starting from the device that has a control panel makes the loss of its buttons visible when
    // the next open fails.
    r.choose (2);
    ASSERT_NE (r.panel().controlPanelButton, nullptr);

    r.choose (3);

    // The handler has returned with the panel refreshed; the warning follows.
    EXPECT_TRUE (dialogs.shown().empty());
    // The failed choice leaves nothing open: Desk Interface is not brought back.
    EXPECT_EQ (r.openDeviceName(), "(none)");
    EXPECT_EQ (r.panel().outputBox->getSelectedId(), 0); // no "<< none >>" item among real devices
    EXPECT_EQ (r.panel().outputBox->getText(), "");
    EXPECT_EQ (r.panel().controlPanelButton, nullptr);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! dialogs.shown().empty(); }));
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::warning);
    EXPECT_EQ (dialogs.shown()[0].title, "Error when trying to open audio device!");
    EXPECT_EQ (dialogs.shown()[0].message, "Busy Card is busy");

    r.settle();
    EXPECT_EQ (r.panel().resetButton, nullptr);
    EXPECT_EQ (r.panel().getHeight(), 48);
}

TEST (DeviceSettingsPanel, ShowsItsDeviceButtonsOnlyForADeviceWithAControlPanel)
{
    PanelRig r;
    EXPECT_EQ (r.panel().controlPanelButton, nullptr);
    EXPECT_EQ (r.panel().resetButton, nullptr);

    r.choose (2);
    r.settle();

    auto& panel = r.panel();
    ASSERT_NE (panel.controlPanelButton, nullptr);
    ASSERT_NE (panel.resetButton, nullptr);
    EXPECT_EQ (panel.controlPanelButton->getButtonText(), "Control panel");
    EXPECT_EQ (panel.resetButton->getButtonText(), "Reset device");
    EXPECT_TRUE (panel.resetButton->getTooltip().startsWith ("Resets the audio interface"));

    const auto first = panel.controlPanelButton->getBounds();
    const auto second = panel.resetButton->getBounds();
    EXPECT_EQ (first.getPosition(), juce::Point<int> (175, 48));
    EXPECT_EQ (first.getHeight(), 24);
    EXPECT_EQ (second.getX(), first.getRight() + 6);
    EXPECT_EQ (second.getY(), 48);
    EXPECT_EQ (first.getWidth(), panel.controlPanelButton->getBestWidthForHeight (24));
    EXPECT_EQ (second.getWidth(), panel.resetButton->getBestWidthForHeight (24));
    // The button row starts at 48, is 24 high and has 6 more below it: 48 + 24 + 6 = 78. The
    // dialog must follow the new height, which puts its MIDI list at 117.
    EXPECT_EQ (panel.getHeight(), 78);
    EXPECT_EQ (r.selector->midiInputList->getY(), 15 + 78 + 6 + 18);

    r.choose (1);
    r.settle();
    EXPECT_EQ (panel.controlPanelButton, nullptr);
    EXPECT_EQ (panel.resetButton, nullptr);
    EXPECT_EQ (panel.getHeight(), 48);
}

TEST (DeviceSettingsPanel, DeviceButtonsReopenTheDevice)
{
    struct Case
    {
        const char* name;
        bool clickControlPanel, reportsChange;
        int shows, reopens;
    };

    const Case cases[] = {
        { "control panel with a change", true, true, 1, 1 },
        { "control panel without a change", true, false, 1, 0 },
        { "reset", false, false, 0, 1 },
    };

    tolerateXErrors(); // the control panel's input blocker is a desktop window

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelRig r ({ { "Studio Out" }, { "Desk Interface", true, true, c.reportsChange } });
        r.choose (2);
        r.settle();
        // A copy, because starting the rig and choosing the device have already raised the
        // counters; only what the click adds is compared.
        const auto before = r.rig.log;

        click (c.clickControlPanel ? static_cast<juce::Component&> (*r.panel().controlPanelButton)
                              : static_cast<juce::Component&> (*r.panel().resetButton));

        EXPECT_EQ (r.rig.log.controlPanelShows - before.controlPanelShows, c.shows);
        // A reopen is one close and one open. FakeDevice counts a close only while it is open, so
        // the close() in its destructor adds no second one.
        EXPECT_EQ (r.rig.log.closes - before.closes, c.reopens);
        EXPECT_EQ (r.rig.log.opens - before.opens, c.reopens);
        EXPECT_EQ (r.openDeviceName(), "Desk Interface");
        r.settle();
    }
}

TEST (DeviceSettingsPanel, OutsideTheDialogItNeitherPaintsNorLaysOut)
{
    Rig rig;
    rig.addType ("Fake Audio", threeOutputs());
    rig.start();
    // Without a parent there is no dialog to take the row height from. updateAllControls() still
    // creates the box, but its bounds stay empty.
    AudioDeviceSettingsPanel panel (*rig.manager.getAvailableDeviceTypes()[0], rig.manager, 2);
    panel.setSize (500, 10);
    panel.updateAllControls();

    EXPECT_EQ (panel.outputBox->getBounds(), juce::Rectangle<int>());
    EXPECT_EQ (ComponentProbe::brightestIn (ComponentProbe::renderOverBlack (panel), panel.getLocalBounds()), 0);
}

TEST (DeviceSettingsPanel, ADialogClosedWhileTheControlPanelIsUpStillReopensTheDevice)
{
    tolerateXErrors();
    PanelRig r ({ { "Studio Out" }, { "Desk Interface", true, true, true } });
    r.choose (2);
    r.settle();
    // The hook deletes the dialog, and with it the clicked button, while the click is still being
    // handled. FakeDevice has read its answer beforehand and still returns true, so the reopen has
    // to happen without the panel.
    r.rig.log.whileControlPanelShows = [&r] { r.selector.reset(); };
    const auto before = r.rig.log;
    juce::Component::SafePointer<juce::Component> button (r.panel().controlPanelButton.get());

    click (*button);

    EXPECT_EQ (r.selector, nullptr);
    EXPECT_EQ (r.rig.log.closes - before.closes, 1);
    EXPECT_EQ (r.rig.log.opens - before.opens, 1);
    EXPECT_EQ (r.openDeviceName(), "Desk Interface");
    // The hook holds a reference to r, so it is dropped before r is destroyed.
    r.rig.log.whileControlPanelShows = nullptr;
}

} // namespace deviceSettingsPanelTest
