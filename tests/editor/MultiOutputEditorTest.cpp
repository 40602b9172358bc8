/*
 * Exercises the output routing controls of the editor by building real processors and editor
 * components, then inspecting child lists, bounds and menu items. Tests get a processor, a layer
 * strip or a main view from one fixture, which owns them until the test ends. A bus index b from 0
 * to 7 is stored as the parameter value b / 7 and listed in a menu as item id b + 1. Values reach
 * the menus when a page is built or rebuilt, and menu choices travel back as logged host events.
 * Setup writes therefore come before a HostEventLog is created, so that the log holds only what
 * the tested step causes.
 */
#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "layerui/VirtualInstrumentUI.h"
#include "params/ParameterIndex.h"
#include "plugin/OutputBuses.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/MultiOutputProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/SavedDeviceSetup.h"
#include "widgets/myBgMenu.h"
#include "widgets/myButton.h"
#include "widgets/myIntBox.h"
#include "widgets/myLabelB.h"

#include <algorithm>
#include <memory>
#include <vector>

// What the multi-output plug-in's editor has that the application's lacks:
// the layer header's output selector, the effects page's four output menus
// with their "OUTPUT" captions, the "MULTI" label on every page, and no tempo
// box, tap key or CPU figure. Menus are driven with real mouse presses and
// answered through the scripted dialogs.

namespace multiOutputEditorTest
{

using M = juce::ModifierKeys;
using Kind = HostEventLog::Kind;

// Values for currentView, which has to be set before a page is built or shown.
constexpr float layersPage = 0.0f, effectsPage = 0.1f, managerPage = 0.2f, multiControlPage = 0.3f;

int layerRouting (int L) { return layerBase (L) + LAYER_OUTPUT_BUS; }

std::vector<juce::Component*> childrenOf (const juce::Component& parent)
{
    std::vector<juce::Component*> list;
    for (auto* c : parent.getChildren())
        list.push_back (c);
    return list;
}

// Gives the position in the child list, or -1 for a component that is not a child, null included.
// An absent neighbour would turn "index + 1" into 0, so the order checks are paired with isChildOf
// checks on the control itself.
int indexOf (const juce::Component& parent, const juce::Component* c)
{
    const auto list = childrenOf (parent);
    const auto found = std::find (list.begin(), list.end(), c);
    return found == list.end() ? -1 : (int) (found - list.begin());
}

// Null counts as not being a child, so the "is not shown" checks hold both for a control that was
// never created and for one that exists but is off the page.
bool isChildOf (const juce::Component& parent, const juce::Component* c)
{
    return c != nullptr && c->getParentComponent() == &parent;
}

std::vector<juce::String> itemTexts (const juce::ComboBox& menu)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < menu.getNumItems(); ++i)
    {
        // Ids run from 1 because JUCE keeps id 0 for "nothing selected". The tests rely on this
        // when they pick bus b with id b + 1.
        EXPECT_EQ (menu.getItemId (i), i + 1);
        texts.push_back (menu.getItemText (i));
    }
    return texts;
}

// The position in this list is the bus index: "3-4" is bus 1 and stands for the value 1 / 7,
// "15-16" is bus 7 and stands for 1.
const std::vector<juce::String> busNames { "STEREO", "3-4", "5-6", "7-8", "9-10", "11-12", "13-14", "15-16" };

// The right end of what a bitmap-font caption draws: its last glyph.
int drawnRight (const myLabelB& label)
{
    // Neighbouring glyphs overlap, so the step between them is smaller than the glyph width. With
    // an assumed width of 24 at scale 1 the step is 17, the sixth glyph starts at 5 * 17 = 85, and
    // the text ends 85 + 22 = 107 pixels right of the label's x.
    const float pitch = (float) label.glyphWidth - 7.0f * label.scale;
    const int lastGlyph = (int) (pitch * (float) (label.charCount - 1));
    return label.getX() + lastGlyph + (int) ((float) label.glyphWidth - 2.0f * label.scale);
}

