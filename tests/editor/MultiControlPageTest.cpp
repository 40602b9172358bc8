/*
 * Builds the plug-in editor over a live processor, pokes it with synthetic mouse events or direct
 * parameter writes, and compares widgets, parameters, the scripted menus and the log of host
 * notifications. The processor and the dialogs come from the base fixture and outlast a single
 * view, so a test can open the editor again over the same state. Parameter writes made before
 * open() are picked up while the view is built; later ones are checked after a rebuild, a
 * hand-called timer tick or an action that refreshes the page itself. A host log is created after
 * the setup, so its counts cover only the action under test.
 */
#include <gtest/gtest.h>

#include "editor/MultiLayout.h"
#include "editor/SubhostView.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "support/MainViewProbe.h"
#include "support/ComponentProbe.h"
#include "support/ProcessorFixture.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel2.h"
#include "widgets/myLabelEdit.h"
#include "widgets/myOnOff.h"
#include "widgets/mySlider2.h"

#include <memory>
#include <optional>
#include <vector>

// The multi-control page on a real processor: what it shows from the
// parameters, where its widgets sit, and what its target menus, hold
// switches, name fields and faders do, driven by JUCE mouse events and the
// scripted dialogs.

namespace multiControlPageTest
{

using M = juce::ModifierKeys;

// A plain press passes no downAt. Drags and releases pass the point of the press, because a JUCE
// slider works out its movement from where the button went down.
juce::MouseEvent eventOn (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                          std::optional<juce::Point<float>> downAt = {})
{
    return ComponentProbe::mouseAt (target, at, mods, downAt);
}

// The handlers are called directly, so neither a native window nor a running message loop takes
// part. The release carries no button flag.
void click (juce::Component& c)
{
    c.mouseDown (eventOn (c, { 2.0f, 2.0f }, M::leftButtonModifier));
    c.mouseUp (eventOn (c, { 2.0f, 2.0f }, M()));
}

// A press at `from`, a drag to `to` and the release there.
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    // The drag is one jump rather than a series of small moves. The last two events repeat `from`
    // as their press point, so the widget sees a single continuous gesture.
    c.mouseDown (eventOn (c, from, M::leftButtonModifier));
    c.mouseDrag (eventOn (c, to, M::leftButtonModifier, from));
    c.mouseUp (eventOn (c, to, M(), from));
}

// The form in which a whole number is kept in a float parameter. The pan case in targetCases
// spells it out: 20 becomes 20 / 65536 + 0.5.
float encoded (int id) { return ParameterEncoding::encodeIndex (id); }

// Menu ids: layer L's item i is 18 L + i + 1; "none" is 73.
int menuId (int layer, int item) { return 18 * layer + item + 1; }
// The first id after the layer targets: layer index 3, item 17 gives 18 * 3 + 17 + 1 = 72.
constexpr int noneId = 73;
// The 18 items of a layer run volume, pan, FX sends 1 to 4 (items 2 to 5), then Easy parameters 1
// to 12 (items 6 to 17).
constexpr int panItem = 1, volumeItem = 0, easy1Item = 6;

class MultiControlPage : public ProcessorFixture
{
protected:
    // Scale and page are set first because the view lays out its page while it is constructed. On
    // a second call the new view is built before the old one is destroyed, and the processor keeps
    // its parameters, which is how the hold test imitates a reopened editor.
    SubhostView& open (float scale = 0.5f)
    {
        processor.setScale (scale);
        processor.currentView = 0.3f;
        view = std::make_unique<SubhostView> (&processor);
        return *view;
    }

    // Tests fetch widget references after this call, not across it, so they don't depend on the
    // widgets surviving a rebuild.
    void rebuild() { view->showFrontGUI(); }

    // Chooses this menu item on slot k's target menu, by a press on its button.
    void chooseTarget (int k, int id)
    {
        // The answer must be queued before the press, since the menu is shown and answered while
        // the click runs. With nothing queued the menu closes without a choice.
        dialogs.queueMenuChoice (id);
        click (*view->multiMenuButtons[(size_t) k]);
    }

