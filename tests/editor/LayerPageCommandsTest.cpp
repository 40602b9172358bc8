/*
 * Drives a layer's control strip with simulated mouse presses, value changes and scripted dialog
 * answers, then checks the processor's parameters, the host's event log, a fake hosted instrument
 * and the layout files on disk. The fixture holds the strips and addresses parameters as a layer's
 * base plus an offset. The usual order is to load the fake instrument, set its assignments, open
 * the strip, queue the dialog answer and then click. The answer has to be queued first because the
 * click opens the menu and acts on the choice before it returns. The last test works on real
 * plugin windows and is skipped when there is no display.
 */
#include <gtest/gtest.h>

#include "layerui/PluginWindow.h"
#include "layerui/VirtualInstrumentUI.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"
#include "support/XErrors.h"
#include "widgets/myBgMenu.h"
#include "widgets/myBgMenu2.h"
#include "widgets/myButton.h"
#include "widgets/myIntBox2.h"
#include "widgets/myKnob.h"
#include "widgets/myOnOff.h"
#include "widgets/mySlider2.h"

#include <functional>
#include <memory>
#include <vector>

namespace layerPageCommandsTest
{

using M = juce::ModifierKeys;
using Strip = VirtualInstrumentUI;
using Kind = HostEventLog::Kind;

// The release carries empty modifiers, as the left button is no longer down by then. Both events
// go straight to the component's handlers, so what the click causes on this thread is done when
// the helper returns.
void clickOn (juce::Component& c)
{
    c.mouseDown (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M::leftButtonModifier));
    c.mouseUp (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M()));
}

// A press, a few moves upwards and a release, as the mouse gives them.
void dragUp (juce::Component& c)
{
    // The press is at y = 30 and the four moves go to 24, 18, 12 and 6, so the release at 30 - 24
    // = 6 is on the last move's position and adds no further distance. The press point is passed
    // with the later events too, because a drag is measured from where it started.
    const juce::Point<float> down (4.0f, 30.0f);
    c.mouseDown (ComponentProbe::mouseAt (c, down, M::leftButtonModifier));
    for (int step = 1; step <= 4; ++step)
        c.mouseDrag (ComponentProbe::mouseAt (c, down.translated (0.0f, -6.0f * (float) step), M::leftButtonModifier, down));
    c.mouseUp (ComponentProbe::mouseAt (c, down.translated (0.0f, -24.0f), M(), down));
}

// A control object can exist without being on the page being shown. Being a direct child of the
// strip is what tells that it was placed there; a null pointer counts as not placed.
bool isChild (const Strip& strip, const juce::Component* c)
{
    return c != nullptr && c->getParentComponent() == &strip;
}

// Gives "P0", "P1" and so on, so the number in a name is also the hosted parameter's index.
juce::StringArray parameterNames (int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add ("P" + juce::String (i));
    return names;
}

// The texts of the layout menu's items after the three commands.
juce::StringArray layoutItems (const ScriptedDialogs::Shown& menu)
{
    // Ids 1, 2 and 3 are the default, save and delete commands, so a listed layout has an id of 4
    // or more. The separator is left out by the same test.
    juce::StringArray texts;
    for (const auto& item : menu.menuItems)
        if (item.id >= 4)
            texts.add (item.text);
    return texts;
}

// Returns the first ticked text, or an empty string when nothing is ticked, which is how the tests
// see that no layout is current.
juce::String tickedItem (const ScriptedDialogs::Shown& menu)
{
    for (const auto& item : menu.menuItems)
        if (item.ticked)
            return item.text;
    return {};
}

// Stands in for the user's dialogs, but the file of the layout chosen from
// the menu disappears while the menu is open.
class VanishingLayoutDialogs final : public DialogService
{
public:
    // The answer is fixed in advance, so it must be an item id looked up while the file was still
    // listed.
    VanishingLayoutDialogs (juce::File fileToLose, int choice) : file (std::move (fileToLose)), answer (choice) {}

    void showMessage (const juce::String&, const juce::String&) override {}
    void showWarning (const juce::String&, const juce::String&) override {}
    bool askOkCancel (const juce::String&, const juce::String&) override { return true; }
    bool askForText (const juce::String&, const juce::String&, juce::String&) override { return false; }

    // The file goes before the answer is returned. The caller has therefore already built its menu
    // with the layout in it, and receives a choice whose file no longer exists.
    int showPopupMenu (const juce::PopupMenu&, juce::Component*) override
    {
        file.deleteFile();
        return answer;
    }

private:
    juce::File file;
    int answer;
};

} // namespace layerPageCommandsTest

using namespace layerPageCommandsTest;

// Common ground for the page tests. It adds strips to the processor fixture, along with helpers
// that write through the processor's own parameter calls, so a test sets up state by the same path
// it later reads.
class LayerPageCommands : public ProcessorFixture
{
protected:
    void SetUp() override { stopTimers(); }

    // The strips hold plain pointers to the layer and the processor, which belong to the base
    // fixture, so they are destroyed here while both still exist.
    ~LayerPageCommands() override { strips.clear(); }

    // The page is written before the strip is built, because the strip takes its first page from
    // the layer's parameter. Pages are tenths: 0.2 is page 2, the Easy page. The returned
    // reference stays valid until the strips are cleared, even when another strip is opened.
    Strip& open (int L, float page = 0.0f)
    {
        setLayerParameter (L, LAYER_PAGE, page);
        processor.currentView = 0.0f;
        strips.push_back (std::make_unique<Strip> (&layer (L), &processor));
        return *strips.back();
    }

    // Layers occupy consecutive blocks of parameters, so the same offset in another layer differs
    // by the distance between the two bases.
    int parameter (int L, int offset) const { return layerBase (L) + offset; }
    void setLayerParameter (int L, int offset, float v) { processor.setParameter (layerBase (L) + offset, v); }
    float layerParameter (int L, int offset) { return processor.getParameter (layerBase (L) + offset); }