class MultiOutputEditor : public ::testing::Test
{
protected:
    ~MultiOutputEditor() override
    {
        // Views and strips hold pointers to the processors and layers, so they go first. The
        // hosted plug-ins are then released while the processors that own their layers still
        // exist.
        views.clear();
        strips.clear();
        for (auto& p : processors)
            for (int L = 0; L < NUM_LAYERS; ++L)
                p->getLayer (L)->hostedPlugin.reset();
    }

    // A processor of either deliverable at a window scale, timers stopped.
    PluginProcessor& make (bool multiOutput, float scale = 0.5f)
    {
        if (multiOutput)
            processors.push_back (std::make_unique<MultiOutputProcessor>());
        else
            processors.push_back (std::make_unique<PluginProcessor>());

        auto& p = *processors.back();
        // Confirms that the class chosen above really carries the matching build flag, since the
        // rest of a test depends on it.
        EXPECT_EQ (p.multiOutputBuild, multiOutput);
        // choose() runs the message loop, where running timers would fire and could change state
        // between a step and its checks.
        p.stopTimer();
        for (int L = 0; L < NUM_LAYERS; ++L)
            p.getLayer (L)->stopTimer();
        // The scale is set before any strip or view exists, so their first layout already uses it
        // and bounds can be read straight after construction.
        p.setScale (scale);
        return p;
    }

    VirtualInstrumentUI& strip (PluginProcessor& p, int L)
    {
        // The page is chosen before construction because tests read the strip's controls without a
        // further call to showInstrumentUI().
        p.currentView = layersPage;
        strips.push_back (std::make_unique<VirtualInstrumentUI> (p.getLayer (L), &p));
        return *strips.back();
    }

    SubhostView& view (PluginProcessor& p, float page)
    {
        // The constructor already shows the page in currentView, so a new view can be inspected at
        // once; later changes go through showPage().
        p.currentView = page;
        views.push_back (std::make_unique<SubhostView> (&p));
        return *views.back();
    }

    // Opens the menu with a real left press and picks the item through the
    // scripted dialogs; the menu opens asynchronously, as after a press.
    void choose (juce::ComboBox& menu, int id)
    {
        // The count is taken and the answer queued before the press, so the reply is ready when
        // the menu opens and the wait below can recognise this menu by the grown count.
        const auto before = dialogs.shown().size();
        dialogs.queueMenuChoice (id);
        menu.mouseDown (ComponentProbe::mouseAt (menu, { 3.0f, 3.0f }, M::leftButtonModifier));
        // A fatal assertion in a helper leaves only the helper: the calling test goes on to its
        // own checks after a timeout.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogs.shown().size() > before; }));
    }

    static void showPage (PluginProcessor& p, SubhostView& v, float page)
    {
        p.currentView = page;
        v.showFrontGUI();
    }

    // Members are destroyed in reverse order, so the temporary home, the dialogs and the device
    // setup outlive the processors declared after them.
    TempHome home;
    ScriptedDialogs dialogs;
    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::zeroed };
    // Holding the objects through unique_ptr keeps the references returned by make(), strip() and
    // view() valid when a vector grows.
    std::vector<std::unique_ptr<PluginProcessor>> processors;
    std::vector<std::unique_ptr<VirtualInstrumentUI>> strips;
    std::vector<std::unique_ptr<SubhostView>> views;
};

//==============================================================================
// The layer header's output selector.