    // Types a name into multi-control c's field and leaves it.
    void typeName (int c, const juce::String& text)
    {
        auto& field = *view->multiNameEditors[(size_t) c];
        field.showEditor();
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep the next
        // line from using a null editor.
        ASSERT_NE (field.getCurrentTextEditor(), nullptr);
        field.getCurrentTextEditor()->setText (text, true);
        // False means the typed text is kept; true would discard it and restore the old name.
        field.hideEditor (false);
    }

    // Reads the name from the parameters rather than from the field, so it shows what was really
    // stored. Each control owns a block of 25 parameters with one character code per place, and
    // the first 0 ends the name.
    juce::String storedName (int c)
    {
        juce::String name;
        for (int j = 0; j < MULTI_NAME_SLOTS; ++j)
        {
            // Codes are stored as code / 256, which a float holds exactly, so the cast loses
            // nothing: 'L' is 76, stored as 0.296875, and 0.296875 * 256 is 76 again.
            const int code = (int) (processor.getParameter (PARAM_MULTI_NAMES + 25 * c + j) * 256.0);
            if (code == 0)
                break;
            name += juce::String::charToString ((juce::juce_wchar) code);
        }
        return name;
    }

    juce::String line1 (int k) const { return view->multiTargetLabels[(size_t) k]->getText(); }
    juce::String line2 (int k) const { return view->multiTargetDetailLabels[(size_t) k]->getText(); }

    // The text of the item with this id in the last menu shown.
    juce::String menuText (int id) const
    {
        // back() needs a menu to have been shown, so call this only after a click on a target
        // button.
        for (const auto& item : dialogs.shown().back().menuItems)
            if (item.id == id && ! item.separator)
                return item.text;
        return "(no item)";
    }

    // A member of the derived fixture is destroyed before the base part that supplies the
    // processor, so the view never outlives the processor it points to.
    std::unique_ptr<SubhostView> view;
};

//==============================================================================
TEST_F (MultiControlPage, AddsItsWidgetsAfterTheHeaderAndTheStripsInOrder)
{
    open();
    auto& v = *view;

    // These pointers are used again after the page change below, which relies on the view
    // detaching the widgets without destroying them.
    const auto page = MainViewProbe::multiControlPageOf (v);
    auto expected = MainViewProbe::headerAndStripsOf (v);
    expected.insert (expected.end(), page.begin(), page.end());
    // The order counts as well as the contents: JUCE draws later children over earlier ones.
    EXPECT_EQ (MainViewProbe::childrenOf (v), expected) << "header, layer strips, then the page";
    for (auto* c : page)
        EXPECT_TRUE (c->isVisible());

    // Another page leaves them out.
    click (*v.pageButtons[0]);
    for (auto* c : page)
        EXPECT_EQ (c->getParentComponent(), nullptr);
}

// The refresh poll finds the page's controls by their parameters.
TEST_F (MultiControlPage, HostChangesReachTheControlsOnTheNextTick)
{
    // The view is opened before the host changes arrive, so the new values can only reach the
    // widgets through the poll.
    open();
    hostParameter (PARAM_MULTI_FADER + 3).setValueNotifyingHost (0.4f);
    hostParameter (PARAM_MULTI_DEPTH + 14).setValueNotifyingHost (0.9f);
    hostParameter (PARAM_MULTI_ON + 8).setValueNotifyingHost (1.0f);

    // Called by hand in place of the running timer, which makes the tick immediate and repeatable.
    view->timerCallback();

    EXPECT_FLOAT_EQ ((float) view->multiFaders[3]->getValue(), 0.4f);
    EXPECT_FLOAT_EQ ((float) view->multiDepthKnobs[14]->getValue(), 0.9f);
    EXPECT_TRUE (view->multiOnButtons[8]->getToggleState());
}

//==============================================================================
struct PlaceCase
{
    float scale;
    MultiLayout::Kind kind;
    // For faders and name fields this is the multi-control, 0 to 3. For the other kinds it is the
    // target slot, 0 to 15, four to a multi-control.
    int slot;
    juce::Rectangle<int> expected;
};

class MultiControlPlaces : public MultiControlPage, public ::testing::WithParamInterface<PlaceCase> {};