    // A stand-in instrument of a catalogue product, with this many parameters.
    FakeInstrument& fakeProduct (int L, const juce::String& product, int parameterCount = 40)
    {
        // The loaded fake is given the product's name afterwards, since the strip chooses its
        // layout word and default assignments by that name. Call this before opening a strip, so
        // that the strip is built for the right product.
        auto& fake = loadInstrument (L, parameterNames (parameterCount));
        layer (L).pluginName = product;
        layer (L).hostedParameterNames = parameterNames (parameterCount);
        return fake;
    }

    // Hosted index i is stored as 0.5 + i / 65536, which leaves room for negative indices below
    // 0.5. Index 5 is stored as 0.5 + 5 / 65536.
    int assignment (int L, int k) { return ParameterEncoding::decodeIndex (layerParameter (L, LAYER_EASY_ASSIGN + k)); }

    std::vector<int> assignments (int L)
    {
        std::vector<int> all;
        for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
            all.push_back (assignment (L, k));
        return all;
    }

    // Writes the first slots and leaves the remaining ones as they were, so a short list is enough
    // when a test looks at the leading slots alone. The list must not be longer than the number of
    // Easy controls.
    void assign (int L, std::vector<int> hosted)
    {
        for (size_t k = 0; k < hosted.size(); ++k)
            setLayerParameter (L, LAYER_EASY_ASSIGN + (int) k, ParameterEncoding::encodeIndex (hosted[k]));
    }

    // Opens the layout menu with a mouse press and answers it with this item.
    const ScriptedDialogs::Shown& chooseLayoutItem (Strip& strip, int item)
    {
        // Answer 0 closes the menu without a choice. Tests use that to read the items and the tick
        // without changing anything.
        dialogs.queueMenuChoice (item);
        clickOn (*strip.layoutMenuButton);
        return lastMenu();
    }

    // The search runs backwards because a command may show a file chooser or a question after the
    // menu, so the menu need not be the last dialog recorded.
    const ScriptedDialogs::Shown& lastMenu() const
    {
        for (auto it = dialogs.shown().rbegin(); it != dialogs.shown().rend(); ++it)
            if (it->kind == ScriptedDialogs::Kind::popupMenu)
                return *it;
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded instead, and a static empty entry is returned so that the reference outlives
        // the call.
        static const ScriptedDialogs::Shown none { ScriptedDialogs::Kind::popupMenu, {}, {} };
        ADD_FAILURE() << "no menu was shown";
        return none;
    }

    // The menu id of a listed layout, 0 when it is not listed.
    int layoutItemId (Strip& strip, const juce::String& name)
    {
        // Ids depend on which files are listed, so they are looked up anew instead of being
        // assumed. A missing layout gives 0, which as an answer merely closes the menu; callers
        // check the result or the layout name afterwards.
        const auto& menu = chooseLayoutItem (strip, 0);
        for (const auto& item : menu.menuItems)
            if (item.id >= 4 && item.text == name)
                return item.id;
        return 0;
    }

    juce::File layouts() const { return processor.layoutsFolder; }