TEST_F (MultiOutputEditor, TheLayerSelectorListsTheBusesAndEndsTheHeaderRow)
{
    auto& p = make (true);
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        SCOPED_TRACE (L);
        auto& s = strip (p, L);
        ASSERT_NE (s.outputMenu, nullptr);
        auto& menu = *s.outputMenu;

        // The component id is the parameter index written as text, so it differs from layer to
        // layer.
        EXPECT_EQ (menu.getComponentID(), juce::String (layerRouting (L)));
        EXPECT_EQ (menu.getName(), "bgmenu");
        EXPECT_EQ (itemTexts (menu), busNames);

        // Right after the MIDI channel menu, on every page of the layer.
        EXPECT_TRUE (isChildOf (s, &menu));
        EXPECT_TRUE (menu.isVisible());
        EXPECT_EQ (indexOf (s, &menu), indexOf (s, s.midiChannelMenu.get()) + 1);
        EXPECT_EQ (menu.getY(), s.midiChannelMenu->getY());
        EXPECT_GT (menu.getX(), s.midiChannelMenu->getRight());
    }
}

struct SelectorPlace
{
    float scale;
    int layer;
    juce::Rectangle<int> bounds;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the struct's
// namespace; it makes a failing row readable.
void PrintTo (const SelectorPlace& p, std::ostream* os) { *os << "scale " << p.scale << ", layer " << p.layer; }

class LayerSelectorPlaces : public MultiOutputEditor, public ::testing::WithParamInterface<SelectorPlace> {};

// Heights do not simply scale: 15 is 16 - 1 and 31 is 32 - 1. For layer 3, y is 101 instead of 160
// * 0.625 = 100, and 118 instead of 160 * 0.75 = 120, which is the correction noted below.
TEST_P (LayerSelectorPlaces, StandsWhereTheLayoutPutsIt)
{
    const auto& row = GetParam();
    auto& s = strip (make (true, row.scale), row.layer);
    ASSERT_NE (s.outputMenu, nullptr);
    EXPECT_EQ (s.outputMenu->getBounds(), row.bounds);
}

// One pixel less high than its picture; the lower layers' correction at the
// middle sizes moves it with the rest of the row.
INSTANTIATE_TEST_SUITE_P (FourScales, LayerSelectorPlaces,
                          ::testing::Values (SelectorPlace { 0.5f, 0, { 265, 80, 72, 15 } },
                                             SelectorPlace { 0.625f, 3, { 331, 101, 90, 19 } },
                                             SelectorPlace { 0.75f, 3, { 398, 118, 108, 23 } },
                                             SelectorPlace { 1.0f, 2, { 530, 160, 144, 31 } }));

TEST_F (MultiOutputEditor, TheLayerSelectorShowsTheBusOfTheValueWithoutWritingIt)
{
    // The item is the value times 7, rounded: 0.07 gives 0.49 and stays on bus 0, 0.08 gives 0.56
    // and moves to bus 1, and 0.5 gives 3.5 and lands on bus 4.
    const struct { float value; int item; } rows[] {
        { 0.0f, 0 }, { 0.07f, 0 }, { 0.08f, 1 }, { 2.0f / 7.0f, 2 }, { 0.5f, 4 }, { 6.0f / 7.0f, 6 }, { 1.0f, 7 },
    };

    auto& p = make (true);
    auto& s = strip (p, 1);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.value);
        p.setParameter (layerRouting (1), r.value);
        // The log starts after setParameter and the edited flag is cleared, so anything found
        // later comes from the rebuild alone.
        HostEventLog host (p);
        p.presetEdited = false;

        s.showInstrumentUI();

        EXPECT_EQ (s.outputMenu->getSelectedItemIndex(), r.item);
        EXPECT_EQ (s.outputMenu->getText(), busNames[(size_t) r.item]);
        // An exact comparison: a value between two buses, such as 0.07, must not be snapped to the
        // bus that the menu shows.
        EXPECT_EQ (p.getParameter (layerRouting (1)), r.value);
        EXPECT_TRUE (host.events.empty());
        EXPECT_FALSE (p.presetEdited);
    }
}