// Maps a layout kind to the view's widget, so one test body can serve the whole table. A kind
// without a case falls through to the view itself.
juce::Component& widgetOf (SubhostView& v, MultiLayout::Kind kind, int slot)
{
    const auto i = (size_t) slot;
    switch (kind)
    {
        case MultiLayout::Kind::fader:      return *v.multiFaders[i];
        case MultiLayout::Kind::nameField:  return *v.multiNameEditors[i];
        case MultiLayout::Kind::depthKnob:  return *v.multiDepthKnobs[i];
        case MultiLayout::Kind::menuButton: return *v.multiMenuButtons[i];
        case MultiLayout::Kind::targetLine: return *v.multiTargetLabels[i];
        case MultiLayout::Kind::detailLine: return *v.multiTargetDetailLabels[i];
        case MultiLayout::Kind::slotSwitch: return *v.multiOnButtons[i];
    }
    return v;
}

// Slots fill a column downwards: column is slot / 4, row is slot % 4. The steps noted at the table
// hold at scale 0.5 and double at 1.0. Menu button 6 is column 1, row 2, at (468 + 158, 413 + 2 *
// 99) = (626, 611); button 15 is column 3, row 3, at (942, 710), doubled to (1884, 1420).
TEST_P (MultiControlPlaces, SitAtOriginPlusColumnAndRowSteps)
{
    const auto& c = GetParam();
    open (c.scale);
    EXPECT_EQ (widgetOf (*view, c.kind, c.slot).getBounds(), c.expected);
}

using K = MultiLayout::Kind;
using R = juce::Rectangle<int>;

// Column step 158, row step 99; the fader is one frame of its strip, the
// knob as wide as the volume strip, the switch as wide as its image.
const PlaceCase placeCases[] {
    { 0.5f, K::fader, 0, R (505, 151, 57, 169) },       { 1.0f, K::fader, 3, R (1958, 302, 114, 338) },
    { 0.5f, K::nameField, 2, R (786, 318, 120, 18) },   { 1.0f, K::nameField, 1, R (1256, 636, 240, 36) },
    { 0.5f, K::depthKnob, 13, R (978, 461, 47, 47) },   { 1.0f, K::depthKnob, 0, R (1008, 724, 94, 94) },
    { 0.5f, K::menuButton, 6, R (626, 611, 120, 31) },  { 1.0f, K::menuButton, 15, R (1884, 1420, 240, 62) },
    { 0.5f, K::targetLine, 15, R (942, 710, 120, 14) }, { 1.0f, K::targetLine, 6, R (1252, 1222, 240, 28) },
    { 0.5f, K::detailLine, 3, R (468, 726, 120, 14) },  { 1.0f, K::detailLine, 9, R (1568, 1056, 240, 28) },
    { 0.5f, K::slotSwitch, 10, R (882, 568, 20, 20) },  { 1.0f, K::slotSwitch, 7, R (1448, 1334, 40, 40) },
};

// Each kind is measured at both scales with a different slot, so a wrong origin, step or scale
// factor shows up.
INSTANTIATE_TEST_SUITE_P (Scales, MultiControlPlaces, ::testing::ValuesIn (placeCases));

//==============================================================================
TEST_F (MultiControlPage, ARebuildSetsEveryControlFromItsParameters)
{
    // Opened with the default parameters first, so the values set below can only come from the
    // rebuild.
    open();
    processor.setParameter (PARAM_MULTI_FADER + 2, 0.7f);
    processor.setParameter (PARAM_MULTI_DEPTH + 9, 0.2f);
    processor.setParameter (PARAM_MULTI_ON + 11, 1.0f);
    processor.setParameter (PARAM_MULTI_TARGET + 4, encoded (menuId (3, 4)));
    // A name block full to its 24th place, without an ending 0, shows whole.
    const juce::String full ("ABCDEFGHIJKLMNOPQRSTUVWX");
    // Control 3's block starts at offset 75, and the 24 letters fill offsets 75 to 98. The reader
    // must therefore stop by length, not by finding a 0.
    for (int j = 0; j < 24; ++j)
        processor.setParameter (PARAM_MULTI_NAMES + 25 * 3 + j, (float) full[j] / 256.0f);
    // A layer number past 3 (no menu makes one) reads as layer 1.
    processor.setParameter (PARAM_MULTI_TARGET + 12, encoded (menuId (5, 2)));

    rebuild();

    EXPECT_FLOAT_EQ ((float) view->multiFaders[2]->getValue(), 0.7f);
    EXPECT_FLOAT_EQ ((float) view->multiDepthKnobs[9]->getValue(), 0.2f);
    EXPECT_TRUE (view->multiOnButtons[11]->getToggleState());
    // The neighbouring switch stays off, which catches an index that is one out.
    EXPECT_FALSE (view->multiOnButtons[10]->getToggleState());
    EXPECT_EQ (line1 (4), "Layer 4 : FX3 Send");
    // Id 93 is 18 * 5 + 2 + 1. Item 2, FX1 Send, is kept, while layer index 5 is replaced by the
    // first layer.
    EXPECT_EQ (line1 (12), "Layer 1 : FX1 Send");
    EXPECT_EQ (line1 (5), "---");
    EXPECT_EQ (view->multiNameEditors[0]->getText(), "Multicontrol 1");
    EXPECT_EQ (view->multiNameEditors[3]->getText(), full);
}

