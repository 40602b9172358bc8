/*
 * Drives the effects page with synthetic mouse events and compares three things: the stored
 * parameters, the events the host receives and the controls that are children of the view. A test
 * first writes the parameters it needs, then calls open(), which builds a SubhostView from them,
 * and then acts on the controls. A HostEventLog is created after that setup, so it holds the
 * events of the tested action alone. The control arrays group the four units by kind, so unit u
 * has its control of kind k at 4 * k + u.
 */
#include <gtest/gtest.h>

#include "editor/FxLayout.h"
#include "editor/SubhostView.h"
#include "layerui/VirtualInstrumentUI.h"
#include "params/ParameterIndex.h"
#include "support/MessageLoop.h"
#include "support/ComponentProbe.h"
#include "support/ProcessorFixture.h"
#include "widgets/CBitmap.h"
#include "widgets/clampaDisplay.h"
#include "widgets/myBgMenu.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel.h"
#include "widgets/myOnOff.h"

#include "editor/TEQScreen.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The effects page of the main view on a real processor: what choosing an
// effect type through the type menu writes and shows, the page's children,
// knob drags and the host's gestures, the controls as a rebuild sets them
// from the parameters, and where the controls sit at the window scales.

namespace effectsPageTest
{

using M = juce::ModifierKeys;
using Kind = HostEventLog::Kind;

constexpr float effectsPage = 0.1f;
// A type number t is stored in the parameter as t / 32 and has the menu id t + 1, so this one is
// 26 / 32 and id 27.
constexpr int clampa = 26;
const char* const volumeStrip = "small_knobs_vol__137_frames_png";
const char* const panStrip = "small_knobs_pan__137_frames_png";

// Leave downAt out for a press; a drag or release passes the point of its press, so that the
// distance is measured from there.
juce::MouseEvent viewEvent (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                            std::optional<juce::Point<float>> downAt = {})
{
    return ComponentProbe::mouseAt (target, at, mods, downAt);
}

// The first 12 entries are volume, mix and pan for the four units; after them come four entries
// per effect parameter. Units count from 0 and p from 1, so unit 1 with p = 4 is 12 + 4 * 3 + 1 =
// 25, and the last index is 51.
int effectKnob (int unit, int p) { return 12 + 4 * (p - 1) + unit; } // index into fxKnobs and fxKnobLabels

// Holds the view under test and the helpers that open it, look through its children and work a
// type menu.
class EffectsPage : public ProcessorFixture
{
protected:
    // The scale and the page are set before the view is constructed, so that it is built for them.
    // Parameters a test wants to see on the page must be written before this call as well. The
    // returned reference lasts until the next open() or the end of the test.
    SubhostView& open (float scale = 0.5f)
    {
        processor.setScale (scale);
        processor.currentView = effectsPage;
        view = std::make_unique<SubhostView> (&processor);
        return *view;
    }

    // A control that the page leaves out may be a null pointer or a component without this parent;
    // both count as not shown.
    bool isChild (const juce::Component* c) const { return c != nullptr && c->getParentComponent() == view.get(); }

    // The children that the effects page adds after the layer strips.
    std::vector<juce::Component*> pageChildren() const
    {
        std::vector<juce::Component*> list;
        bool afterStrips = false;
        for (auto* c : view->getChildren())
        {
            // Tested before the flag is raised below, so the last strip itself stays out of the
            // list. This relies on the last entry of instrumentUIs being the last strip added to
            // the view.
            if (afterStrips)
                list.push_back (c);
            if (c == view->instrumentUIs.back().get())
                afterStrips = true;
        }
        return list;
    }

    // Opens the unit's type menu with a left press and picks the type from
    // the list the dialogs show.
    void chooseType (int unit, int type)
    {
        // A log of its own, so that an earlier write of the same type parameter cannot end the
        // wait below.
        HostEventLog host (processor);
        const auto shownBefore = dialogs.shown().size();
        // Queued before the press, because the answer has to be waiting when the menu opens. Item
        // ids start at 1, as JUCE keeps 0 for no choice.
        dialogs.queueMenuChoice (type + 1);
        auto& menu = *view->fxTypeMenus[(size_t) unit];
        menu.mouseDown (viewEvent (menu, { 3.0f, 3.0f }, M::leftButtonModifier));
        // The choice arrives through the message loop, so the loop runs until the type reaches the
        // host. A failed ASSERT here leaves this helper but not the calling test, whose own checks
        // still run.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return host.count (Kind::value, PARAM_FX_TYPE + unit) > 0; }));
        ASSERT_EQ (dialogs.shown().size(), shownBefore + 1);
    }