TEST_F (MultiOutputEditor, ChoosingABusOnALayerWritesItThroughTheHost)
{
    // Both ends of the list and two buses between them; id 3, for example, is bus 2 and must write
    // 2 / 7.
    const struct { int layer, id; float value; } rows[] {
        { 0, 1, 0.0f }, { 3, 8, 1.0f }, { 1, 3, 2.0f / 7.0f }, { 2, 5, 4.0f / 7.0f },
    };

    auto& p = make (true);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.layer);
        auto& s = strip (p, r.layer);
        // Bus 3 is not the target of any row, so each choice is a real change and has to produce
        // an event.
        p.setParameter (layerRouting (r.layer), 3.0f / 7.0f);
        s.showInstrumentUI();
        p.presetEdited = false;
        p.guiRebuildRequest = false;
        const auto before = childrenOf (s);
        HostEventLog host (p);

        choose (*s.outputMenu, r.id);

        EXPECT_EQ (p.getParameter (layerRouting (r.layer)), r.value);
        EXPECT_EQ (OutputBuses::busOfValue (p.getParameter (layerRouting (r.layer))), r.id - 1);
        // Exactly one event is allowed, so a second write or an additional event of another kind
        // would fail here.
        ASSERT_EQ (host.events.size(), 1u);
        EXPECT_EQ (host.events[0].kind, Kind::value);
        EXPECT_EQ (host.events[0].index, layerRouting (r.layer));
        EXPECT_EQ (host.events[0].value, r.value);
        EXPECT_TRUE (p.presetEdited);

        // The page stays as it was.
        EXPECT_FALSE (p.guiRebuildRequest.load());
        // Compares pointers and their order, so a control that was added, removed, replaced or
        // moved would show.
        EXPECT_EQ (childrenOf (s), before);
        EXPECT_EQ (s.outputMenu->getSelectedId(), r.id);
    }
}

TEST_F (MultiOutputEditor, AHostChangeShowsInTheLayerSelectorWhenThePageIsRebuilt)
{
    auto& p = make (true);
    auto& s = strip (p, 1);
    EXPECT_EQ (s.outputMenu->getText(), "3-4"); // layer 2's own bus

    // Changes the parameter from the host's side. The open menu does not follow it and keeps its
    // old text until the strip is rebuilt.
    p.getParameters()[layerRouting (1)]->setValueNotifyingHost (3.0f / 7.0f);
    EXPECT_EQ (s.outputMenu->getText(), "3-4");

    s.showInstrumentUI();
    EXPECT_EQ (s.outputMenu->getText(), "7-8");
}

//==============================================================================
// The main view: "MULTI" everywhere, no tempo controls.

TEST_F (MultiOutputEditor, EveryPageShowsMultiAndNoTempoControls)
{
    auto& p = make (true);
    auto& v = view (p, layersPage);
    ASSERT_NE (v.multiOutputLabel, nullptr);
    EXPECT_EQ (v.multiOutputLabel->text, "MULTI");
    EXPECT_EQ (v.multiOutputLabel->getComponentID(), juce::String());

    // The layers page comes twice, so returning to the first page after the others is covered too.
    for (const float page : { layersPage, effectsPage, managerPage, multiControlPage, layersPage })
    {
        SCOPED_TRACE (page);
        showPage (p, v, page);

        // In front of the back panel's button, right after it.
        EXPECT_TRUE (isChildOf (v, v.multiOutputLabel.get()));
        EXPECT_TRUE (v.multiOutputLabel->isVisible());
        EXPECT_EQ (indexOf (v, v.multiOutputLabel.get()), indexOf (v, v.backScreenButton.get()) + 1);

        // The casts give the three different control types one common pointer type, which the
        // braced list needs.
        for (auto* hidden : { (juce::Component*) v.bpmBox.get(), (juce::Component*) v.tapButton.get(),
                              (juce::Component*) v.cpuLabel.get() })
            EXPECT_FALSE (isChildOf (v, hidden));
    }

    // Nor after the rebuild that ends a preset load.
    p.guiRebuildRequest = true;
    // The callback is called directly, without waiting for the timer. It answers the pending
    // request by rebuilding the page and clearing the flag.
    v.timerCallback();
    EXPECT_FALSE (p.guiRebuildRequest.load());
    EXPECT_TRUE (isChildOf (v, v.multiOutputLabel.get()));
    EXPECT_FALSE (isChildOf (v, v.bpmBox.get()));
    EXPECT_FALSE (isChildOf (v, v.tapButton.get()));
    EXPECT_FALSE (isChildOf (v, v.cpuLabel.get()));
}