//==============================================================================
struct TargetCase
{
    const char* what;
    int slot;
    // A menu id, as made by menuId, or noneId.
    int choice;
    // The exact parameter value expected: the encoded menu id, or a plain 0 for no target. An
    // encoded id lies above 0.5, so the two can't be confused.
    float stored;
    const char* firstLine;
    const char* secondLine;
};

class MultiControlTargets : public MultiControlPage, public ::testing::WithParamInterface<TargetCase> {};

TEST_P (MultiControlTargets, AChoiceStoresTheTargetAndRebuilds)
{
    const auto& c = GetParam();
    loadInstrument (0, { "Cutoff", "Resonance", "Drive" });
    // Points Easy parameter 1 of the first layer at hosted parameter 1, counted from 0, which is
    // "Resonance".
    processor.setParameter (layerBase (0) + LAYER_EASY_ASSIGN, encoded (1));
    open();
    // Something else first, so that "none" has a target to clear.
    processor.setParameter (PARAM_MULTI_TARGET + c.slot, encoded (menuId (2, volumeItem)));
    HostEventLog host (processor);

    chooseTarget (c.slot, c.choice);

    EXPECT_EQ (processor.getParameter (PARAM_MULTI_TARGET + c.slot), c.stored);
    // One begin and one end, so the host sees the choice as a single complete gesture.
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, PARAM_MULTI_TARGET + c.slot), 1);
    EXPECT_EQ (host.count (HostEventLog::Kind::end, PARAM_MULTI_TARGET + c.slot), 1);
    // No rebuild() is called here: the choice itself has to refresh both label lines.
    EXPECT_EQ (line1 (c.slot), c.firstLine);
    EXPECT_EQ (line2 (c.slot), c.secondLine);
}

// The pan case writes its stored value as a formula instead of calling encoded(), so the storage
// format is checked independently. Its id is 18 * 1 + 1 + 1 = 20. The last case uses id 72, the
// highest target id, on a layer with no instrument, which leaves the second line empty.
const TargetCase targetCases[] {
    { "pan of layer 2", 0, menuId (1, panItem), 20.0f / 65536.0f + 0.5f, "Layer 2 : Pan", "" },
    { "none", 5, noneId, 0.0f, "---", "" },
    { "an Easy parameter names the hosted one", 9, menuId (0, easy1Item), encoded (7),
      "Layer 1 : Easy Parameter 1", "Resonance" },
    { "an Easy parameter of an empty layer", 15, menuId (3, 17), encoded (72), "Layer 4 : Easy Parameter 12", "" },
};