    // The null line ending makes JUCE write the text as it stands. With the default one, the bare
    // returns and feeds that the tests depend on would be converted.
    juce::File putLayout (const juce::String& name, const juce::String& text)
    {
        auto file = layouts().getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    // Held by pointer, so that growing the vector does not move a strip that a test still refers
    // to.
    std::vector<std::unique_ptr<Strip>> strips;
};

//==============================================================================
// Every page control writes its own parameter of its own layer.

TEST_F (LayerPageCommands, EveryPageControlWritesItsParameterByItsPath)
{
    enum class Act { click, setValue, chooseId };
    struct Case
    {
        // Must be the page that shows the control; a wrong one fails at the child check before
        // anything is written.
        float page;
        const char* name;
        std::function<juce::Component& (Strip&)> control;
        // Counted from the layer's base, not from the start of the parameter list.
        int offset;
        Act act;
        double written;  // the value set, or the item id chosen; unused for a click
        float expected;  // -1: the switch's state toggled
        // Separate flags because the two user controller menus store their value without telling
        // the host and without marking the preset as edited.
        bool hostNotified, presetEdited;
    };
    // No row expects a negative value, so -1 can mark the rows whose result depends on the state
    // before the click.
    constexpr float toggled = -1.0f;

    // The range boxes come four to a zone and the offsets ten to a zone. Zone 9's first box is
    // therefore 8 * 4 = 32, and its offset is 70 + 8 * 10 = 150. The controller menus count ids
    // from 1 and store (id - 1) / 128, so id 11 gives 10 / 128 and id 128 gives 127 / 128.
    const std::vector<Case> cases {
        { 0.0f, "volume knob", [] (Strip& s) -> juce::Component& { return *s.volumeKnob; }, LAYER_VOLUME, Act::setValue, 0.25, 0.25f, true, true },
        { 0.0f, "pan knob", [] (Strip& s) -> juce::Component& { return *s.panKnob; }, LAYER_PAN, Act::setValue, 0.75, 0.75f, true, true },
        { 0.0f, "send 3 knob", [] (Strip& s) -> juce::Component& { return *s.sendKnobs[2]; }, LAYER_FX_SEND + 2, Act::setValue, 0.5, 0.5f, true, true },
        { 0.0f, "send 2 pre switch", [] (Strip& s) -> juce::Component& { return *s.sendPreButtons[1]; }, LAYER_FX_SEND_PRE + 1, Act::click, 0, toggled, true, true },
        { 0.0f, "solo switch", [] (Strip& s) -> juce::Component& { return *s.soloButton; }, LAYER_SOLO, Act::click, 0, toggled, true, true },
        { 0.0f, "on switch", [] (Strip& s) -> juce::Component& { return *s.onButton; }, LAYER_ON, Act::click, 0, toggled, true, true },
        { 0.0f, "key low box", [] (Strip& s) -> juce::Component& { return *s.keyRangeBoxes[0]; }, LAYER_KEY_RANGE, Act::setValue, 0.5, 0.5f, true, true },
        { 0.0f, "velocity high box", [] (Strip& s) -> juce::Component& { return *s.velocityRangeBoxes[1]; }, LAYER_VELOCITY_RANGE + 1, Act::setValue, 0.5, 0.5f, true, true },
        // From the default, no transposition: one semitone up.
        { 0.0f, "transpose up arrow", [] (Strip& s) -> juce::Component& { return *s.transposeUpButton; }, LAYER_TRANSPOSE, Act::click, 0, 25.0f / 48.0f, true, true },
        { 0.0f, "transpose box", [] (Strip& s) -> juce::Component& { return *s.transposeBox; }, LAYER_TRANSPOSE, Act::setValue, 0.75, 0.75f, true, true },
        { 0.1f, "zone 1 key low box", [] (Strip& s) -> juce::Component& { return *s.zoneRangeBoxes[0]; }, 70, Act::setValue, 0.25, 0.25f, true, true },
        { 0.1f, "zone 9 key low box", [] (Strip& s) -> juce::Component& { return *s.zoneRangeBoxes[32]; }, 150, Act::setValue, 0.25, 0.25f, true, true },
        { 0.1f, "zone 4 switch", [] (Strip& s) -> juce::Component& { return *s.zoneEnableButtons[3]; }, 105, Act::click, 0, toggled, true, true },
        { 0.1f, "zone 10 switch", [] (Strip& s) -> juce::Component& { return *s.zoneEnableButton9; }, 159, Act::click, 0, toggled, true, true },
        { 0.2f, "Easy fader 5", [] (Strip& s) -> juce::Component& { return *s.easySliders[4]; }, LAYER_EASY_VALUE + 4, Act::setValue, 0.3, 0.3f, true, true },
        { 0.3f, "EQ switch", [] (Strip& s) -> juce::Component& { return *s.eqOnButton; }, 180, Act::click, 0, toggled, true, true },
        { 0.3f, "band 3 switch", [] (Strip& s) -> juce::Component& { return *s.eqBandOnButtons[2]; }, 189, Act::click, 0, toggled, true, true },
        { 0.3f, "band 2 frequency knob", [] (Strip& s) -> juce::Component& { return *s.eqBandKnobs[3]; }, 186, Act::setValue, 0.6, 0.6f, true, true },
        { 0.3f, "low-pass knob", [] (Strip& s) -> juce::Component& { return *s.eqLowPassKnob; }, 194, Act::setValue, 0.4, 0.4f, true, true },
        { 0.3f, "high-pass switch", [] (Strip& s) -> juce::Component& { return *s.eqHighPassOnButton; }, 195, Act::click, 0, toggled, true, true },
        { 0.4f, "user controller 1 filter", [] (Strip& s) -> juce::Component& { return *s.midiFilterButtons[6]; }, LAYER_MIDI_FILTER + 6, Act::click, 0, toggled, true, true },
        { 0.4f, "user controller 1 menu", [] (Strip& s) -> juce::Component& { return *s.userCCMenu1; }, LAYER_USER_CC, Act::chooseId, 11, 10.0f / 128.0f, false, false },
        { 0.4f, "user controller 2 menu", [] (Strip& s) -> juce::Component& { return *s.userCCMenu2; }, LAYER_USER_CC + 1, Act::chooseId, 128, 127.0f / 128.0f, false, false },
    };

    // Layer 1: every control must land in the second layer's block.
    processor.thudraLayer[1] = true;
    processor.thudra2Layer[1] = true;

    for (const auto& c : cases)
    {
        // A new strip for each row, since the page is taken when the strip is built.
        auto& strip = open (1, c.page);
        auto& control = c.control (strip);
        ASSERT_TRUE (isChild (strip, &control)) << c.name;

        const int index = parameter (1, c.offset);
        const float before = processor.getParameter (index);
        // The snapshot, the cleared flags and the log all come after the strip is opened. Opening
        // writes the page parameter, and that write must not be counted as the control's doing.
        const auto others = storedValues();
        processor.presetEdited = false;
        processor.editStateChanged = false;
        HostEventLog host (processor);

        // The synchronous notifications run the listeners before the call returns, so the checks
        // below can read the outcome at once. The slider is set through the base class by its
        // qualified name, which bypasses any setValue a derived widget declares.
        switch (c.act)
        {
            case Act::click:    clickOn (control); break;
            case Act::setValue: dynamic_cast<juce::Slider&> (control).juce::Slider::setValue (c.written, juce::sendNotificationSync); break;
            case Act::chooseId: dynamic_cast<juce::ComboBox&> (control).setSelectedId ((int) c.written, juce::sendNotificationSync); break;
        }

        // A switch that stood at 0 must now be 1, and one that stood at anything else must be 0.
        // The starting state of a switch therefore need not be known in the table.
        const float expected = c.expected == toggled ? (before != 0.0f ? 0.0f : 1.0f) : c.expected;
        EXPECT_FLOAT_EQ (processor.getParameter (index), expected) << c.name;
        // Compared as "any events or none"; how many there are is the matter of the gesture tests.
        EXPECT_EQ (host.count (Kind::value, index) > 0, c.hostNotified) << c.name;
        EXPECT_EQ (processor.presetEdited.load(), c.presetEdited) << c.name;
        EXPECT_EQ (processor.editStateChanged.load(), c.presetEdited) << c.name;

        // Nothing of the other layers moved.
        for (int changed : changedSince (others))
            EXPECT_TRUE (changed >= layerBase (1) && changed < layerBase (2)) << c.name << " wrote " << changed;

        strips.clear();
    }
}

//==============================================================================
// Change gestures.

TEST_F (LayerPageCommands, ADragIsOneGestureAndASwitchClickIsOneOfItsOwn)
{
    const struct { float page; const char* name; std::function<juce::Component& (Strip&)> control; int offset; } drags[] {
        { 0.0f, "volume knob", [] (Strip& s) -> juce::Component& { return *s.volumeKnob; }, LAYER_VOLUME },
        { 0.0f, "transpose box", [] (Strip& s) -> juce::Component& { return *s.transposeBox; }, LAYER_TRANSPOSE },
        { 0.2f, "Easy fader", [] (Strip& s) -> juce::Component& { return *s.easySliders[0]; }, LAYER_EASY_VALUE },
        { 0.3f, "band 1 gain knob", [] (Strip& s) -> juce::Component& { return *s.eqBandKnobs[2]; }, 184 },
    };

    for (const auto& d : drags)
    {
        // The strip is opened before the log starts, so the log's first event belongs to the drag.
        // The checks on the first and last event depend on that.
        auto& strip = open (2, d.page);
        const int index = parameter (2, d.offset);
        const float before = processor.getParameter (index);
        HostEventLog host (processor);

        dragUp (d.control (strip));

        EXPECT_EQ (host.count (Kind::begin, index), 1) << d.name;
        EXPECT_EQ (host.count (Kind::end, index), 1) << d.name;
        // One or more, because the four moves of the drag may each send a value, whereas the
        // gesture may begin and end just once.
        EXPECT_GE (host.count (Kind::value, index), 1) << d.name;
        EXPECT_NE (processor.getParameter (index), before) << d.name;
        // The processor keeps its own mark for an open gesture, which must be back at 0 after the
        // release or the parameter would still count as being held.
        EXPECT_EQ (processor.gestureActive[(size_t) index], 0) << d.name;
        // The values came between the gesture's start and its end.
        ASSERT_FALSE (host.events.empty());
        EXPECT_EQ (host.events.front().kind, Kind::begin) << d.name;
        EXPECT_EQ (host.events.back().kind, Kind::end) << d.name;
        strips.clear();
    }

    auto& strip = open (2);
    const int solo = parameter (2, LAYER_SOLO);
    HostEventLog host (processor);
    clickOn (*strip.soloButton);
    clickOn (*strip.soloButton);
    EXPECT_EQ (host.count (Kind::begin, solo), 2);
    EXPECT_EQ (host.count (Kind::end, solo), 2);
    EXPECT_EQ (host.count (Kind::value, solo), 2);
    // Fatal, because the loop below reads three events at a time and would run past the end with
    // any other count. Two clicks give begin, value, end twice over.
    ASSERT_EQ (host.events.size(), 6u);
    for (size_t i = 0; i < host.events.size(); i += 3)
    {
        EXPECT_EQ (host.events[i].kind, Kind::begin);
        EXPECT_EQ (host.events[i + 1].kind, Kind::value);
        EXPECT_EQ (host.events[i + 2].kind, Kind::end);
    }
}

TEST_F (LayerPageCommands, SwitchingTheLayerOffSilencesItsNotesAndOnSendsNothing)
{
    // Switched on before the strip is built, so that the button starts in the on state and the
    // first click is the one that switches off.
    setLayerParameter (0, LAYER_ON, 1.0f);
    auto& strip = open (0);
    ASSERT_TRUE (strip.onButton->getToggleState());
    for (int L = 0; L < NUM_LAYERS; ++L)
        layer (L).allNotesOffRequest = false;

    clickOn (*strip.onButton);
    EXPECT_EQ (layerParameter (0, LAYER_ON), 0.0f);
    EXPECT_TRUE (layer (0).allNotesOffRequest);

    // The request stays set until something takes it, so it is cleared by hand. If it is set again
    // after the next click, switching on was the cause.
    layer (0).allNotesOffRequest = false;
    clickOn (*strip.onButton);
    EXPECT_EQ (layerParameter (0, LAYER_ON), 1.0f);
    EXPECT_FALSE (layer (0).allNotesOffRequest);
    EXPECT_FALSE (layer (1).allNotesOffRequest);
}

TEST_F (LayerPageCommands, TransposeArrowsStepOneSemitoneAndStopAtTheEnds)
{
    auto& strip = open (3);
    const int index = parameter (3, LAYER_TRANSPOSE);
    // The range of 48 semitones is spread over 0 to 1 with no transposition in the middle: n
    // semitones are stored as (n + 24) / 48, so +1 is 25 / 48.
    ASSERT_EQ (processor.getParameter (index), 0.5f);

    clickOn (*strip.transposeUpButton);
    EXPECT_FLOAT_EQ (processor.getParameter (index), 25.0f / 48.0f);

    // Already at +1, the 25 clicks would lead to +26. The last two must stay at +24, yet each
    // still makes one gesture, as the fresh log in each round shows.
    for (int expected = 2; expected <= 26; ++expected)
    {
        HostEventLog host (processor);
        clickOn (*strip.transposeUpButton);
        EXPECT_EQ (ParameterEncoding::decodeTranspose (processor.getParameter (index)), std::min (expected, 24));
        EXPECT_EQ (host.count (Kind::begin, index), 1);
    }
    EXPECT_EQ (processor.getParameter (index), 1.0f);

    // Fifty clicks down from +24: the 48th reaches -24 and the last two must leave it there, which
    // is stored as exactly 0.
    for (int expected = 23; expected >= -26; --expected)
    {
        clickOn (*strip.transposeDownButton);
        EXPECT_EQ (ParameterEncoding::decodeTranspose (processor.getParameter (index)), std::max (expected, -24));
    }
    EXPECT_EQ (processor.getParameter (index), 0.0f);
}

TEST_F (LayerPageCommands, AMovedControlCarriesTheMultiControlSlotsAimedAtIt)
{
    auto& strip = open (1);
    // A slot's target is a parameter number counted over all layers. Slot 5 aims at the same
    // control of another layer and must keep its 0.125, which a comparison by offset alone would
    // overwrite.
    processor.multiControlTarget[4] = parameter (1, LAYER_VOLUME);
    processor.multiControlTarget[9] = parameter (1, LAYER_VOLUME);
    processor.multiControlTarget[5] = parameter (0, LAYER_VOLUME);
    processor.multiControlValue[5] = 0.125f;

    strip.volumeKnob->setValue (0.375, juce::sendNotificationSync);
    // 0.375 and 0.125 are exact in binary, so plain equality holds after the conversion from the
    // knob's double.
    EXPECT_EQ (processor.multiControlValue[4].load(), 0.375f);
    EXPECT_EQ (processor.multiControlValue[9].load(), 0.375f);
    EXPECT_EQ (processor.multiControlValue[5].load(), 0.125f);
}

//==============================================================================
// Easy assignments.

TEST_F (LayerPageCommands, EasyMenuItemAssignsThatHostedParameterAndTheInstrumentFollows)
{
    auto& fake = fakeProduct (1, "Ossel", 20);
    // Set before the assignment changes, so that the 0.8 seen later on the fader can be traced to
    // the instrument's present value.
    fake.setValueOf (5, 0.8f);
    assign (1, { 1, 2, 3, 4 });
    auto& strip = open (1, 0.2f);
    auto& menu = *strip.easyAssignMenus[2];
    // One item for each hosted parameter, which is why an item's index can be used as the
    // parameter's index.
    ASSERT_EQ (menu.getNumItems(), 20);

    HostEventLog host (processor);
    processor.presetEdited = false;
    menu.setSelectedItemIndex (5, juce::sendNotificationSync);

    // From here on this name is the parameter number and hides the fixture's helper of the same
    // name, so slots can no longer be set with the helper below this line.
    const int assign = parameter (1, LAYER_EASY_ASSIGN + 2);
    EXPECT_EQ (processor.getParameter (assign), 0.5f + 5.0f / 65536.0f);
    // A menu choice is a single change and not a held control, so the host gets the value without
    // a gesture around it.
    EXPECT_EQ (host.count (Kind::value, assign), 1);
    EXPECT_EQ (host.count (Kind::begin, assign), 0);
    EXPECT_TRUE (processor.presetEdited);
    EXPECT_FLOAT_EQ (layerParameter (1, LAYER_EASY_VALUE + 2), 0.8f);
    EXPECT_FLOAT_EQ ((float) strip.easySliders[2]->getValue(), 0.8f);

    // The fader now drives hosted parameter 5.
    strip.easySliders[2]->setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fake.valueOf (5), 0.25f);