TEST_F (MultiOutputEditor, TheApplicationHasNoneOfThePluginsControls)
{
    auto& p = make (false);
    EXPECT_EQ (strip (p, 0).outputMenu, nullptr);

    // The effects page is the one that would hold the four output menus, so their absence is
    // tested where they would appear.
    auto& v = view (p, effectsPage);
    EXPECT_EQ (v.multiOutputLabel, nullptr);
    for (int u = 0; u < 4; ++u)
    {
        EXPECT_EQ (v.fxOutputLabels[(size_t) u], nullptr);
        EXPECT_EQ (v.fxOutputMenus[(size_t) u], nullptr);
    }
    // Searches the real children by text as well, which would catch a caption that is on the page
    // but not held in fxOutputLabels.
    for (auto* c : childrenOf (v))
        EXPECT_FALSE (dynamic_cast<myLabelB*> (c) != nullptr && dynamic_cast<myLabelB*> (c)->text == "OUTPUT");

    // Its tempo controls are there.
    EXPECT_TRUE (isChildOf (v, v.bpmBox.get()));
    EXPECT_TRUE (isChildOf (v, v.tapButton.get()));
    EXPECT_TRUE (isChildOf (v, v.cpuLabel.get()));
    // These are the strips the main view made for itself, apart from the one built directly above.
    for (auto& s : v.instrumentUIs)
        EXPECT_EQ (s->outputMenu, nullptr);
}

//==============================================================================
// The effects page's output menus.

TEST_F (MultiOutputEditor, TheEffectsPageShowsEachUnitsCaptionAndMenuFromItsParameter)
{
    auto& p = make (true);
    auto& v = view (p, effectsPage);

    // The defaults route the units to "9-10" to "15-16".
    for (int u = 0; u < 4; ++u)
    {
        SCOPED_TRACE (u);
        auto* caption = v.fxOutputLabels[(size_t) u].get();
        auto* menu = v.fxOutputMenus[(size_t) u].get();
        ASSERT_NE (caption, nullptr);
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (caption->text, "OUTPUT");
        // The four units use consecutive parameter indices, so unit u is reached by adding u to
        // the first.
        EXPECT_EQ (menu->getComponentID(), juce::String (PARAM_FX_OUTPUT_BUS + u));
        EXPECT_EQ (itemTexts (*menu), busNames);

        // The caption first, the menu above it, both after the unit's type menu.
        EXPECT_TRUE (isChildOf (v, caption));
        EXPECT_TRUE (isChildOf (v, menu));
        EXPECT_EQ (indexOf (v, caption), indexOf (v, v.fxTypeMenus[(size_t) u].get()) + 1);
        EXPECT_EQ (indexOf (v, menu), indexOf (v, caption) + 1);
        // Unit 0 starts on bus 4, "9-10", and unit 3 on bus 7, "15-16".
        EXPECT_EQ (menu->getSelectedItemIndex(), 4 + u);
    }

    // Values between the buses, halves to the even bus.
    const struct { float value; int item; } rows[] { { 0.0f, 0 }, { 1.0f, 7 }, { 0.5f, 4 }, { 3.0f / 7.0f, 3 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.value);
        for (int u = 0; u < 4; ++u)
            p.setParameter (PARAM_FX_OUTPUT_BUS + u, r.value);
        p.presetEdited = false;
        HostEventLog host (p);

        // A single rebuild has to refresh all four menus, and must do so without reporting
        // anything to the host.
        v.showFrontGUI();

        for (int u = 0; u < 4; ++u)
        {
            EXPECT_EQ (v.fxOutputMenus[(size_t) u]->getSelectedItemIndex(), r.item);
            EXPECT_EQ (p.getParameter (PARAM_FX_OUTPUT_BUS + u), r.value);
        }
        EXPECT_TRUE (host.events.empty());
        EXPECT_FALSE (p.presetEdited);
    }
}