// Test names are built from the index because googletest accepts only letters, digits and
// underscores there, and the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P (Choices, MultiControlTargets, ::testing::ValuesIn (targetCases),
                          [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST_F (MultiControlPage, TheTargetMenuListsNoneThenEachLayersTargets)
{
    loadInstrument (0, { "Cutoff", "Resonance", "Drive" });
    // The second Easy control of the first layer points at hosted parameter 2, "Drive"; the menu
    // check below expects that name.
    processor.setParameter (layerBase (0) + LAYER_EASY_ASSIGN + 1, encoded (2));
    open();

    click (*view->multiMenuButtons[6]); // closed without a choice

    // Stops the test before back() could be called on an empty list.
    ASSERT_EQ (dialogs.shown().size(), 1u);
    const auto& shown = dialogs.shown().back();
    EXPECT_TRUE (shown.menuHadTarget);
    ASSERT_FALSE (shown.menuItems.empty());
    EXPECT_EQ (shown.menuItems.front().id, noneId);
    EXPECT_EQ (shown.menuItems.front().text, "none");
    for (const auto& item : shown.menuItems)
        EXPECT_TRUE (item.enabled && ! item.ticked) << item.text;

    EXPECT_EQ (menuText (menuId (0, volumeItem)), "Volume");
    // Layer index 2, item 5 is id 42. Items 2 to 5 are the sends, so item 5 is the fourth.
    EXPECT_EQ (menuText (menuId (2, 5)), "FX4 Send");
    EXPECT_EQ (menuText (menuId (0, easy1Item + 1)), "Easy Parameter 2 : Drive");
    EXPECT_EQ (menuText (menuId (1, easy1Item)), "Easy Parameter 1 : ---") << "no instrument in layer 2";

    // Dismissed: nothing is written.
    EXPECT_EQ (processor.getParameter (PARAM_MULTI_TARGET + 6), 0.0f);
}

//==============================================================================
// An Easy control whose assignment names a parameter the instrument does not
// have: the slot shows no second line and the menu "---", like an empty layer.
struct AssignmentCase
{
    // Counts the hosted parameters from 0. With two of them loaded, 0 and 1 exist, 2 is the first
    // past the end, and -3 checks the lower bound.
    int assignment;
    const char* name; // "" when the instrument has no such parameter
};

class MultiControlAssignments : public MultiControlPage, public ::testing::WithParamInterface<AssignmentCase> {};

TEST_P (MultiControlAssignments, NameTheHostedParameterOnlyWhenItExists)
{
    const auto& c = GetParam();
    loadInstrument (1, { "Cutoff", "Res" });
    processor.setParameter (layerBase (1) + LAYER_EASY_ASSIGN + 2, encoded (c.assignment));
    // Id 18 * 1 + 8 + 1 = 27: the third Easy control of the second layer, the same one that was
    // assigned just above.
    processor.setParameter (PARAM_MULTI_TARGET + 2, encoded (menuId (1, easy1Item + 2)));
    open();

    EXPECT_EQ (line1 (2), "Layer 2 : Easy Parameter 3");
    EXPECT_EQ (line2 (2), c.name);

    click (*view->multiMenuButtons[2]);
    // The menu and the label treat a missing parameter differently: the menu writes "---" after
    // the Easy name, while the second line stays empty.
    EXPECT_EQ (menuText (menuId (1, easy1Item + 2)),
               "Easy Parameter 3 : " + (juce::String (c.name).isEmpty() ? juce::String ("---") : juce::String (c.name)));
}

const AssignmentCase assignmentCases[] {
    { 0, "Cutoff" }, { 1, "Res" }, { 2, "" }, { 500, "" }, { -3, "" },
};

INSTANTIATE_TEST_SUITE_P (Assignments, MultiControlAssignments, ::testing::ValuesIn (assignmentCases));

//==============================================================================
TEST_F (MultiControlPage, HoldParksTheDepthAndLocksTheKnobUntilReleased)
{
    // Hold swaps values between two parameters. Switching on copies the depth, 0.8, to the stored
    // depth and leaves 0.5, no effect, in its place; switching off brings 0.8 back and resets the
    // stored depth to 0.5.
    open();
    processor.setParameter (PARAM_MULTI_DEPTH + 3, 0.8f);
    rebuild();
    HostEventLog host (processor);
    auto& knob = *view->multiDepthKnobs[3];
    auto& hold = *view->multiOnButtons[3];

    click (hold);
    EXPECT_EQ (processor.getParameter (PARAM_MULTI_ON + 3), 1.0f);
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MULTI_STORED_DEPTH + 3), 0.8f);
    EXPECT_EQ (processor.getParameter (PARAM_MULTI_DEPTH + 3), 0.5f);
    EXPECT_TRUE (knob.locked);
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, PARAM_MULTI_ON + 3), 1);
    EXPECT_EQ (host.count (HostEventLog::Kind::end, PARAM_MULTI_ON + 3), 1);
    EXPECT_GE (host.count (HostEventLog::Kind::value, PARAM_MULTI_STORED_DEPTH + 3), 1) << "the host hears the parking";
    // Only the switch is something the user touched, so only it gets a begin and end pair.
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, PARAM_MULTI_DEPTH + 3), 0) << "no gesture around the parking";
    EXPECT_TRUE (processor.presetEdited);
    // The knob's own value is compared only after a tick, as the poll is what carries the parked
    // depth to it.
    view->timerCallback();
    EXPECT_EQ ((float) knob.getValue(), 0.5f) << "the poll shows the parked depth";

    // The locked knob ignores a drag.
    const float before = (float) knob.getValue();
    // An upward pull of 28 pixels, which would turn an unlocked knob.
    drag (knob, { 20.0f, 30.0f }, { 20.0f, 2.0f });
    EXPECT_EQ ((float) knob.getValue(), before);
    EXPECT_EQ (processor.getParameter (PARAM_MULTI_DEPTH + 3), 0.5f);

    click (hold);
    EXPECT_EQ (processor.getParameter (PARAM_MULTI_ON + 3), 0.0f);
    // The exact starting depth returns, which also shows that the drag on the locked knob left the
    // stored value alone.
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MULTI_DEPTH + 3), 0.8f);
    EXPECT_EQ (processor.getParameter (PARAM_MULTI_STORED_DEPTH + 3), 0.5f);
    EXPECT_FALSE (knob.locked);

    // The lock lives in the knob: a reopened editor shows the slot held but
    // its knob free.
    click (hold);
    open();
    EXPECT_TRUE (view->multiOnButtons[3]->getToggleState());
    EXPECT_FALSE (view->multiDepthKnobs[3]->locked);
}