    // Saved, the assignment is the line "5".
    dialogs.queueFile (layouts().getChildFile ("Five"));
    chooseLayoutItem (strip, 2);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (layouts().getChildFile ("Five.ossel").loadFileAsData (bytes));
    // Slot 2 went from 3 to 5 and its neighbours kept their values. The remaining eight lines are
    // not set by this test, so only the beginning of the text is compared.
    EXPECT_TRUE (bytes.toString().startsWith ("1\r2\r5\r4\r")) << bytes.toString();

    // No item: the index -1, which drives nothing; the fader stands in the middle.
    menu.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (processor.getParameter (assign), 0.5f - 1.0f / 65536.0f);
    EXPECT_EQ (strip.easySliders[2]->getValue(), 0.5);
}

TEST_F (LayerPageCommands, AnAssignmentTheInstrumentLacksNeverReachesItAndShowsTheMiddle)
{
    // Twelve parameters have indices 0 to 11, so the file's 12 is the first one past the end. The
    // -5 is below the range, 40000 exceeds what an assignment can store, and 3 is the one valid
    // entry.
    auto& fake = fakeProduct (0, "Ossel", 12);
    fake.setValueOf (3, 0.9f);
    putLayout ("Odd.ossel", "-5\r12\r40000\r3\r");
    auto& strip = open (0, 0.2f);
    const int item = layoutItemId (strip, "Odd");
    ASSERT_GT (item, 0);

    const auto writes = [&fake] {
        int n = 0;
        for (int i = 0; i < 12; ++i)
            n += fake.parameter (i)->writes.load();
        return n;
    };
    // Counted before the layout is loaded, so the later comparison covers the loading itself as
    // well as the moved faders.
    const int before = writes();

    chooseLayoutItem (strip, item);
    EXPECT_EQ (assignment (0, 0), -5);
    EXPECT_EQ (assignment (0, 1), 12);
    // Limited to the highest index that stays below 1 when stored: 0.5 + 32767 / 65536.
    EXPECT_EQ (assignment (0, 2), 32767);
    EXPECT_EQ (assignment (0, 3), 3);

    // The rebuilt page: the missing parameters in the middle, menus on no item.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (strip.easySliders[(size_t) k]->getValue(), 0.5) << k;
        EXPECT_EQ (strip.easyAssignMenus[(size_t) k]->getSelectedItemIndex(), -1) << k;
    }
    EXPECT_FLOAT_EQ ((float) strip.easySliders[3]->getValue(), 0.9f);

    // Moving their faders writes the Easy values and nothing of the instrument.
    for (int k = 0; k < 3; ++k)
        strip.easySliders[(size_t) k]->setValue (0.1 + 0.2 * k, juce::sendNotificationSync);
    // The faders were set to 0.1, 0.3 and 0.5. Without a check of the index, these writes would go
    // to parameters that the instrument does not have.
    EXPECT_EQ (writes(), before);
    EXPECT_FLOAT_EQ (layerParameter (0, LAYER_EASY_VALUE + 1), 0.3f);
}