TEST_F (MultiOutputEditor, ChoosingAnEffectBusWritesItThroughTheHostWithoutARebuild)
{
    const struct { int unit, id; float value; } rows[] {
        { 0, 1, 0.0f }, { 3, 8, 1.0f }, { 1, 4, 3.0f / 7.0f }, { 2, 7, 6.0f / 7.0f },
    };

    auto& p = make (true);
    // Bus 2 is not chosen by any row below, so every choice changes its value. It is set before
    // the view is built so that the menus start from it.
    for (int u = 0; u < 4; ++u)
        p.setParameter (PARAM_FX_OUTPUT_BUS + u, 2.0f / 7.0f);
    // One view serves all rows; this works because each row uses a different unit, which still has
    // its starting value.
    auto& v = view (p, effectsPage);
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.unit);
        p.presetEdited = false;
        const auto before = childrenOf (v);
        HostEventLog host (p);
        const int index = PARAM_FX_OUTPUT_BUS + r.unit;

        choose (*v.fxOutputMenus[(size_t) r.unit], r.id);

        EXPECT_EQ (p.getParameter (index), r.value);
        ASSERT_EQ (host.events.size(), 1u);
        EXPECT_EQ (host.events[0].kind, Kind::value);
        EXPECT_EQ (host.events[0].index, index);
        EXPECT_EQ (host.events[0].value, r.value);
        EXPECT_TRUE (p.presetEdited);
        EXPECT_EQ (childrenOf (v), before);
    }
}

TEST_F (MultiOutputEditor, EffectMenusLeaveWithThePageAndComeBackWithTheNewValue)
{
    auto& p = make (true);
    auto& v = view (p, effectsPage);
    // The pointer is used again after the page changes below, so the test relies on the view
    // keeping the same menu object while it is off the page.
    auto* menu = v.fxOutputMenus[1].get();
    EXPECT_EQ (menu->getText(), "11-12");

    // The host moves unit 1 to "7-8": the shown page keeps the old item
    // through the view's poll.
    p.guiRebuildRequest = false;
    p.getParameters()[PARAM_FX_OUTPUT_BUS + 1]->setValueNotifyingHost (3.0f / 7.0f);
    // With no rebuild requested, the poll leaves the menu alone even though the parameter has
    // already changed.
    v.timerCallback();
    EXPECT_EQ (menu->getText(), "11-12");

    for (const float page : { layersPage, managerPage, multiControlPage })
    {
        SCOPED_TRACE (page);
        showPage (p, v, page);
        for (int u = 0; u < 4; ++u)
        {
            EXPECT_FALSE (isChildOf (v, v.fxOutputLabels[(size_t) u].get()));
            EXPECT_FALSE (isChildOf (v, v.fxOutputMenus[(size_t) u].get()));
        }
    }

    // Showing the page again puts the same menu back and reads the parameter afresh: 3 / 7 is bus
    // 3, "7-8".
    showPage (p, v, effectsPage);
    EXPECT_TRUE (isChildOf (v, menu));
    EXPECT_EQ (menu->getText(), "7-8");
}

//==============================================================================
// Places, and captions that can be read beside their menus.

struct ViewPlace
{
    float scale;
    juce::Rectangle<int> multi, caption0, menu0;
    // Distances from unit 0 to the unit beside it and the unit below it; they follow the scale,
    // 648 and 512 at full size becoming 324 and 256 at half.
    int columnStep, rowStep;
};

void PrintTo (const ViewPlace& p, std::ostream* os) { *os << "scale " << p.scale; }