//==============================================================================
struct NameCase
{
    const char* what;
    juce::String typed;
    juce::String stored;
};

class MultiControlNames : public MultiControlPage, public ::testing::WithParamInterface<NameCase> {};

TEST_P (MultiControlNames, TypingANameStoresItWithoutTellingTheHost)
{
    const auto& c = GetParam();
    open();
    // Cleared after opening, so only the typing could set it again.
    processor.presetEdited = false;

    typeName (1, c.typed);

    EXPECT_EQ (storedName (1), c.stored);
    EXPECT_EQ (storedName (0), "Multicontrol 1") << "the other names stay";
    EXPECT_FALSE (processor.presetEdited);
    rebuild();
    // After the rebuild the field is filled from the parameters, so it shows the shortened name
    // and not the text that was typed.
    EXPECT_EQ (view->multiNameEditors[1]->getText(), c.stored);
}

// A typed name keeps 23 characters, one fewer than the 24 a rebuild can read, and so leaves room
// for an ending 0. The accented letter has code 233, which is below 256, yet it still cuts the
// name to "Caf". An empty name stays empty and does not fall back to the default.
const NameCase nameCases[] {
    { "plain", "Filter Sweep", "Filter Sweep" },
    { "30 characters keep 23", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVW" },
    { "an accented letter ends it", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Pad")), "Caf" },
    { "empty", "", "" },
};

INSTANTIATE_TEST_SUITE_P (Names, MultiControlNames, ::testing::ValuesIn (nameCases),
                          [] (const auto& info) { return "case" + std::to_string (info.index); });

// storedName reads up to the first 0, so the result "Lo" requires the third place, which held 'n',
// to have been overwritten with 0.
TEST_F (MultiControlPage, AShorterNameLeavesNoTailOfTheLongerOne)
{
    open();
    typeName (2, "Long multicontrol name");
    typeName (2, "Lo");
    EXPECT_EQ (storedName (2), "Lo");
}

//==============================================================================
TEST_F (MultiControlPage, MovingAFaderMovesItsTargetsByTheirDepths)
{
    open();
    // Multi-control 1 (slots 4 to 7): layer 1's volume up, layer 2's pan
    // down. A slot starts from its target's value when it is chosen.
    const int volume = layerBase (0) + LAYER_VOLUME, pan = layerBase (1) + LAYER_PAN;
    // The targets get their values before the slots are chosen, because those values become the
    // starting points that the fader moves them away from.
    processor.setParameter (volume, 0.2f);
    processor.setParameter (pan, 0.5f);
    chooseTarget (4, menuId (0, volumeItem));
    chooseTarget (5, menuId (1, panItem));
    processor.setParameter (PARAM_MULTI_DEPTH + 4, 0.8f);
    processor.setParameter (PARAM_MULTI_DEPTH + 5, 0.25f);
    // Brings the widgets in line with the depths just written, before the fader is touched.
    rebuild();
    HostEventLog host (processor);

    auto& fader = *view->multiFaders[1];
    const float h = (float) fader.getHeight();
    // Starts near the bottom, where a fader at 0 has its handle, and ends halfway up.
    drag (fader, { 20.0f, h - 4.0f }, { 20.0f, h * 0.5f });

    const float moved = processor.getParameter (PARAM_MULTI_FADER + 1);
    // The exact fader value depends on pixel geometry, so it is only bounded here, and the target
    // values below are computed from whatever was reached.
    ASSERT_GT (moved, 0.2f);
    ASSERT_LT (moved, 0.8f);
    EXPECT_FLOAT_EQ (moved, (float) fader.getValue());
    // A target moves by 2 * (depth - 0.5) * fader. Depth 0.8 gives +0.6 and depth 0.25 gives -0.5.
    // With the fader at 0.5, volume would be 0.2 + 0.3 = 0.5 and pan 0.5 - 0.25 = 0.25. Both stay
    // within 0 to 1 over the full travel, so no clamping disturbs the check.
    EXPECT_NEAR (processor.getParameter (volume), 0.2f + 0.6f * moved, 1.0e-5f);
    EXPECT_NEAR (processor.getParameter (pan), 0.5f - 0.5f * moved, 1.0e-5f);
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, PARAM_MULTI_FADER + 1), 1);
    EXPECT_EQ (host.count (HostEventLog::Kind::end, PARAM_MULTI_FADER + 1), 1);

    // A double-click returns the fader, and the targets, to where they began.
    fader.mouseDoubleClick (eventOn (fader, { 20.0f, 20.0f }, M::leftButtonModifier));
    EXPECT_EQ (processor.getParameter (PARAM_MULTI_FADER + 1), 0.0f);
    // The targets are compared with a tolerance because they are computed in floating point, while
    // the fader is set to exactly 0.
    EXPECT_NEAR (processor.getParameter (volume), 0.2f, 1.0e-5f);
    EXPECT_NEAR (processor.getParameter (pan), 0.5f, 1.0e-5f);
}