//==============================================================================
// The layout menu and its files.

TEST_F (LayerPageCommands, SavedLayoutLoadsBackFromTheMenuAndIsTickedNextTime)
{
    fakeProduct (2, "Ossel");
    // Chosen to differ from the defaults 1 to 12 in each slot, so that restoring the defaults and
    // loading the layout can be told apart.
    assign (2, { 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 });
    auto& strip = open (2);

    // Saving: the chooser opens at "Layout" with the word and its pattern.
    dialogs.queueFile (layouts().getChildFile ("My Pads"));
    const auto& menu = chooseLayoutItem (strip, 2);
    EXPECT_TRUE (menu.menuHadTarget);
    // Fatal, since the four entries are read by index next.
    ASSERT_GE (menu.menuItems.size(), 4u);
    EXPECT_EQ (menu.menuItems[0].text, "Default Layout");
    EXPECT_EQ (menu.menuItems[1].text, "Save Layout");
    EXPECT_EQ (menu.menuItems[2].text, "Delete Layout");
    EXPECT_TRUE (menu.menuItems[3].separator);

    const auto& chooser = dialogs.shown().back();
    EXPECT_EQ (chooser.kind, ScriptedDialogs::Kind::saveFile);
    EXPECT_EQ (chooser.title, "Please select preset filename to save...");
    EXPECT_EQ (chooser.initialFile, layouts().getChildFile ("Layout.ossel"));
    EXPECT_EQ (chooser.pattern, "*.ossel");

    // The chooser was answered with "My Pads"; the extension is added by the save. The text has
    // one line for each assignment, and the last line ends with a return too.
    const auto saved = layouts().getChildFile ("My Pads.ossel");
    EXPECT_EQ (saved.loadFileAsString(), "7\r8\r9\r10\r11\r12\r13\r14\r15\r16\r17\r18\r");
    EXPECT_EQ (layer (2).layoutName, "My Pads.ossel");
    // Any choice ends on the Easy page.
    EXPECT_FLOAT_EQ (layerParameter (2, LAYER_PAGE), 0.2f);
    EXPECT_EQ (strip.currentPage, 2);

    // Back to the catalogue's defaults, which are no layout.
    chooseLayoutItem (strip, 1);
    EXPECT_EQ (assignments (2), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
    EXPECT_TRUE (layer (2).layoutName.isEmpty());
    // Answer 0 reopens the menu just to look at it. An empty result means that no layout is ticked
    // once the defaults are back.
    EXPECT_EQ (tickedItem (chooseLayoutItem (strip, 0)), "");

    // Loading it from the menu, then seeing it ticked.
    const int item = layoutItemId (strip, "My Pads");
    ASSERT_GT (item, 0);
    processor.presetEdited = false;
    chooseLayoutItem (strip, item);
    EXPECT_EQ (assignments (2), (std::vector<int> { 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 }));
    EXPECT_EQ (layer (2).layoutName, "My Pads.ossel");
    EXPECT_TRUE (processor.presetEdited);
    EXPECT_EQ (tickedItem (chooseLayoutItem (strip, 0)), "My Pads");

    // A closed menu changes nothing, not even the page.
    setLayerParameter (2, LAYER_PAGE, 0.4f);
    chooseLayoutItem (strip, 0);
    EXPECT_FLOAT_EQ (layerParameter (2, LAYER_PAGE), 0.4f);

    // A cancelled chooser writes nothing.
    const auto filesBefore = layouts().getNumberOfChildFiles (juce::File::findFiles);
    // No file is queued for the chooser this time, which stands for the user cancelling it.
    chooseLayoutItem (strip, 2);
    EXPECT_EQ (layouts().getNumberOfChildFiles (juce::File::findFiles), filesBefore);
    EXPECT_EQ (layer (2).layoutName, "My Pads.ossel");
}

TEST_F (LayerPageCommands, LayoutFilesOfEveryLineStyleLoadTheSameTwelveAssignments)
{
    // A twelve-line file may end with or without a break, and lines after the twelfth are ignored.
    // In "Short" the word x reads as 0, and so does the empty text after the final return, while
    // slots 4 to 11 keep their 99.
    const struct { const char* name; juce::String text; std::vector<int> expected; } files[] {
        { "Returns", "21\r22\r23\r24\r25\r26\r27\r28\r29\r30\r31\r32\r", { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 } },
        { "Feeds", "21\n22\n23\n24\n25\n26\n27\n28\n29\n30\n31\n32\n", { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 } },
        { "Pairs", "21\r\n22\r\n23\r\n24\r\n25\r\n26\r\n27\r\n28\r\n29\r\n30\r\n31\r\n32", { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 } },
        { "Twenty", "33\r34\r35\r36\r37\r38\r39\r1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r", { 33, 34, 35, 36, 37, 38, 39, 1, 2, 3, 4, 5 } },
        // Three lines and the empty one after the last break; the rest stay.
        { "Short", "30\rx\r31\r", { 30, 0, 31, 0, 99, 99, 99, 99, 99, 99, 99, 99 } },
    };

    fakeProduct (1, "Ossel");
    for (const auto& f : files)
        putLayout (juce::String (f.name) + ".ossel", f.text);
    auto& strip = open (1);

    for (const auto& f : files)
    {
        // 99 appears in none of the files, so a slot that still holds it was not written by the
        // load. The snapshot follows this step to keep these writes out of the comparison.
        assign (1, std::vector<int> (12, 99));
        const auto others = storedValues();
        const int item = layoutItemId (strip, f.name);
        ASSERT_GT (item, 0) << f.name;
        chooseLayoutItem (strip, item);

        EXPECT_EQ (assignments (1), f.expected) << f.name;
        EXPECT_EQ (layer (1).layoutName, juce::String (f.name) + ".ossel");
        // Only the layer's Easy controls and its page moved.
        for (int changed : changedSince (others))
            EXPECT_TRUE ((changed >= parameter (1, LAYER_EASY_VALUE) && changed < parameter (1, LAYER_EASY_ASSIGN + 12))
                         || changed == parameter (1, LAYER_PAGE))
                << f.name << " changed " << changed;
    }
}

TEST_F (LayerPageCommands, EachInstrumentListsTheLayoutsOfItsOwnShortWord)
{
    for (const char* name : { "Lead.ossel", "bass 10.ossel", "Bass 9.ossel", "Keys.tarvel", "Loud.OSSEL", "Pad.ossel2" })
        putLayout (name, "1\r");

    // The order ignores case and compares numbers by value: "Bass 9" comes before "bass 10", where
    // plain text order would put 10 first. The extension has to match in full and in case, so
    // "Loud.OSSEL" is listed nowhere and "Pad.ossel2" belongs to Ossel2 alone.
    const struct { const char* product; juce::StringArray listed; } cases[] {
        { "Ossel", { "Bass 9", "bass 10", "Lead" } },
        { "Ossel-LE", { "Bass 9", "bass 10", "Lead" } }, // the light edition shares the word
        { "Ossel2", { "Pad" } },
        { "Tarvel", { "Keys" } },
        { "Marauk", {} },
    };

    for (const auto& c : cases)
    {
        fakeProduct (0, c.product);
        auto& strip = open (0);
        EXPECT_EQ (layoutItems (chooseLayoutItem (strip, 0)), c.listed) << c.product;
        // Cleared before the next round loads another instrument into the same layer, so no strip
        // is left that was built for the previous one.
        strips.clear();
    }
}

TEST_F (LayerPageCommands, DeletingTheCurrentLayoutRemovesTheFileItCameFrom)
{
    fakeProduct (3, "Ossel");
    assign (3, { 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 });
    // One of the same name in the layouts folder, and the current one saved elsewhere.
    const auto listed = putLayout ("Kit.ossel", "5\r");
    const auto elsewhere = home.folder().getChildFile ("Elsewhere").getChildFile ("Kit.ossel");
    elsewhere.getParentDirectory().createDirectory();
    auto& strip = open (3);

    dialogs.queueFile (elsewhere);
    chooseLayoutItem (strip, 2);
    ASSERT_TRUE (elsewhere.existsAsFile());
    // The name holds no folder, so both files answer to it. Deleting by this name in the layouts
    // folder would hit the wrong one; the full path of the saved file has to be remembered.
    ASSERT_EQ (layer (3).layoutName, "Kit.ossel");

    dialogs.queueOkCancel (true);
    chooseLayoutItem (strip, 3);
    EXPECT_EQ (dialogs.shown().back().kind, ScriptedDialogs::Kind::okCancel);
    EXPECT_EQ (dialogs.shown().back().message, "Delete Layout   Kit.ossel ?");
    EXPECT_FALSE (elsewhere.exists());
    EXPECT_TRUE (listed.existsAsFile()) << "a same-named layout in the folder is another file";
    EXPECT_TRUE (layer (3).layoutName.isEmpty());
    // After a deletion the catalogue's defaults take over from the 20 to 31 set at the start.
    EXPECT_EQ (assignments (3), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
    EXPECT_EQ (strip.currentPage, 2);

    // A layout loaded from the folder goes from the folder.
    chooseLayoutItem (strip, layoutItemId (strip, "Kit"));
    ASSERT_EQ (layer (3).layoutName, "Kit.ossel");
    // No answer is queued for the question, yet the file is expected to go, so the scripted
    // dialogs have to take an unqueued question as confirmed.
    chooseLayoutItem (strip, 3);
    EXPECT_FALSE (listed.exists());
    EXPECT_TRUE (layer (3).layoutName.isEmpty());
}

TEST_F (LayerPageCommands, DeleteAsksButKeepsEverythingWithoutACurrentLayoutOrOnCancel)
{
    fakeProduct (0, "Ossel");
    const auto file = putLayout ("Kit.ossel", "5\r6\r");
    auto& strip = open (0);
    assign (0, { 40, 41 });

    // The file is in the folder but was not loaded, so there is no current layout. The question
    // still appears with an empty name, which leaves four spaces in a row in its text.
    chooseLayoutItem (strip, 3);
    EXPECT_EQ (dialogs.shown().back().message, "Delete Layout    ?");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (assignment (0, 0), 40) << "no defaults without a deletion";

    chooseLayoutItem (strip, layoutItemId (strip, "Kit"));
    dialogs.queueOkCancel (false);
    // Cancelling leaves the file, the name and the loaded assignment 5 alone, so none of the three
    // may be touched before the answer is known.
    chooseLayoutItem (strip, 3);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (layer (0).layoutName, "Kit.ossel");
    EXPECT_EQ (assignment (0, 0), 5);

    // A file removed behind our back: nothing to delete, the layout stays current.
    file.deleteFile();
    chooseLayoutItem (strip, 3);
    EXPECT_EQ (layer (0).layoutName, "Kit.ossel");
    EXPECT_EQ (assignment (0, 0), 5);
}

TEST_F (LayerPageCommands, AFailedSaveIsReportedAndKeepsTheOldFileAndName)
{
    fakeProduct (1, "Ossel");
    assign (1, { 3, 4 });
    auto& strip = open (1);
    dialogs.queueFile (layouts().getChildFile ("Old"));
    chooseLayoutItem (strip, 2);
    const auto old = layouts().getChildFile ("Old.ossel");
    // Kept in full, so that the comparison after the failed save would show even a partly
    // rewritten file.
    const auto oldText = old.loadFileAsString();
    ASSERT_TRUE (oldText.startsWith ("3\r4\r"));

    // A target whose folder is a regular file cannot be written, by anyone.
    const auto blocker = putLayout ("blocker", "not a folder");
    // Different values from those in the old file. If the failed save had written to that file
    // after all, its text would now begin with 50 and 51.
    assign (1, { 50, 51 });
    dialogs.queueFile (blocker.getChildFile ("New"));
    chooseLayoutItem (strip, 2);

    ASSERT_EQ (dialogs.warnings().size(), 1);
    // The warning names the path with the extension added, which is the file the save really tried
    // to write.
    EXPECT_TRUE (dialogs.warnings()[0].contains (blocker.getChildFile ("New.ossel").getFullPathName()));
    EXPECT_EQ (old.loadFileAsString(), oldText);
    EXPECT_EQ (layer (1).layoutName, "Old.ossel");
    EXPECT_EQ (tickedItem (chooseLayoutItem (strip, 0)), "Old");

    // Over the old file itself: replaced whole, the name kept.
    dialogs.queueFile (old);
    chooseLayoutItem (strip, 2);
    EXPECT_TRUE (old.loadFileAsString().startsWith ("50\r51\r"));
    // Still the one warning from before, so the successful save raised none.
    EXPECT_EQ (dialogs.warnings().size(), 1);
}

TEST_F (LayerPageCommands, SavingUnderANameWithoutTheExtensionAsksBeforeReplacingIt)
{
    fakeProduct (0, "Ossel");
    const auto existing = putLayout ("Kit.ossel", "9\r");
    assign (0, { 60 });
    auto& strip = open (0);

    // The chooser's answer "Kit" does not exist as a file; the clash with "Kit.ossel" appears once
    // the extension is added. The question therefore has to come after that step.
    dialogs.queueFile (layouts().getChildFile ("Kit"));
    dialogs.queueOkCancel (false);
    chooseLayoutItem (strip, 2);
    EXPECT_EQ (dialogs.shown().back().kind, ScriptedDialogs::Kind::okCancel);
    EXPECT_EQ (existing.loadFileAsString(), "9\r");
    // A refused replacement must not make the layout current, or a later delete would aim at a
    // file this layer did not save.
    EXPECT_TRUE (layer (0).layoutName.isEmpty());

    dialogs.queueFile (layouts().getChildFile ("Kit"));
    dialogs.queueOkCancel (true);
    chooseLayoutItem (strip, 2);
    EXPECT_TRUE (existing.loadFileAsString().startsWith ("60\r"));
    EXPECT_EQ (layer (0).layoutName, "Kit.ossel");
}

TEST_F (LayerPageCommands, ALayoutThatVanishedBeforeItWasChosenLoadsNothing)
{
    fakeProduct (2, "Ossel");
    const auto file = putLayout ("Gone.ossel", "30\r31\r");
    assign (2, { 40, 41 });
    // Written straight into the layer to give the failed load something it could wrongly clear or
    // replace.
    layer (2).layoutName = "Before.ossel";
    auto& strip = open (2, 0.3f);
    // Looked up through the ordinary dialogs while the file exists, because the vanishing ones
    // return this id blindly.
    const int item = layoutItemId (strip, "Gone");
    ASSERT_GT (item, 0);

    {
        // The inner block ends the override before the checks, and the override goes before the
        // dialogs it points to. The button is clicked directly, since the helper would queue an
        // answer in the scripted dialogs that nobody would take.
        VanishingLayoutDialogs vanishing (file, item);
        DialogService::ScopedOverride installed (vanishing);
        clickOn (*strip.layoutMenuButton);
    }

    EXPECT_EQ (assignment (2, 0), 40);
    EXPECT_EQ (assignment (2, 1), 41);
    EXPECT_EQ (layer (2).layoutName, "Before.ossel");
    // The choice itself still leads from page 3 to the Easy page, even though nothing was loaded.
    EXPECT_FLOAT_EQ (layerParameter (2, LAYER_PAGE), 0.2f);
    EXPECT_EQ (strip.currentPage, 2);
}

TEST_F (LayerPageCommands, AnInstrumentOutsideTheCatalogueSavesAnEmptyLayout)
{
    fakeProduct (0, "Homebrew Synth");
    auto& strip = open (0);
    // The layout menu is offered for an unknown product too; it just has no word of its own to use
    // as an extension.
    ASSERT_TRUE (isChild (strip, strip.layoutMenuButton.get()));

    dialogs.queueFile (layouts().getChildFile ("Blank"));
    chooseLayoutItem (strip, 2);
    EXPECT_EQ (dialogs.shown().back().pattern, "*.");
    // With an empty word the extension is a bare dot, in the pattern as well as in the file name.
    // The file is created with no lines in it, and the menu lists it without the dot.
    const auto saved = layouts().getChildFile ("Blank.");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (saved.getSize(), 0);
    EXPECT_EQ (layoutItems (chooseLayoutItem (strip, 0)), juce::StringArray ({ "Blank" }));
}

//==============================================================================
// The instrument's own editor.

class LayerPageEditorWindows : public LayerPageCommands
{
protected:
    // Skipping or failing here returns from the setup at once and keeps the test body from
    // running. Exactly one plugin must be found, since the test takes the first entry of the known
    // types.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (DISPLAY is not set); run under xvfb-run";
        tolerateXErrors();
        ASSERT_EQ (installAndScan ({ "Tarvel" }), 1);
        stopTimers();
    }

    // Runs after a skipped setup as well, when both lists are simply empty. The windows are closed
    // here because they refer to plugin instances that the base fixture still has to destroy.
    // Closing a window must take it out of the list, or the loop would not end.
    ~LayerPageEditorWindows() override
    {
        strips.clear();
        while (! activePluginWindows.isEmpty())
            PluginWindow::closeWindowFor (activePluginWindows.getLast()->plugin);
    }
};

TEST_F (LayerPageEditorWindows, EditorButtonAndIconToggleTheInstrumentsWindow)
{
    ASSERT_TRUE (layer (0).loadPlugin (processor.knownPlugins.getTypes()[0]));
    // This address is what the window functions use to find the instrument's window, so the layer
    // must keep the same instance until the end of the test.
    auto* instance = layer (0).hostedPlugin.get();
    // The stored name, as choosing the instrument writes it: the header then shows its icon.
    const juce::String name ("Tarvel");
    // One character per parameter, as its code divided by 256: the T, code 84, becomes 0.328125.
    // The zero written after the sixth letter ends the name, so leftovers behind it are not read
    // as part of it.
    for (int i = 0; i < name.length(); ++i)
        setLayerParameter (0, LAYER_PLUGIN_NAME + i, (float) name[i] / 256.0f);
    setLayerParameter (0, LAYER_PLUGIN_NAME + name.length(), 0.0f);
    auto& strip = open (0);
    ASSERT_TRUE (isChild (strip, strip.iconButton.get()));

    clickOn (*strip.editorButton);
    // Opening may finish later on the message loop, so the test runs the loop until the window is
    // there. Closing takes effect within the click and is checked straight away.
    EXPECT_TRUE (runMessageLoopUntil ([instance] { return PluginWindow::hasWindowFor (instance); }));
    clickOn (*strip.editorButton);
    EXPECT_FALSE (PluginWindow::hasWindowFor (instance));

    clickOn (*strip.iconButton);
    EXPECT_TRUE (runMessageLoopUntil ([instance] { return PluginWindow::hasWindowFor (instance); }));
    clickOn (*strip.iconButton);
    EXPECT_FALSE (PluginWindow::hasWindowFor (instance));

    // An empty layer has no window to open.
    auto& empty = open (1);
    clickOn (*empty.editorButton);
    EXPECT_TRUE (activePluginWindows.isEmpty());
}