class MultiOutputViewPlaces : public MultiOutputEditor, public ::testing::WithParamInterface<ViewPlace> {};

TEST_P (MultiOutputViewPlaces, LabelsAndMenusStandWhereTheLayoutPutsThem)
{
    const auto& row = GetParam();
    auto& p = make (true, row.scale);
    auto& v = view (p, effectsPage);

    EXPECT_EQ (v.multiOutputLabel->getBounds(), row.multi);
    for (int u = 0; u < 4; ++u)
    {
        SCOPED_TRACE (u);
        // Units fill a two by two grid row by row. At scale 0.5 unit 3 moves by one column and one
        // row, so its caption stands at 603 + 324 = 927 and 112 + 256 = 368.
        const juce::Point<int> shift ((u % 2) * row.columnStep, (u / 2) * row.rowStep);
        EXPECT_EQ (v.fxOutputLabels[(size_t) u]->getBounds(), row.caption0 + shift);
        EXPECT_EQ (v.fxOutputMenus[(size_t) u]->getBounds(), row.menu0 + shift);
    }
}

// Caption bounds reach under the menus: at scale 0.5 a caption ends at 603 + 73 = 676 while its
// menu starts at 660. Menus are five pixels less high than their captions at all four sizes.
INSTANTIATE_TEST_SUITE_P (
    FourScales, MultiOutputViewPlaces,
    ::testing::Values (ViewPlace { 0.5f, { 868, 87, 61, 12 }, { 603, 112, 73, 16 }, { 660, 112, 72, 11 }, 324, 256 },
                       ViewPlace { 0.625f, { 1085, 109, 76, 16 }, { 753, 140, 91, 20 }, { 825, 140, 90, 15 }, 405, 320 },
                       ViewPlace { 0.75f, { 1302, 131, 91, 20 }, { 905, 168, 109, 24 }, { 990, 168, 108, 19 }, 486, 384 },
                       ViewPlace { 1.0f, { 1736, 174, 121, 28 }, { 1206, 224, 145, 32 }, { 1320, 224, 144, 27 }, 648,
                                   512 }));

// At the smallest and the largest window each caption draws its glyphs inside
// its own bounds and ends before its menu begins, so the menu covers none of
// its letters; the "MULTI" label draws inside the view.
class MultiOutputCaptions : public MultiOutputEditor, public ::testing::WithParamInterface<float> {};

TEST_P (MultiOutputCaptions, CanBeReadBesideTheirControls)
{
    auto& p = make (true, GetParam());
    auto& v = view (p, effectsPage);

    std::vector<myLabelB*> captions { v.multiOutputLabel.get() };
    for (auto& c : v.fxOutputLabels)
        captions.push_back (c.get());

    for (auto* caption : captions)
    {
        SCOPED_TRACE (caption->text);
        const auto image = ComponentProbe::renderOverBlack (*caption);
        // Requires visible pixels, because the checks on position would also pass for a caption
        // that paints nothing.
        EXPECT_GT (ComponentProbe::brightestIn (image, image.getBounds()), 64);
        EXPECT_LE (drawnRight (*caption), caption->getRight());
        EXPECT_TRUE (v.getLocalBounds().contains (caption->getBounds()));
    }

    for (int u = 0; u < 4; ++u)
    {
        const auto& caption = *v.fxOutputLabels[(size_t) u];
        const auto& menu = *v.fxOutputMenus[(size_t) u];
        // Measures the drawn text instead of the component's right edge, since the bounds
        // themselves overlap the menu.
        EXPECT_LT (drawnRight (caption), menu.getX()) << u;
        EXPECT_EQ (caption.getY(), menu.getY()) << u;
    }
}

INSTANTIATE_TEST_SUITE_P (SmallestAndLargestWindow, MultiOutputCaptions, ::testing::Values (0.5f, 1.0f));

} // namespace multiOutputEditorTest
