#include <gtest/gtest.h>

#include "standalone/AudioDeviceSettingsPanel.h"
#include "standalone/MidiInputSelectorComponentListBox.h"
#include "standalone/juce_AudioDeviceSelectorComponent1.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "FakeAudioDevices.h"

namespace midiInputListTest
{

using namespace fakeAudioDevices;
using M = juce::ModifierKeys;
using List = AudioDeviceSelectorComponent1::MidiInputSelectorComponentListBox;

// The dialog with three fake MIDI inputs (identifiers "seq:20" to "seq:22").
struct MidiRig
{
    explicit MidiRig (int inputs = 3) : midi (rig.manager, inputs)
    {
        rig.addType ("Fake Audio", threeOutputs());
        rig.start();
        selector = std::make_unique<AudioDeviceSelectorComponent1> (rig.manager, 2, midi.access());
        selector->setSize (500, 450);
    }

    List& list() { return *selector->midiInputList; }

    // A press and release at a point of the list, delivered to whichever
    // component of the list is under it, as the mouse would.
    void clickAt (juce::Point<int> at, int clicks = 1)
    {
        auto* target = list().getComponentAt (at);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (&list(), at).toFloat();

        for (int i = 0; i < clicks; ++i)
        {
            target->mouseDown (ComponentProbe::mouseAt (*target, local, M::leftButtonModifier));
            target->mouseUp (ComponentProbe::mouseAt (*target, local, M()));
        }

        if (clicks == 2)
            target->mouseDoubleClick (ComponentProbe::mouseAt (*target, local, M::leftButtonModifier));
    }

    // Lets the manager's change message reach the dialog.
    void settle() { EXPECT_TRUE (deliverQueuedMessages()); }

    Rig rig;
    FakeMidiInputs midi;
    std::unique_ptr<AudioDeviceSelectorComponent1> selector;
};

// The row painted on its own over black, as the list paints it.
juce::Image paintRow (List& list, int row, bool selected = false)
{
    juce::Image image (juce::Image::ARGB, list.getWidth(), list.getRowHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    list.paintListBoxItem (row, g, image.getWidth(), image.getHeight(), selected);
    return image;
}

TEST (MidiInputList, ListsTheInputsOnceInTheirOrder)
{
    MidiRig r;
    ASSERT_EQ (r.list().getNumRows(), 3);
    EXPECT_EQ (r.list().midiDevices[2].name, "Keyboard 3");
    EXPECT_EQ (r.list().getRowHeight(), 22);
    EXPECT_EQ (r.list().getOutlineThickness(), 1);
    EXPECT_EQ (r.list().getTickBoxRight(), 27);

    r.midi.devices.add (juce::MidiDeviceInfo ("Late Keyboard", "seq:40"));
    r.rig.manager.sendChangeMessage();
    r.settle();
    EXPECT_EQ (r.list().getNumRows(), 3);
}

TEST (MidiInputList, AClickSelectsTheRowUnderItAndTogglesOnlyOnTheTickBoxColumn)
{
    // The list's outline is one pixel wide, so row k spans list y 1 + 22k to
    // 22 + 22k and row x = list x - 1.
    struct Case
    {
        juce::Point<int> at;
        int row;
        bool toggles;
    };

    const Case cases[] = {
        { { 12, 12 }, 0, true },   { { 27, 23 }, 1, true },  { { 28, 23 }, 1, false },
        { { 150, 45 }, 2, false }, { { 1, 66 }, 2, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("click at " + c.at.toString());
        MidiRig r;

        r.clickAt (c.at);

        EXPECT_EQ (r.list().getSelectedRow(), c.row);
        EXPECT_EQ (r.midi.enabled.count (r.midi.devices[c.row].identifier) > 0, c.toggles);
        EXPECT_EQ (r.midi.enabled.size(), c.toggles ? 1u : 0u);
    }
}

TEST (MidiInputList, ADoubleClickAnywhereInARowOrReturnTogglesIt)
{
    MidiRig r;

    r.clickAt ({ 200, 34 }, 2);
    EXPECT_EQ (r.midi.enabled, (std::set<juce::String> { "seq:21" }));

    r.clickAt ({ 200, 34 }, 2);
    EXPECT_TRUE (r.midi.enabled.empty());

    r.clickAt ({ 200, 56 });
    r.list().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (r.midi.enabled, (std::set<juce::String> { "seq:22" }));
}

TEST (MidiInputList, TwoInputsOfOneNameAreToldApartByTheirIdentifiers)
{
    MidiRig r (0);
    r.midi.devices.add (juce::MidiDeviceInfo ("USB MIDI", "seq:24"));
    r.midi.devices.add (juce::MidiDeviceInfo ("USB MIDI", "seq:28"));
    List list (r.rig.manager, "(none)", r.midi.access());

    list.flipEnablement (1);
    EXPECT_EQ (r.midi.enabled, (std::set<juce::String> { "seq:28" }));
    EXPECT_FALSE (list.isRowEnabled (0));
    EXPECT_TRUE (list.isRowEnabled (1));
}

TEST (MidiInputList, RowsOutsideTheListAreIgnored)
{
    MidiRig r;
    for (int row : { -1, 3, 100 })
    {
        r.list().flipEnablement (row);
        EXPECT_EQ (ComponentProbe::brightestIn (paintRow (r.list(), row, true), { 0, 0, 300, 22 }), 0);
    }
    EXPECT_TRUE (r.midi.enabled.empty());

    r.list().returnKeyPressed (-1); // nothing selected
    EXPECT_TRUE (r.midi.enabled.empty());
}

TEST (MidiInputList, AnEnabledInputIsTickedAndDrawnAtFullStrength)
{
    MidiRig r;
    r.clickAt ({ 12, 12 });
    r.settle();

    const auto on = paintRow (r.list(), 0);
    const auto off = paintRow (r.list(), 1);
    const juce::Rectangle<int> tickBox (11, 3, 15, 15), name (27, 0, 150, 22);

    EXPECT_GT (ComponentProbe::brightestIn (on, name), ComponentProbe::brightestIn (off, name));
    // The tick is drawn inside the box only when the input is enabled.
    EXPECT_GT (ComponentProbe::brightestIn (on, tickBox.reduced (4)), ComponentProbe::brightestIn (off, tickBox.reduced (4)));

    r.clickAt ({ 12, 12 });
    r.settle();
    EXPECT_EQ (ComponentProbe::brightestIn (paintRow (r.list(), 0), name), ComponentProbe::brightestIn (off, name));
}

// The machine's MIDI inputs and their switches belong to the device manager
// unless something else is given: a device it cannot open stays off.
TEST (MidiInputList, ByDefaultAsksTheDeviceManager)
{
    juce::AudioDeviceManager manager;
    List list (manager, "(No MIDI inputs available)");
    EXPECT_EQ (list.getNumRows(), juce::MidiInput::getAvailableDevices().size());

    juce::Array<juce::MidiDeviceInfo> gone;
    gone.add (juce::MidiDeviceInfo ("Unplugged", "seq:99"));
    List injected (manager, "(none)", { [gone] { return gone; }, {}, {} });
    injected.flipEnablement (0);

    EXPECT_FALSE (manager.isMidiInputDeviceEnabled ("seq:99"));
    EXPECT_FALSE (injected.isRowEnabled (0));
}

} // namespace midiInputListTest