//==============================================================================
// A fader rests at 0, a depth knob at 0.5 (no effect); a double-click or an
// Alt-click brings either back there.
struct RestCase
{
    // True tests a fader, false a depth knob.
    bool fader;
    bool altClick;
};

class MultiControlRest : public MultiControlPage, public ::testing::WithParamInterface<RestCase> {};

TEST_P (MultiControlRest, DoubleClickOrAltClickReturnsToRest)
{
    const auto& c = GetParam();
    // Both controls start away from rest, so the gesture has something to undo.
    processor.setParameter (PARAM_MULTI_FADER + 2, 0.6f);
    processor.setParameter (PARAM_MULTI_DEPTH + 10, 0.9f);
    open();
    // The casts give both branches the common base type; the mouse handlers are virtual, so the
    // widget's own overrides still run.
    juce::Slider& control = c.fader ? (juce::Slider&) *view->multiFaders[2] : (juce::Slider&) *view->multiDepthKnobs[10];
    const int index = c.fader ? PARAM_MULTI_FADER + 2 : PARAM_MULTI_DEPTH + 10;

    if (c.altClick)
    {
        control.mouseDown (eventOn (control, { 10.0f, 10.0f }, M (M::leftButtonModifier | M::altModifier)));
        // Alt is still held when the button comes up, as it would be in a real Alt-click.
        control.mouseUp (eventOn (control, { 10.0f, 10.0f }, M (M::altModifier)));
    }
    else
    {
        control.mouseDoubleClick (eventOn (control, { 10.0f, 10.0f }, M::leftButtonModifier));
    }

    EXPECT_EQ (processor.getParameter (index), c.fader ? 0.0f : 0.5f);
}

// The four combinations of control and gesture.
const RestCase restCases[] { { true, false }, { true, true }, { false, false }, { false, true } };

INSTANTIATE_TEST_SUITE_P (Controls, MultiControlRest, ::testing::ValuesIn (restCases));

} // namespace multiControlPageTest