    // Belongs to the derived fixture, so it is destroyed before the members of ProcessorFixture;
    // the view was given a pointer to the processor.
    std::unique_ptr<SubhostView> view;
};

//==============================================================================
// Choosing a type: the unit is switched on, the type's thirteen defaults are
// loaded, and the rebuilt page names and shows the knobs the type uses.

struct TypeChoice
{
    const char* what;
    int unit;
    int before; // the unit's type when the page opens
    int type;
    std::array<float, 10> defaults;       // p1..p10 as the type loads them
    std::array<const char*, 10> captions; // "-": the knob is not shown
    std::vector<int> centredKnobs;        // effect parameters drawn with the centred strip
};

// GoogleTest finds this by the argument's type and prints the row's name in its messages in place
// of the raw bytes.
void PrintTo (const TypeChoice& row, std::ostream* os) { *os << row.what; }

class EffectTypeChoices : public EffectsPage, public ::testing::WithParamInterface<TypeChoice> {};

TEST_P (EffectTypeChoices, LoadTheTypeDefaultsAndRelabelTheUnit)
{
    const auto& row = GetParam();
    // Dividing by 32 is exact in binary floating point, so the type values can be compared with
    // EXPECT_EQ here and below.
    processor.setParameter (PARAM_FX_TYPE + row.unit, (float) row.before / 32.0f);
    // No row has 0.33 among its defaults, so a parameter that the type failed to load would stand
    // out, even where the default is 0.
    for (int p = 1; p <= 10; ++p)
        processor.setParameter (FxLayout::effectParameter (row.unit, p), 0.33f);
    // Starts switched off, so that the switch seen on afterwards comes from the choice.
    processor.setParameter (PARAM_FX_ON + row.unit, 0.0f);
    open();
    // Cleared after the setup, so that the flag checked below can only have been raised by the
    // choice.
    processor.presetEdited = false;
    HostEventLog host (processor);

    chooseType (row.unit, row.type);

    // Every write reaches the host, none inside a gesture.
    const int u = row.unit;
    // Volume, mix and pan with p1 to p10 make up the thirteen defaults; the type and the switch
    // bring the writes to fifteen, one for each parameter.
    const std::vector<std::pair<int, float>> written {
        { PARAM_FX_TYPE + u, (float) row.type / 32.0f }, { PARAM_FX_ON + u, 1.0f }, { PARAM_FX_VOLUME + u, 0.75f },
        { PARAM_FX_MIX + u, 1.0f }, { PARAM_FX_PAN + u, 0.5f } };
    for (const auto& [index, value] : written)
    {
        EXPECT_EQ (stored (index), value) << index;
        EXPECT_EQ (host.count (Kind::value, index), 1) << index;
    }
    for (int p = 1; p <= 10; ++p)
    {
        const int index = FxLayout::effectParameter (u, p);
        EXPECT_EQ (stored (index), row.defaults[(size_t) (p - 1)]) << "p" << p;
        EXPECT_EQ (host.count (Kind::value, index), 1) << "p" << p;
    }
    for (const auto& e : host.events)
        EXPECT_EQ (e.kind, Kind::value) << "no gesture around a type's defaults";
    EXPECT_TRUE (processor.presetEdited);

    // The rebuilt page.
    auto& v = *view;
    EXPECT_EQ (v.fxTypeMenus[(size_t) u]->getSelectedId(), row.type + 1);
    EXPECT_TRUE (v.fxOnButtons[(size_t) u]->getToggleState());
    // Volume, mix and pan stay on the page for every type, None included.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE (isChild (v.fxKnobs[(size_t) (4 * k + u)].get()) && isChild (v.fxKnobLabels[(size_t) (4 * k + u)].get()));

    for (int p = 1; p <= 10; ++p)
    {
        SCOPED_TRACE ("p" + std::to_string (p));
        const auto i = (size_t) effectKnob (u, p);
        const juce::String caption (row.captions[(size_t) (p - 1)]);
        // A hidden parameter has still been written above: Mono Delay shows no p9 and p10 but
        // loads 0 into both.
        const bool shown = caption != "-";
        EXPECT_EQ (isChild (v.fxKnobs[i].get()), shown);
        EXPECT_EQ (isChild (v.fxKnobLabels[i].get()), shown);
        if (! shown)
            continue;

        EXPECT_EQ (v.fxKnobLabels[i]->getText(), caption);
        const bool centred = std::find (row.centredKnobs.begin(), row.centredKnobs.end(), p) != row.centredKnobs.end();
        // Compares addresses, not pixels: the knob has to point at the image the view holds under
        // that name.
        EXPECT_EQ (v.fxKnobs[i]->filmstrip, &v.image (centred ? panStrip : volumeStrip)->getImage());

        // A double-click now brings the knob back to the type's default.
        EXPECT_TRUE (v.fxKnobs[i]->isDoubleClickReturnEnabled());
        // The slider works in double, so its values are brought back to float before the exact
        // comparison.
        EXPECT_EQ ((float) v.fxKnobs[i]->getDoubleClickReturnValue(), row.defaults[(size_t) (p - 1)]);
        EXPECT_EQ ((float) v.fxKnobs[i]->getValue(), row.defaults[(size_t) (p - 1)]);
    }

    // Each unit has two displays, at u and 4 + u, so unit 2 uses entries 2 and 6.
    EXPECT_EQ (isChild (v.clampaDisplays[(size_t) u].get()), row.type == clampa);
    EXPECT_EQ (isChild (v.clampaDisplays[(size_t) (4 + u)].get()), row.type == clampa);
}

// The rows cover both ends of the list, None at 0 and AutoWah at 32, which is stored as 1.0. The
// Filter row opens with Clampa in place, so it also checks that the two displays leave the page
// when the type changes.
const TypeChoice typeChoices[] {
    { "None switches the unit on and shows no effect knob", 0, 16, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
      { "-", "-", "-", "-", "-", "-", "-", "-", "-", "-" }, {} },
    { "Mono Delay", 0, 0, 1, { 0.54f, 1, 0.6f, 0.92f, 0.19f, 0, 0, 0, 0, 0 },
      { "Length", "Sync", "Feedback", "LP Filter", "HP Filter", "Widen", "Mod Amt", "Mod Speed", "-", "-" }, { 3 } },
    { "Comb Filter", 1, 2, 5, { 0.1f, 0.75f, 0, 0, 0.75f, 0.5f, 0, 0, 0, 0 },
      { "Freq 1", "Feed 1", "Mod Amt 1", "Mod Spd 1", "Freq 2", "Feed 2", "Mod Amt 2", "Mod Spd 2", "-", "-" },
      { 2, 6 } },
    { "Clampa empties the gate patterns and shows its two displays", 2, 6, clampa,
      { 0.46f, 0.7f, 0, 0, 0, 0, 0, 0, 0, 0 }, { "Speed", "Smooth", "Mode", "Sync", "Swing", "-", "-", "-", "-", "-" },
      {} },
    { "Filter uses all ten knobs", 3, clampa, 29, { 0, 0, 0.5f, 0, 0, 0, 0.5f, 0.5f, 1, 0 },
      { "Type", "Distort", "Frequency", "Q", "Vowel", "Wave", "LFO Amt", "LFO Spd", "Sync", "Mod Whl" }, { 10 } },
    { "AutoWah, the last item", 1, 0, 32, { 0, 0.25f, 1, 0.5f, 0.2f, 0.25f, 0, 0, 0, 0 },
      { "Type", "Low Freq", "High Freq", "Amount", "Q", "Smooth", "-", "-", "-", "-" }, {} },
};

INSTANTIATE_TEST_SUITE_P (Types, EffectTypeChoices, ::testing::ValuesIn (typeChoices));

TEST_F (EffectsPage, AMenuClearedFromCodeChoosesNoTypeAndWritesNothing)
{
    // A type other than None, so that the menu opens with an item selected and clearing it is a
    // real change.
    processor.setParameter (PARAM_FX_TYPE + 2, 5.0f / 32.0f);
    open();
    const auto before = storedValues();
    HostEventLog host (processor);
    auto& menu = *view->fxTypeMenus[2];

    // The synchronous notification runs the menu's listeners before the call returns, so the
    // checks below need no message loop. With nothing selected the item index is -1, which must
    // not be taken for a type and stored as -1 / 32.
    menu.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (menu.getSelectedItemIndex(), -1);
    menu.clear (juce::sendNotificationSync);

    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_TRUE (host.events.empty());
}

//==============================================================================

TEST_F (EffectsPage, AddsEachUnitsSetAfterTheStripsThenTheMasterEq)
{
    // Unit 0 None, 1 Clampa, 2 Filter (ten knobs), 3 Ring-Mod (three).
    const int types[] { 0, clampa, 29, 15 };
    const std::vector<int> shownParameters[] { {}, { 1, 2, 3, 4, 5 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, { 1, 2, 3 } };
    for (int u = 0; u < 4; ++u)
        processor.setParameter (PARAM_FX_TYPE + u, (float) types[u] / 32.0f);
    open();
    auto& v = *view;

    // The order counts as much as the membership, since JUCE paints later children over earlier
    // ones. Each unit's set is complete before the next unit begins.
    std::vector<juce::Component*> expected;
    for (size_t u = 0; u < 4; ++u)
    {
        expected.push_back (v.fxOnButtons[u].get());
        expected.push_back (v.fxTypeMenus[u].get());
        // Knobs and captions follow different orders: unit 1 adds knobs 1, 9, 5 but captions 1, 5,
        // 9.
        for (size_t k : { 0, 2, 1 }) // volume, pan, mix
            expected.push_back (v.fxKnobs[4 * k + u].get());
        for (size_t k : { 0, 1, 2 }) // "Vol", "Mix", "Pan"
            expected.push_back (v.fxKnobLabels[4 * k + u].get());
        if (types[u] == clampa)
        {
            expected.push_back (v.clampaDisplays[u].get());
            expected.push_back (v.clampaDisplays[4 + u].get());
        }
        // For effect parameters the caption comes before its knob, the reverse of the three
        // controls above.
        for (int p : shownParameters[u])
        {
            expected.push_back (v.fxKnobLabels[(size_t) effectKnob ((int) u, p)].get());
            expected.push_back (v.fxKnobs[(size_t) effectKnob ((int) u, p)].get());
        }
    }
    // The master EQ follows all four units and is there whatever their types are.
    expected.push_back (v.masterEqScreen.get());
    for (auto& b : v.masterEqButtons)
        expected.push_back (b.get());
    for (auto& k : v.masterEqKnobs)
        expected.push_back (k.get());

    EXPECT_EQ (pageChildren(), expected);
    for (auto* c : pageChildren())
        EXPECT_TRUE (c->isVisible());

    EXPECT_EQ (v.fxKnobLabels[0]->getText(), "Vol");
    EXPECT_EQ (v.fxKnobLabels[4]->getText(), "Mix");
    EXPECT_EQ (v.fxKnobLabels[8]->getText(), "Pan");

    // Another page leaves every effects control out.
    juce::Component& layersButton = *v.pageButtons[0];
    // The press alone changes the page, and does so before the call returns; no release is sent.
    layersButton.mouseDown (viewEvent (layersButton, { 3.0f, 3.0f }, M::leftButtonModifier));
    EXPECT_EQ (v.page, 0);
    EXPECT_TRUE (pageChildren().empty());
}

//==============================================================================
// Knob drags: one gesture per drag around every write.

struct KnobDrag
{
    const char* what;
    // A function rather than a pointer, because the table is filled before any view exists. The
    // test calls it after open().
    std::function<myKnob&(SubhostView&)> knob;
    int parameter;
};

void PrintTo (const KnobDrag& row, std::ostream* os) { *os << row.what; }

class EffectsKnobDrags : public EffectsPage, public ::testing::WithParamInterface<KnobDrag> {};

TEST_P (EffectsKnobDrags, WriteThroughTheHostInsideOneGesture)
{
    const auto& row = GetParam();
    // Without a type that shows p4, the knob of the first row would not be on the page.
    processor.setParameter (PARAM_FX_TYPE + 1, 1.0f / 32.0f); // Mono Delay: p1..p8 shown
    // The middle of the range leaves the knob room to rise during the upward drag.
    processor.setParameter (row.parameter, 0.5f);
    open();
    auto& knob = row.knob (*view);
    ASSERT_TRUE (isChild (&knob));
    processor.presetEdited = false;
    HostEventLog host (processor);

    const juce::Point<float> down (10.0f, 10.0f);
    knob.mouseDown (viewEvent (knob, down, M::leftButtonModifier));
    // The pointer moves up 8 pixels a step, to y = 2, -6, -14 and -22, and is released where the
    // last step ended. Moving up raises the value.
    for (int step = 1; step <= 4; ++step)
        knob.mouseDrag (viewEvent (knob, { 10.0f, 10.0f - 8.0f * (float) step }, M::leftButtonModifier, down));
    knob.mouseUp (viewEvent (knob, { 10.0f, -22.0f }, M(), down));

    // Stops the test on an empty log, since front() and back() need at least one event.
    ASSERT_FALSE (host.events.empty());
    EXPECT_EQ (host.events.front().kind, Kind::begin);
    EXPECT_EQ (host.events.back().kind, Kind::end);
    EXPECT_EQ (host.count (Kind::begin, row.parameter), 1);
    EXPECT_EQ (host.count (Kind::end, row.parameter), 1);
    // How many values a drag writes depends on the movement, so just the minimum is fixed; begin
    // and end must occur exactly once.
    EXPECT_GE (host.count (Kind::value, row.parameter), 1);
    for (const auto& e : host.events)
        EXPECT_EQ (e.index, row.parameter);
    EXPECT_GT (processor.getParameter (row.parameter), 0.5f);
    EXPECT_EQ (processor.getParameter (row.parameter), (float) knob.getValue());
    EXPECT_TRUE (processor.presetEdited);
}

// Units count from 0 here and EQ bands from 1. The unit 1 mix knob is 4 * 1 + 1 = 5. The EQ knobs
// come in threes per band, with Q second and gain third, so the Q of band 2 is 3 * 1 + 1 = 4.
const KnobDrag knobDrags[] {
    { "unit 1 effect parameter 4", [] (SubhostView& v) -> myKnob& { return *v.fxKnobs[(size_t) effectKnob (1, 4)]; },
      FxLayout::effectParameter (1, 4) },
    { "unit 1 mix", [] (SubhostView& v) -> myKnob& { return *v.fxKnobs[5]; }, PARAM_FX_MIX + 1 },
    { "master EQ band 2 Q", [] (SubhostView& v) -> myKnob& { return *v.masterEqKnobs[4]; }, 1307 },
    { "master EQ high-pass frequency", [] (SubhostView& v) -> myKnob& { return *v.masterEqKnobs[10]; }, 1316 },
};

INSTANTIATE_TEST_SUITE_P (Knobs, EffectsKnobDrags, ::testing::ValuesIn (knobDrags));

TEST_F (EffectsPage, SwitchClicksAreGesturesOfTheirOwn)
{
    open();
    HostEventLog host (processor);
    for (auto* button : { view->fxOnButtons[3].get(), view->masterEqButtons[4].get() })
    {
        const int index = button->paramIndex;
        // Read from the processor first, so the test holds whichever way the switch starts.
        const bool was = processor.getParameter (index) != 0.0f;
        juce::Component& c = *button; // the button's own handlers are protected
        c.mouseDown (viewEvent (c, { 3.0f, 3.0f }, M::leftButtonModifier));
        c.mouseUp (viewEvent (c, { 3.0f, 3.0f }, M()));
        EXPECT_EQ (processor.getParameter (index) != 0.0f, ! was) << index;
        EXPECT_EQ (host.count (Kind::begin, index), 1) << index;
        EXPECT_EQ (host.count (Kind::end, index), 1) << index;
    }
}

//==============================================================================

TEST_F (EffectsPage, ARebuildSetsTheControlsFromTheParameters)
{
    processor.setParameter (PARAM_FX_ON + 1, 1.0f);
    processor.setParameter (PARAM_FX_ON + 2, 0.0f);
    processor.setParameter (PARAM_FX_TYPE + 1, 1.0f);    // AutoWah, the last type
    processor.setParameter (PARAM_FX_TYPE + 2, 0.999f);  // trunc (31.968): WahWah Delay
    processor.setParameter (PARAM_FX_VOLUME + 1, 0.3f);
    processor.setParameter (FxLayout::effectParameter (1, 2), 0.42f);
    processor.setParameter (FxLayout::effectParameter (2, 10), 0.61f);
    processor.setParameter (1300, 1.0f);
    processor.setParameter (1305, 0.0f);
    processor.setParameter (1311, 0.37f);
    open();
    auto& v = *view;

    EXPECT_TRUE (v.fxOnButtons[1]->getToggleState());
    EXPECT_FALSE (v.fxOnButtons[2]->getToggleState());
    EXPECT_EQ (v.fxTypeMenus[1]->getSelectedId(), 33);
    // The stored value is cut, not rounded: 31.968 gives type 31 and id 32. Rounding would give
    // type 32, the AutoWah that unit 1 shows.
    EXPECT_EQ (v.fxTypeMenus[2]->getSelectedId(), 32);
    EXPECT_EQ (v.fxTypeMenus[2]->getText(), "WahWah Delay");

    const struct { myKnob* knob; float value; } knobs[] {
        { v.fxKnobs[1].get(), 0.3f } /* unit 1 volume */, { v.fxKnobs[(size_t) effectKnob (1, 2)].get(), 0.42f },
        { v.fxKnobs[(size_t) effectKnob (2, 10)].get(), 0.61f }, { v.masterEqKnobs[7].get(), 0.37f } };
    for (const auto& k : knobs)
    {
        EXPECT_TRUE (isChild (k.knob)) << k.knob->paramIndex;
        EXPECT_EQ ((float) k.knob->getValue(), k.value) << k.knob->paramIndex;
        // A rebuild makes the current value the one a double-click returns to. For unit 1, p2 that
        // is 0.42, not the 0.25 that choosing AutoWah would load.
        EXPECT_EQ ((float) k.knob->getDoubleClickReturnValue(), k.value) << k.knob->paramIndex;
    }
    EXPECT_TRUE (v.masterEqButtons[0]->getToggleState());
    EXPECT_FALSE (v.masterEqButtons[2]->getToggleState());

    // A host change of a type leaves the menu and captions until the next
    // rebuild; the unit's knobs follow their parameters meanwhile.
    processor.guiRebuildRequest = false; // none pending from the processor's start
    // Goes through the host's parameter object, as automation does, and not through the type menu,
    // so no defaults are loaded.
    hostParameter (PARAM_FX_TYPE + 1).setValueNotifyingHost (26.0f / 32.0f);
    hostParameter (FxLayout::effectParameter (1, 2)).setValueNotifyingHost (0.8f);
    // Called directly, so the test does not wait for the timer. This refreshes the knob values but
    // leaves the children as they are.
    v.timerCallback();
    EXPECT_EQ (v.fxTypeMenus[1]->getSelectedId(), 33);
    EXPECT_EQ (v.fxKnobLabels[(size_t) effectKnob (1, 2)]->getText(), "Low Freq");
    EXPECT_EQ ((float) v.fxKnobs[(size_t) effectKnob (1, 2)]->getValue(), 0.8f);
    EXPECT_FALSE (isChild (v.clampaDisplays[1].get()));

    // The rebuild reads the type again: 26 / 32 is Clampa, so the id becomes 27, p2 is captioned
    // Smooth and the displays appear.
    v.showFrontGUI();
    EXPECT_EQ (v.fxTypeMenus[1]->getSelectedId(), 27);
    EXPECT_EQ (v.fxKnobLabels[(size_t) effectKnob (1, 2)]->getText(), "Smooth");
    EXPECT_TRUE (isChild (v.clampaDisplays[1].get()));
}

//==============================================================================
// Where controls built by steps sit: every term of a position is rounded by
// itself, so at 125 % the unit's left edges differ from rounding the sum.

struct Placement
{
    const char* what;
    float scale;
    // Returns the common base class, so that switches, menus, captions, knobs and displays fit in
    // one table.
    std::function<juce::Component*(SubhostView&)> control;
    juce::Rectangle<int> expected; // width and height 0: not checked
};

void PrintTo (const Placement& row, std::ostream* os) { *os << row.what << " at " << row.scale; }

class EffectsPlacements : public EffectsPage, public ::testing::WithParamInterface<Placement> {};

TEST_P (EffectsPlacements, SitWhereTheirTermsAddUp)
{
    const auto& row = GetParam();
    open (row.scale);
    const auto bounds = row.control (*view)->getBounds();
    // Checked for every row; the full comparison below is skipped for rows that give no size,
    // because isEmpty() is true when width or height is 0.
    EXPECT_EQ (bounds.getPosition(), row.expected.getPosition());
    if (! row.expected.isEmpty())
    {
        EXPECT_EQ (bounds, row.expected);
    }
}

using V = SubhostView;
// Positions and sizes at scale 1.0 are twice those at 0.5, except for the type menu's height. It
// loses one pixel row after scaling, so it is 16 - 1 = 15 and 32 - 1 = 31.
const Placement placements[] {
    { "unit 3 switch", 0.5f, [] (V& v) -> juce::Component* { return v.fxOnButtons[3].get(); }, { 811, 364, 20, 20 } },
    { "unit 3 switch", 1.0f, [] (V& v) -> juce::Component* { return v.fxOnButtons[3].get(); }, { 1622, 728, 40, 40 } },
    { "unit 0 switch, each term rounded", 0.625f, [] (V& v) -> juce::Component* { return v.fxOnButtons[0].get(); },
      { 608, 135, 0, 0 } },
    { "unit 1 type menu, a row shorter than its area", 0.5f,
      [] (V& v) -> juce::Component* { return v.fxTypeMenus[1].get(); }, { 804, 160, 100, 15 } },
    { "unit 1 type menu, a row shorter than its area", 1.0f,
      [] (V& v) -> juce::Component* { return v.fxTypeMenus[1].get(); }, { 1608, 320, 200, 31 } },
    { "unit 1 pan knob", 0.5f, [] (V& v) -> juce::Component* { return v.fxKnobs[9].get(); }, { 1021, 147, 47, 47 } },
    { "unit 1 pan knob", 1.0f, [] (V& v) -> juce::Component* { return v.fxKnobs[9].get(); }, { 2042, 294, 94, 94 } },
    { "unit 2 caption of parameter 8", 0.5f,
      [] (V& v) -> juce::Component* { return v.fxKnobLabels[(size_t) effectKnob (2, 8)].get(); }, { 592, 570, 50, 10 } },
    { "unit 2 caption of parameter 8", 1.0f,
      [] (V& v) -> juce::Component* { return v.fxKnobLabels[(size_t) effectKnob (2, 8)].get(); },
      { 1184, 1140, 100, 20 } },
    { "unit 3 second gate display", 0.5f, [] (V& v) -> juce::Component* { return v.clampaDisplays[7].get(); },
      { 844, 567, 164, 14 } },
    { "unit 3 second gate display", 1.0f, [] (V& v) -> juce::Component* { return v.clampaDisplays[7].get(); },
      { 1688, 1134, 328, 28 } },
    { "band 3 gain knob", 0.5f, [] (V& v) -> juce::Component* { return v.masterEqKnobs[8].get(); }, { 679, 708, 47, 47 } },
    { "band 3 gain knob", 1.0f, [] (V& v) -> juce::Component* { return v.masterEqKnobs[8].get(); },
      { 1358, 1416, 94, 94 } },
    { "high-pass switch", 1.0f, [] (V& v) -> juce::Component* { return v.masterEqButtons[5].get(); },
      { 986, 1444, 40, 40 } },
};

INSTANTIATE_TEST_SUITE_P (Scales, EffectsPlacements, ::testing::ValuesIn (placements));

// Needs no processor or view, as the bounds are worked out from the layout table alone.
TEST (EffectsLayout, TheMasterEqScreenSitsBelowTheUnits)
{
    const auto& screen = FxLayout::find (FxLayout::Kind::eqScreen, FxLayout::masterEq);
    // Stands in for the lookup of an image's size by name. It answers 0 x 0 for any name, so the
    // expected rectangles cannot come from an image.
    const auto noImages = [] (const char*) { return juce::Point<int>(); };
    EXPECT_EQ (FxLayout::bounds (screen, 0.5f, noImages), juce::Rectangle<int> (736, 632, 346, 122));
    EXPECT_EQ (FxLayout::bounds (screen, 1.0f, noImages), juce::Rectangle<int> (1472, 1264, 692, 244));
}

} // namespace effectsPageTest

