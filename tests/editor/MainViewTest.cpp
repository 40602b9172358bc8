/*
 * Drives a SubhostView on a real processor and reads back bounds, child lists, control values,
 * host events and dialog records. The MainView fixture owns the view: open sets the scale and
 * builds it, and tick runs one pass of the poll, so a test decides when a change in the processor
 * reaches the controls. A parameter write raises that parameter's entry in parameterChanged; the
 * next tick moves the matching control if the view holds it visible, and clears the entry. The
 * starting page comes from currentView, which therefore has to be set before open.
 */
#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "widgets/myLabelB.h"
#include "editor/osselPresetManager.h"
#include "editor/osselBankManager.h"
#include "editor/Tempo.h"
#include "editor/ViewLayout.h"
#include "layers/CustomPlayHead.h"
#include "layerui/BackScreenView.h"
#include "layerui/VirtualInstrumentUI.h"
#include "params/PageValue.h"
#include "params/ParameterIndex.h"
#include "platform/Dialogs.h"
#include "support/BankTree.h"
#include "support/ComponentProbe.h"
#include "support/MainViewProbe.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"
#include "widgets/ValueBoxRules.h"
#include "widgets/meterHorizontal.h"
#include "widgets/myButton.h"
#include "widgets/myButton1.h"
#include "widgets/myIntBox.h"
#include "widgets/myIntBox2.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel2.h"
#include "widgets/myOnOff.h"
#include "widgets/myPicture.h"
#include "widgets/mySlider2.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// The main view built on a real processor: where the header strip's controls
// sit at each window scale, which children each page has, and what the poll
// and the commands do, driven by JUCE mouse and key events and the scripted
// dialogs.

namespace mainViewTest
{

using M = juce::ModifierKeys;

// An event at `at` of a press that began at `downAt`.
juce::MouseEvent viewEvent (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods,
                            std::optional<juce::Point<float>> downAt = {})
{
    return ComponentProbe::mouseAt (target, at, mods, downAt);
}

// The left button is held and the press point is carried along, so the event describes a drag from
// downAt to at.
juce::MouseEvent dragEvent (juce::Component& target, juce::Point<float> at, juce::Point<float> downAt)
{
    return viewEvent (target, at, M::leftButtonModifier, downAt);
}

// Calls the handler directly, so neither the component's place in the window nor what lies over it
// decides whether it gets the press.
void pressOn (juce::Component& c) { c.mouseDown (viewEvent (c, { 2.0f, 2.0f }, M::leftButtonModifier)); }
void releaseOn (juce::Component& c) { c.mouseUp (viewEvent (c, { 2.0f, 2.0f }, M())); }
void clickOn (juce::Component& c)
{
    pressOn (c);
    releaseOn (c);
}

class MainView : public ProcessorFixture
{
protected:
    SubhostView& open (float scale = 0.5f)
    {
        // The scale has to be set before the view is built. On a second call the new view is made
        // first and the assignment then destroys the old one, so references taken from the earlier
        // view must not be used afterwards.
        processor.setScale (scale);
        view = std::make_unique<SubhostView> (&processor);
        return *view;
    }

    // The view's children, in order.
    std::vector<juce::Component*> children() const { return MainViewProbe::childrenOf (*view); }

    // The header strip in the order every page adds it.
    std::vector<juce::Component*> header() const { return MainViewProbe::headerOf (*view); }

    std::vector<juce::Component*> headerAndStrips() const { return MainViewProbe::headerAndStripsOf (*view); }

    // The children, without the effects page's own controls after the
    // strips: which of those it shows follows the units' types, and the
    // effects page's tests check them.
    std::vector<juce::Component*> shownChildren (int page) const
    {
        // On page 1 the list is cut to the length of the header and strips. Without the min,
        // resize would pad a list that is too short with null pointers.
        auto list = children();
        if (page == 1)
            list.resize (std::min (list.size(), headerAndStrips().size()));
        return list;
    }

    // What a page shows after the header (and the strips, on pages 0, 1 and 3).
    std::vector<juce::Component*> pageChildren (int page) const
    {
        if (page == 2)
            return headerAndManager();
        // Pages 0 and 1 end with the strips; page 3 has the multi-control page's controls behind
        // them. The manager page, handled above, has no strips.
        auto list = headerAndStrips();
        if (page == 3)
        {
            const auto multi = MainViewProbe::multiControlPageOf (*view);
            list.insert (list.end(), multi.begin(), multi.end());
        }
        return list;
    }

    // The manager page as it opens, in its PRESETS mode.
    std::vector<juce::Component*> headerAndManager() const
    {
        auto list = header();
        auto& v = *view;
        // The captions go in by this order and not by index. Caption 1 follows later, behind the
        // commands, and captions 6 to 15 each come directly before a command button: 6 to 12 for
        // the preset commands, 13 to 15 for the folder commands.
        for (int caption : { 5, 2, 3, 4, 0 })
            list.push_back (v.managerCaptions[(size_t) caption].get());
        for (auto& b : v.managerModeButtons)
            list.push_back (b.get());
        list.push_back (v.bankManager.get());
        list.push_back (v.presetManager.get());
        for (int i = 0; i < 7; ++i)
        {
            list.push_back (v.managerCaptions[(size_t) (6 + i)].get());
            list.push_back (v.presetCommandButtons[(size_t) i].get());
        }
        list.push_back (v.managerCaptions[1].get());
        list.push_back (v.orderByDateToggle.get());
        list.push_back (v.starredOnlyToggle.get());
        for (int i = 0; i < 3; ++i)
        {
            list.push_back (v.managerCaptions[(size_t) (13 + i)].get());
            list.push_back (v.folderCommandButtons[(size_t) i].get());
        }
        return list;
    }

    // Runs the timer's work by a plain call, so a poll happens at a known point of the test and
    // needs no running message loop.
    void tick() { view->timerCallback(); }

    // As a member of the derived class it is destroyed ahead of the ProcessorFixture part, which
    // it depends on.
    std::unique_ptr<SubhostView> view;
};

//==============================================================================
struct HeaderPlace
{
    float scale;
    // controlHit is the button's area and controlPicture the picture inside it. At scale 0.5 the
    // 20 x 20 area at 1058, 22 leaves two pixels on each side of the 16 x 16 picture at 1060, 24.
    juce::Rectangle<int> viewSize, knob, controlHit, controlPicture, bankLabel, bankHit;
    // Rounded to whole pixels like the bounds: at 0.625 the factor is 1.25, so 13 -> 16.25 -> 16
    // and 12 -> 15.
    int labelFont, nameFont;
};

// GoogleTest finds this through the argument's namespace and uses it to name the failing
// parameter; otherwise it would print the struct's raw bytes.
void PrintTo (const HeaderPlace& p, std::ostream* os) { *os << "scale " << p.scale; }

class MainViewHeader : public MainView, public ::testing::WithParamInterface<HeaderPlace> {};

TEST_P (MainViewHeader, PlacesTheHeaderStripByTheLayoutRule)
{
    const auto& p = GetParam();
    auto& v = open (p.scale);

    EXPECT_EQ (v.getLocalBounds(), p.viewSize);
    EXPECT_EQ (v.masterVolumeKnob->getBounds(), p.knob);
    EXPECT_EQ (v.controlMenuButton->getBounds(), p.controlHit);
    EXPECT_EQ (v.controlMenuPicture->getBounds(), p.controlPicture);
    EXPECT_EQ (v.bankNameLabel->getBounds(), p.bankLabel);
    EXPECT_EQ (v.folderMenuButton->getBounds(), p.bankHit);
    EXPECT_EQ (v.statusLabel->getFont().getHeight(), (float) p.labelFont);
    EXPECT_EQ (v.cpuLabel->getFont().getHeight(), (float) p.labelFont);
    EXPECT_EQ (v.bankNameLabel->getFont().getHeight(), (float) p.nameFont);

    // The layer strips stand one below the other under the header.
    const float s = 2.0f * p.scale;
    // The offset and the step are rounded separately, and the rounded step is multiplied. At scale
    // 0.625, s is 1.25: 105 -> 131.25 -> 131 and 165 -> 206.25 -> 206, so the fourth strip starts
    // at 131 + 3 * 206 = 749. Rounding only the sum would give 750.
    for (int i = 0; i < NUM_LAYERS; ++i)
    {
        const auto& strip = *v.instrumentUIs[(size_t) i];
        EXPECT_EQ (strip.getY(), (int) (105.0f * s + 0.5f) + i * (int) (165.0f * s + 0.5f)) << i;
        EXPECT_EQ (strip.getWidth(), v.getWidth()) << i;
    }

    // Every header control lies inside the view and has a size.
    for (auto* c : header())
    {
        EXPECT_FALSE (c->getBounds().isEmpty()) << c->getName();
        EXPECT_TRUE (v.getLocalBounds().contains (c->getBounds())) << c->getName();
    }
}

const HeaderPlace headerPlaces[] {
    { 0.5f, { 1110, 786 }, { 755, 38, 47, 47 }, { 1058, 22, 20, 20 }, { 1060, 24, 16, 16 }, { 125, 54, 150, 18 },
      { 125, 55, 150, 23 }, 13, 12 },
    { 0.625f, { 1388, 983 }, { 944, 47, 59, 59 }, { 1322, 27, 25, 25 }, { 1325, 30, 20, 20 }, { 156, 68, 188, 23 },
      { 156, 69, 188, 28 }, 16, 15 },
    { 0.75f, { 1665, 1179 }, { 1132, 57, 71, 71 }, { 1587, 33, 30, 30 }, { 1590, 36, 24, 24 }, { 188, 81, 225, 27 },
      { 188, 82, 225, 32 }, 20, 18 },
    { 1.0f, { 2220, 1572 }, { 1509, 75, 94, 94 }, { 2116, 44, 40, 40 }, { 2120, 48, 32, 32 }, { 250, 108, 300, 36 },
      { 250, 109, 300, 41 }, 26, 24 },
};

INSTANTIATE_TEST_SUITE_P (FourScales, MainViewHeader, ::testing::ValuesIn (headerPlaces));

//==============================================================================
TEST_F (MainView, OpensAtOneOfTheFourScalesWhateverIsStored)
{
    // As text, the way the settings file holds it.
    struct Row { const char* stored; float scale; bool putRight; };
    // The rows to put right hold numbers between or beyond the four scales, a negative one, and
    // one too large for a double. For these the view opens at 0.5 and the stored value is
    // replaced.
    const Row rows[] { { "0.75", 0.75f, false }, { "0.4", 0.5f, true }, { "10", 0.5f, true },
                       { "-1", 0.5f, true },     { "0.7", 0.5f, true }, { "1.5", 0.5f, true },
                       { "1e400", 0.5f, true } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.stored);
        processor.settings->setValue ("scale", juce::String (r.stored));
        // Built here and not through open, which would set a scale of its own first.
        SubhostView v (&processor);
        EXPECT_EQ (v.scale, r.scale);
        // 2220 is the width at scale 1.0, so 0.75 gives 1665 and 0.5 gives 1110.
        EXPECT_EQ (v.getWidth(), (int) (2220.0f * r.scale + 0.5f));
        if (r.putRight)
        {
            EXPECT_EQ (processor.settings->getDoubleValue ("scale"), (double) r.scale);
            EXPECT_EQ (processor.getParameter (PARAM_SCALE), r.scale);
        }
    }

    // No stored scale: 100 %, and nothing is written.
    processor.settings->removeValue ("scale");
    // Deliberately not the scale the view will open at, so that a write by the constructor would
    // show in the last check.
    processor.setParameter (PARAM_SCALE, 0.75f);
    SubhostView v (&processor);
    EXPECT_EQ (v.scale, 0.5f);
    EXPECT_FALSE (processor.settings->containsKey ("scale"));
    EXPECT_EQ (processor.getParameter (PARAM_SCALE), 0.75f);
}

//==============================================================================
struct PageCase
{
    // The page in tenths, cut to a whole number after multiplying by ten: 0.39 gives page 3, and
    // 0.45 gives 4, which falls back to page 0.
    float currentView;
    int page;
};

class MainViewPages : public MainView, public ::testing::WithParamInterface<PageCase> {};

TEST_P (MainViewPages, AddTheHeaderThenThePageInOrder)
{
    const auto& c = GetParam();
    processor.currentView = c.currentView;
    open();

    EXPECT_EQ (view->page, c.page);
    EXPECT_EQ (shownChildren (c.page), pageChildren (c.page));
    for (auto* child : children())
        EXPECT_TRUE (child->isVisible());
    // Exactly one button is lit, also when the value names no page: then it is the one of page 0.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ (view->pageButtons[(size_t) p]->getToggleState(), p == c.page) << p;
    // Building the page must not leave the view marked as still rebuilding.
    EXPECT_FALSE (view->rebuildBusy);
}

const PageCase pageCases[] {
    { 0.0f, 0 }, { 0.1f, 1 }, { 0.2f, 2 }, { 0.3f, 3 },
    { 0.45f, 0 }, // int (4.5) is no page: the layers page
    { 0.39f, 3 },
};

INSTANTIATE_TEST_SUITE_P (CurrentView, MainViewPages, ::testing::ValuesIn (pageCases));

TEST_F (MainView, PageButtonsSwitchThePageAndTellTheHost)
{
    processor.currentView = 0.0f;
    open();
    // Made after open, so it counts what the button presses send and nothing from building the
    // view.
    HostEventLog host (processor);

    // The view opens on page 0, so button 1 comes first and button 0 last: each press is a real
    // change of page, and the test ends on page 0 for the host check below.
    const struct { int button; int page; float value; } rows[] { { 1, 1, 0.1f }, { 2, 2, 0.2f }, { 3, 3, 0.3f },
                                                                 { 0, 0, 0.0f } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.button);
        // Cleared for each row, so that a press which marks the preset edited is caught at its own
        // button.
        processor.presetEdited = false;
        pressOn (*view->pageButtons[(size_t) r.button]);
        EXPECT_EQ (view->page, r.page);
        EXPECT_EQ (processor.currentView, r.value);
        EXPECT_EQ (processor.getParameter (PARAM_VIEW), r.value);
        EXPECT_FALSE (processor.presetEdited) << "the page is no edit of the sound";
        EXPECT_EQ (shownChildren (r.page), pageChildren (r.page));
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ (view->pageButtons[(size_t) p]->getToggleState(), p == r.page);
    }
    // Four presses give four value events and no begin: the host is told the new page without a
    // gesture around it.
    EXPECT_EQ (host.count (HostEventLog::Kind::value, PARAM_VIEW), 4);
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, PARAM_VIEW), 0);

    // A host change of the page parameter alone does not switch pages.
    hostParameter (PARAM_VIEW).setValueNotifyingHost (0.1f);
    tick();
    EXPECT_EQ (view->page, 0);
}

TEST_F (MainView, TheMuteKeyLightsOnlyForAFullOne)
{
    for (const auto& [value, lit] : { std::pair { 1.0f, true }, std::pair { 0.9f, false }, std::pair { 0.0f, false } })
    {
        // Set before the view is built, so the key's state comes from building and no tick is
        // needed.
        processor.setParameter (PARAM_MASTER_MUTE, value);
        open();
        EXPECT_EQ (view->muteButton->getToggleState(), lit) << value;
    }
}

//==============================================================================
TEST_F (MainView, ControlMenuTicksTheScaleAndTheSwitchesAndActsWithoutTellingTheHost)
{
    // Not the default scale, so the tick has to move away from the first scale entry.
    open (0.625f);
    // The four layers have consecutive indices. Layer 2 alone is set, which shows that each menu
    // entry reads the parameter of its own layer.
    for (int L = 0; L < NUM_LAYERS; ++L)
        processor.setParameter (PARAM_BLOCK_FREE_CC + L, L == 1 ? 1.0f : 0.0f);
    processor.setParameter (PARAM_SOFT_CLIP, 0.0f);

    // 0 is what a JUCE menu returns when it is closed without a choice, so this press records the
    // menu's contents and changes nothing. The answer has to be queued before the press, as the
    // menu is shown and answered within it.
    dialogs.queueMenuChoice (0);
    pressOn (*view->controlMenuButton);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    const auto& shown = dialogs.shown().back();
    EXPECT_TRUE (shown.menuHadTarget);

    std::vector<std::pair<juce::String, bool>> items;
    // Separators are left out, so the expected list checks the order of the entries but not their
    // grouping.
    for (const auto& item : shown.menuItems)
        if (! item.separator)
            items.push_back ({ item.text, item.ticked });
    const std::vector<std::pair<juce::String, bool>> expected {
        { "Scale 100%", false }, { "Scale 125%", true }, { "Scale 150%", false }, { "Scale 200%", false },
        { "Block CC Layer 1", false }, { "Block CC Layer 2", true }, { "Block CC Layer 3", false },
        { "Block CC Layer 4", false }, { "SoftClip Output", false }, { "Rescan Plugins", false } };
    EXPECT_EQ (items, expected);

    // Blocking and soft clip flip by plain writes: the host hears nothing and
    // the preset is not marked edited.
    HostEventLog host (processor);
    processor.presetEdited = false;
    // Layer 2 starts out blocked: the first choice clears it to 0 and the second sets it back to
    // 1, so the entry is shown to work both ways.
    for (int n = 0; n < 2; ++n)
    {
        dialogs.queueMenuChoice (SubhostView::blockLayer2);
        pressOn (*view->controlMenuButton);
        EXPECT_EQ (processor.getParameter (PARAM_BLOCK_FREE_CC + 1), n == 0 ? 0.0f : 1.0f);
    }
    // Soft clip was set to 0 at the top, so a single choice turns it on.
    dialogs.queueMenuChoice (SubhostView::softClipOutput);
    pressOn (*view->controlMenuButton);
    EXPECT_EQ (processor.getParameter (PARAM_SOFT_CLIP), 1.0f);
    EXPECT_TRUE (host.events.empty());
    EXPECT_FALSE (processor.presetEdited);

    // A new scale is stored for the next editor, with the restart notice.
    dialogs.queueMenuChoice (SubhostView::scale200);
    pressOn (*view->controlMenuButton);
    // The stored scale is half the factor in the menu: 200% is 1.0, as 100% is 0.5.
    EXPECT_EQ (processor.settings->getDoubleValue ("scale"), 1.0);
    EXPECT_EQ (processor.getParameter (PARAM_SCALE), 1.0f);
    EXPECT_EQ (dialogs.messages(), juce::StringArray (restartNoticeText));
    EXPECT_EQ (view->scale, 0.625f) << "this view keeps its size";

    // Rescan: the wait text at once, the scan on the next tick.
    dialogs.queueMenuChoice (SubhostView::rescanPlugins);
    pressOn (*view->controlMenuButton);
    // The press only raises the flag and sets the text. The scan belongs to the tick, which takes
    // the flag down again, so the text is in place before the scan starts.
    EXPECT_TRUE (view->rescanRequested);
    EXPECT_EQ (view->statusLabel->getText(), "RESCAN PLUG-INS PLEASE WAIT...");
    tick();
    EXPECT_FALSE (view->rescanRequested);

    // Nothing while a load is under way.
    dialogs.clear();
    // The record was emptied just before, so an empty list afterwards means that this press opened
    // no menu.
    processor.loadInProgress = true;
    pressOn (*view->controlMenuButton);
    EXPECT_TRUE (dialogs.shown().empty());
    processor.loadInProgress = false;
}

//==============================================================================
TEST_F (MainView, PollShowsHostAndMidiChangesWithinOneTick)
{
    processor.currentView = 0.0f;
    open();
    // Takes in whatever opening the view left flagged, so that the checks below see just the
    // changes made by the test.
    tick();

    hostParameter (PARAM_MASTER_VOLUME).setValueNotifyingHost (0.25f);
    hostParameter (PARAM_MASTER_MUTE).setValueNotifyingHost (1.0f);
    tick();
    EXPECT_FLOAT_EQ ((float) view->masterVolumeKnob->getValue(), 0.25f);
    EXPECT_TRUE (view->muteButton->getToggleState());
    // The tick that handled the change has to clear its entry, or each later tick would handle the
    // same change again.
    EXPECT_EQ (processor.parameterChanged[(size_t) PARAM_MASTER_VOLUME].load(), 0);

    // A hidden control is left alone, its flag cleared all the same.
    view->masterVolumeKnob->setVisible (false);
    // The processor now holds 0.75 and the hidden knob still 0.25. With the entry cleared, a later
    // tick has no change left to bring to the knob.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.75f);
    tick();
    EXPECT_FLOAT_EQ ((float) view->masterVolumeKnob->getValue(), 0.25f);
    EXPECT_EQ (processor.parameterChanged[(size_t) PARAM_MASTER_VOLUME].load(), 0);

    // MIDI monitor: a note, its note-off, a controller.
    processor.midiMonitorNote = 60;
    // Note 60 is named C3, the octave numbering in which middle C is C3.
    processor.midiMonitorVelocity = 100;
    processor.midiMonitorChannel = 1;
    tick();
    EXPECT_EQ (view->midiMonitorLabel->getText(), "Midi C3, Vel 100");
    // Velocity 0 is the note-off. The note number keeps its 60, so the text is emptied because of
    // the velocity alone.
    processor.midiMonitorVelocity = 0;
    tick();
    EXPECT_EQ (view->midiMonitorLabel->getText(), "");
    processor.midiMonitorCC = 7;
    processor.midiMonitorCCValue = 64;
    tick();
    // Number and value appear as the raw MIDI figures, not as a fraction of the range.
    EXPECT_EQ (view->midiMonitorLabel->getText(), "Midi Controller 7 = 64");

    processor.cpuLoadPercent = 12.9f;
    processor.peakLevel[0] = 0.5f;
    processor.peakLevel[1] = 0.25f;
    tick();
    // The load is cut, not rounded: 12.9 shows as 12.
    EXPECT_EQ (view->cpuLabel->getText(), "CPU 12%");
    EXPECT_EQ (view->outputMeter->levelLeft, 0.5f);
    EXPECT_EQ (view->outputMeter->levelRight, 0.25f);
}

// The four page tabs of a strip share the layer's page parameter, and its two
// panel buttons the zone mode: the poll lights the one switch the value names.
TEST_F (MainView, PollLightsTheOnePageTabAndPanelButtonTheValueNames)
{
    processor.currentView = 0.0f;
    open();
    tick();
    auto& strip = *view->instrumentUIs[1];
    const int pageParameter = layerBase (1) + LAYER_PAGE;

    // 0.0 and 0.1 both light the first tab. From there each tenth is one tab further, up to 0.4
    // for tab 3, and 0.9 names no tab, so all four go dark.
    const struct { float value; int lit; } rows[] { { 0.0f, 0 }, { 0.1f, 0 }, { 0.2f, 1 }, { 0.3f, 2 },
                                                    { 0.4f, 3 }, { 0.9f, -1 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.value);
        hostParameter (pageParameter).setValueNotifyingHost (r.value);
        tick();
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (strip.pageTabs[(size_t) t]->getToggleState(), t == r.lit) << "tab " << t;
    }

    // Without a Thudra instrument the instrument panel stays lit whatever the zone mode says.
    hostParameter (pageParameter).setValueNotifyingHost (0.0f);
    // The strip takes up its page here. The panel buttons are on the strip while it shows the
    // first page, which the parameter write above selects.
    strip.showInstrumentUI();
    const int zoneParameter = layerBase (1) + LAYER_ZONE_MODE;
    // Of the four combinations one lights the extra panel: a Thudra layer with zone mode 1.0. The
    // other three light the instrument panel.
    for (const bool thudra : { false, true })
        for (const float v : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (thudra ? "Thudra " : "other ") + juce::String (v));
            processor.thudraLayer[1] = thudra;
            hostParameter (zoneParameter).setValueNotifyingHost (v);
            tick();
            // Stops the test if the button is off the strip, since the toggle states read below
            // would then not be the poll's answer.
            ASSERT_EQ (strip.instrumentPanelButton->getParentComponent(), &strip) << "shown on the first page";
            EXPECT_EQ (strip.instrumentPanelButton->getToggleState(), ! thudra || v == 0.0f);
            EXPECT_EQ (strip.extraPanelButton->getToggleState(), thudra && v != 0.0f);
        }
}

// The poll moves a parameter's control only while the view holds it: the
// header's on every page, a page's own only while that page is shown.
TEST_F (MainView, PollMovesOnlyTheControlsOfTheShownPage)
{
    processor.currentView = 0.0f;
    open();
    tick();
    auto& v = *view;

    // No page has the number -1, so it can mark the header's knob in the same column as the page
    // numbers.
    constexpr int everyPage = -1;
    // The pointers are taken once and used across all the page changes: a page's controls leave
    // the view and come back, but they stay the same objects.
    const struct { int parameter; juce::Slider* control; int page; } controls[] {
        // On the multi-control page the name field "1" follows the header,
        // so index 1 still moves the master knob there.
        { PARAM_MASTER_VOLUME, v.masterVolumeKnob.get(), everyPage },
        { PARAM_FX_VOLUME, v.fxKnobs[0].get(), effectsPage },
        { PARAM_MASTER_EQ + 2, v.masterEqKnobs[0].get(), effectsPage },
        { PARAM_MULTI_FADER + 1, v.multiFaders[1].get(), multiControlPage },
        { PARAM_MULTI_DEPTH + 5, v.multiDepthKnobs[5].get(), multiControlPage },
    };

    // Raised by 0.1 in each round, from 0.15 to 0.65, so a control that follows takes a value it
    // has not had before in this test.
    float value = 0.05f;
    // The effects and multi-control pages come up twice, the second time after other pages, which
    // checks that controls put back on the view are found by the poll again.
    for (const int page : { effectsPage, multiControlPage, managerPage, layersPage, effectsPage, multiControlPage })
    {
        SCOPED_TRACE ("page " + std::to_string (page));
        // Writing currentView picks the page, and showFrontGUI makes the open view build it.
        processor.currentView = pageValue (page);
        v.showFrontGUI();
        tick();

        // Read after the tick, so anything the change of page itself brought to the controls
        // already belongs to the starting values.
        std::vector<float> before;
        for (const auto& c : controls)
            before.push_back ((float) c.control->getValue());

        value += 0.1f;
        for (const auto& c : controls)
            processor.setParameter (c.parameter, value);
        tick();

        for (size_t i = 0; i < std::size (controls); ++i)
        {
            const auto& c = controls[i];
            const bool held = c.page == everyPage || c.page == page;
            EXPECT_FLOAT_EQ ((float) c.control->getValue(), held ? value : before[i]) << c.parameter;
            // Cleared also for the parameters whose control is off the view, so no change stays
            // pending until its page comes up.
            EXPECT_EQ (processor.parameterChanged[(size_t) c.parameter].load(), 0) << c.parameter;
        }
    }
}

// Two controls of one parameter on the view: the first in child order is the
// one the poll looks at, and moves only while it is visible.
TEST_F (MainView, PollLooksOnlyAtTheFirstControlOfAParameter)
{
    processor.currentView = 0.0f;
    open();
    tick();

    // Both are locals and are destroyed before the fixture's view; a JUCE component takes itself
    // off its parent when it is destroyed.
    juce::Slider first ("knob"), second ("knob");
    for (auto* knob : { &first, &second })
    {
        knob->setRange (0.0, 1.0);
        // The parameter's index as text ties a control to its parameter, so these two claim the
        // same one.
        knob->setComponentID (juce::String (PARAM_SOFT_CLIP));
        view->addAndMakeVisible (*knob);
    }
    // Registered in the opposite order to the child order, so a lookup that went by registration
    // would pick the second and fail the checks.
    view->parameterControls.add (second);
    view->parameterControls.add (first);

    const auto change = [this] (float v)
    {
        processor.setParameter (PARAM_SOFT_CLIP, v);
        tick();
    };

    change (0.25f);
    EXPECT_EQ (first.getValue(), 0.25);
    EXPECT_EQ (second.getValue(), 0.0);

    first.setVisible (false);
    change (0.5f);
    EXPECT_EQ (first.getValue(), 0.25);
    EXPECT_EQ (second.getValue(), 0.0) << "a hidden first control hands nothing on";

    first.setVisible (true);
    // Moves the knob to the end of the child list, which JUCE keeps from back to front. That makes
    // the second knob the first in order. The argument false leaves the keyboard focus where it
    // is.
    first.toFront (false); // now behind the second
    change (0.75f);
    EXPECT_EQ (first.getValue(), 0.25);
    EXPECT_EQ (second.getValue(), 0.75);
}

// A layer parameter reaches the strip of its layer; the last index of the
// last block, which no layer parameter uses, the fourth strip all the same.
TEST_F (MainView, PollFindsALayerParameterOnItsLayersStrip)
{
    processor.currentView = 0.0f;
    open();
    tick();

    // The layers have 200 indices each, starting at 200: (399 - 200) / 200 is 0, (400 - 200) / 200
    // is 1 and (999 - 200) / 200 is 3.
    const struct { int parameter; size_t strip; } rows[] { { 200, 0 }, { 399, 0 }, { 400, 1 }, { 998, 3 },
                                                           { 999, 3 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.parameter);
        // All four strips get a knob of the same parameter, so the choice of strip alone decides
        // which one moves. The list lives for one row; its end takes the knobs off the strips
        // before the next row adds new ones.
        std::vector<std::unique_ptr<juce::Slider>> knobs;
        for (auto& strip : view->instrumentUIs)
        {
            auto knob = std::make_unique<juce::Slider> ("knob");
            knob->setRange (0.0, 1.0);
            knob->setComponentID (juce::String (r.parameter));
            // First in the strip's child order, ahead of the strip's own controls.
            strip->addChildComponent (*knob, 0);
            // addChildComponent does not make the knob visible, and the poll passes over a hidden
            // control.
            knob->setVisible (true);
            view->parameterControls.add (*knob);
            knobs.push_back (std::move (knob));
        }

        processor.setParameter (r.parameter, 0.75f);
        tick();
        for (size_t s = 0; s < knobs.size(); ++s)
            EXPECT_EQ (knobs[s]->getValue(), s == r.strip ? 0.75 : 0.0) << "strip " << s;
    }
}

// What a strip control shows: a slider's value, a switch's state as 0 or 1.
float stripControlValue (const juce::Component& c)
{
    if (auto* slider = dynamic_cast<const juce::Slider*> (&c))
        return (float) slider->getValue();
    if (auto* button = dynamic_cast<const juce::Button*> (&c))
        return button->getToggleState() ? 1.0f : 0.0f;
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned; -1 is neither of a switch's two states.
    ADD_FAILURE() << "not a slider or a switch";
    return -1.0f;
}

// A strip takes a page's controls away when it shows another: the poll moves
// the controls of the page the strip shows and leaves those of the others.
TEST_F (MainView, PollMovesAStripsControlsOnlyWhileItsPageIsShown)
{
    processor.currentView = 0.0f;
    open();
    tick();
    auto& strip = *view->instrumentUIs[2];

    constexpr int everyPage = -1;
    const struct { juce::Component* control; int page; } controls[] {
        { strip.volumeKnob.get(), everyPage },
        { strip.keyRangeBoxes[1].get(), rangePage },
        { strip.zoneRangeBoxes[3].get(), zonePage },
        { strip.easySliders[4].get(), easyPage },
        { strip.eqBandKnobs[2].get(), eqPage },
        { strip.midiFilterButtons[1].get(), midiFilterPage },
    };

    // The EQ page comes first and last, so its knob is checked again after it has been taken away
    // and put back.
    for (const int page : { eqPage, midiFilterPage, rangePage, zonePage, easyPage, eqPage })
    {
        SCOPED_TRACE ("page " + std::to_string (page));
        processor.setParameter (strip.parameterOf (LAYER_PAGE), pageValue (page));
        // Puts the controls of the page just written on the strip and takes the other pages'
        // controls off it.
        strip.showInstrumentUI();
        tick();

        // Each parameter goes to the end its control does not show now.
        std::vector<float> before, after;
        for (const auto& c : controls)
        {
            before.push_back (stripControlValue (*c.control));
            // A slider at 0.3 gets 1.0 and a lit switch gets 0.0. Going to the far end works for
            // switches too, which could not show a small step.
            after.push_back (before.back() < 0.5f ? 1.0f : 0.0f);
            // The component ID is the parameter's index, already that of this strip's layer, so
            // the table above needs no index column.
            processor.setParameter (c.control->getComponentID().getIntValue(), after.back());
        }
        tick();

        for (size_t i = 0; i < std::size (controls); ++i)
        {
            const auto& c = controls[i];
            const bool shown = c.page == everyPage || c.page == page;
            // Checks that the strip really shows the expected page before the value is judged. A
            // control that wrongly stayed on the strip would otherwise look like a fault of the
            // poll.
            ASSERT_EQ (c.control->getParentComponent() == &strip, shown) << c.control->getComponentID();
            EXPECT_EQ (stripControlValue (*c.control), shown ? after[i] : before[i]) << c.control->getComponentID();
        }
    }
}

TEST_F (MainView, PollShowsTheWaitTextsAndRebuildsOnceAfterALoad)
{
    processor.currentView = 0.0f;
    open();
    view->statusLabel->setVisible (true);

    processor.presetLoading = true;
    // Written while the load runs: the 0.1 must stay flagged through the tick and reach the knob
    // only with the rebuild further down.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.1f);
    tick();
    EXPECT_EQ (view->statusLabel->getText(), "LOADING PLEASE WAIT...");
    EXPECT_EQ (view->statusLabel->findColour (juce::Label::textColourId), juce::Colours::orange);
    EXPECT_NE (processor.parameterChanged[(size_t) PARAM_MASTER_VOLUME].load(), 0) << "changes wait for the load";

    // Pointing at a control does not replace the wait text.
    view->mouseEnter (viewEvent (*view->masterVolumeKnob, {}, M()));
    EXPECT_EQ (view->statusLabel->getText(), "LOADING PLEASE WAIT...");

    // The load is over and a rebuild is asked for. The single tick below has to empty the text,
    // turn its colour back to grey, rebuild the page, take the request down and show the 0.1 that
    // was waiting.
    processor.presetLoading = false;
    processor.guiRebuildRequest = true;
    view->masterVolumeKnob->setVisible (false); // a rebuild shows it again
    tick();
    EXPECT_EQ (view->statusLabel->getText(), "");
    EXPECT_EQ (view->statusLabel->findColour (juce::Label::textColourId), juce::Colours::grey);
    EXPECT_FALSE (processor.guiRebuildRequest);
    EXPECT_TRUE (view->masterVolumeKnob->isVisible());
    EXPECT_FLOAT_EQ ((float) view->masterVolumeKnob->getValue(), 0.1f);

    // The scan text follows the flag: it appears on the first tick with the flag set and goes on
    // the first tick without it.
    processor.scanning = true;
    tick();
    EXPECT_EQ (view->statusLabel->getText(), "RESCAN PLUG-INS PLEASE WAIT...");
    processor.scanning = false;
    tick();
    EXPECT_EQ (view->statusLabel->getText(), "");
}

TEST_F (MainView, ABKeysFollowEditsAndSwapTheSounds)
{
    open();
    tick();
    EXPECT_TRUE (view->origButton->getToggleState());

    // The first edit lights Edit.
    const int layerVolume = layerBase (0) + LAYER_VOLUME;
    // Edits are made with the notifying write. A plain setParameter does not mark the preset
    // edited, as the control menu test shows for its switches.
    processor.setParameterNotifyingHost (layerVolume, 0.3f);
    tick();
    EXPECT_FALSE (view->origButton->getToggleState());
    EXPECT_TRUE (view->editButton->getToggleState());
    EXPECT_FALSE (view->originalShown);

    // Orig parks the edited sound and plays the sound as loaded.
    juce::MemoryBlock asLoaded;
    // The state taken here holds the volume 0.3 and is made the sound as loaded. The write of 0.9
    // after it is the edit that Orig has to park.
    processor.getStateInformation (asLoaded);
    processor.originalState = asLoaded;
    processor.setParameterNotifyingHost (layerVolume, 0.9f);
    tick();
    pressOn (*view->origButton);
    EXPECT_TRUE (view->originalShown);
    EXPECT_TRUE (view->origButton->getToggleState());
    EXPECT_FALSE (view->editButton->getToggleState());
    // The live sound has to be saved before the original one replaces it; the other way round the
    // 0.9 would be lost.
    EXPECT_GT (processor.editedState.getSize(), 0u);
    EXPECT_FLOAT_EQ (processor.getParameter (layerVolume), 0.3f) << "the sound as loaded";

    // Edit brings the parked sound back, as long as the preset was edited.
    processor.presetEdited = true;
    // The edited flag is set by hand just before, so the press does not depend on what bringing
    // back the original did to it.
    pressOn (*view->editButton);
    EXPECT_FALSE (view->originalShown);
    EXPECT_TRUE (view->editButton->getToggleState());
    EXPECT_FLOAT_EQ (processor.getParameter (layerVolume), 0.9f) << "the parked edit";
}

TEST_F (MainView, StatusLineNamesTheParameterUnderTheMouse)
{
    open();
    // The view's own handler gets an event aimed at the knob, the way a JUCE mouse listener hears
    // of another component. The name is taken from the control in the event.
    view->mouseEnter (viewEvent (*view->masterVolumeKnob, {}, M()));
    EXPECT_EQ (view->statusLabel->getText(),
               processor.getParameterName (PARAM_MASTER_VOLUME) + " = " + processor.getParameterText (PARAM_MASTER_VOLUME));

    // Unbound controls leave it; leaving empties it.
    view->mouseEnter (viewEvent (*view->tapButton, {}, M()));
    EXPECT_TRUE (view->statusLabel->getText().startsWith (processor.getParameterName (PARAM_MASTER_VOLUME)));
    view->mouseExit (viewEvent (*view->masterVolumeKnob, {}, M()));
    EXPECT_EQ (view->statusLabel->getText(), "");
}

//==============================================================================
TEST_F (MainView, TapTempoFollowsTheMeanIntervalFromTheFourthTap)
{
    open();
    int now = 10000;
    // The test moves time by adding to now, so no real waiting is needed. The lambda refers to a
    // local variable and must not be called after the test body has ended.
    view->tapClock = [&now] { return now; };

    struct Row { int interval; float bpm; const char* box; };
    // The tempo is 60000 divided by the interval in milliseconds: 500 gives 120 and 150 gives 400.
    // An interval of 100 gives 600, which the play head takes as it is while the box stops at 500.
    const Row rows[] { { 500, 120.0f, "BPM 120" }, { 150, 400.0f, "BPM 400" }, { 100, 600.0f, "BPM 500" } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.interval);
        // Starts a new series; the taps of the row before would otherwise enter the mean.
        processor.tapTimes.clear();
        processor.customPlayHead->setBPM (90.0f);
        for (int n = 0; n < 4; ++n)
        {
            // Here n is 3 before the fourth press: three taps are in, and the tempo is still the
            // 90 set above.
            if (n == 3)
            {
                EXPECT_FLOAT_EQ ((float) processor.customPlayHead->bpm.load(), 90.0f) << "three taps are not enough";
            }
            now += r.interval;
            pressOn (*view->tapButton);
            releaseOn (*view->tapButton);
        }
        EXPECT_NEAR (processor.customPlayHead->bpm.load(), r.bpm, 0.01);
        EXPECT_EQ (view->bpmBox->valueLabel->getText(), r.box);
    }

    // A pause of 1001 ms starts a new series; the tap that ends it is not kept.
    now += 1001;
    pressOn (*view->tapButton);
    EXPECT_TRUE (processor.tapTimes.isEmpty());
}

TEST (MainViewTempo, TapSeriesAndTheTempoBox)
{
    // The four taps all come at time 0, so the mean interval is 0 and there is no tempo to work
    // out from it. The taps are kept all the same.
    juce::Array<int> taps;
    EXPECT_FALSE (Tempo::addTap (taps, 0));
    EXPECT_FALSE (Tempo::addTap (taps, 0));
    EXPECT_FALSE (Tempo::addTap (taps, 0));
    EXPECT_FALSE (Tempo::addTap (taps, 0)) << "taps within one millisecond give no tempo";
    EXPECT_EQ (taps.size(), 4);

    // Every whole tempo shows as itself in the box, and a drag back reads it.
    for (int bpm = 30; bpm <= 500; ++bpm)
    {
        // The 0.7 checks that the fraction is dropped: 120.7 shows as 120, and reading the box
        // value back gives 120, not 121.
        const float v = Tempo::boxValueFor (bpm + 0.7);
        EXPECT_EQ (valueBoxNumber (v, 30, 500), bpm);
        EXPECT_EQ (Tempo::tempoForBoxValue (v), bpm);
    }
    EXPECT_EQ (valueBoxNumber (Tempo::boxValueFor (600.0), 30, 500), 500);
    EXPECT_EQ (valueBoxNumber (Tempo::boxValueFor (12.0), 30, 500), 30);
    // A tempo that is not a number lands at the bottom of the range.
    EXPECT_EQ (valueBoxNumber (Tempo::boxValueFor (std::nan ("")), 30, 500), 30);
}

TEST_F (MainView, TempoBoxShowsThePlayHeadAndADragSetsIt)
{
    processor.customPlayHead->setBPM (600.0f);
    open();
    EXPECT_EQ (view->bpmBox->valueLabel->getText(), "BPM 500");

    // The qualified name calls JUCE's own setValue, even if the box's class has a function of that
    // name. The synchronous notification runs the listeners before the call returns, so the play
    // head can be read at once.
    view->bpmBox->juce::Slider::setValue (0.5, juce::sendNotificationSync);
    // Half of the range from 30 to 500: 30 + 0.5 * 470 = 265.
    EXPECT_EQ (processor.customPlayHead->bpm.load(), 265.0);
    EXPECT_EQ (view->bpmBox->valueLabel->getText(), "BPM 265");

    // A mouse drag on the box: 250 pixels span the range, so 50 up from the
    // middle is a fifth of 470 BPM more. The play head follows while dragging,
    // the text at the next poll.
    auto& box = *view->bpmBox;
    const juce::Point<float> down (10.0f, 5.0f);
    box.mouseDown (viewEvent (box, down, M::leftButtonModifier));
    for (int step = 1; step <= 2; ++step)
        box.mouseDrag (dragEvent (box, down.translated (0.0f, -25.0f * (float) step), down));
    // 50 / 250 * 470 = 94, and 265 + 94 = 359. The tolerance of 1 leaves room for a tempo cut to a
    // whole number.
    EXPECT_NEAR (processor.customPlayHead->bpm.load(), 359.0, 1.0);
    box.mouseUp (viewEvent (box, down.translated (0.0f, -50.0f), M()));
    // After the release the tempo is exactly what the box's value reads as, so box and play head
    // agree without the tolerance above.
    EXPECT_EQ (processor.customPlayHead->bpm.load(), Tempo::tempoForBoxValue ((float) box.getValue()));
    tick();
    EXPECT_EQ (box.valueLabel->getText(), "BPM " + juce::String ((int) processor.customPlayHead->bpm.load()));
}

TEST_F (MainView, TheMasterKnobDragIsOneGestureTheHostHears)
{
    open();
    HostEventLog host (processor);
    auto& knob = *view->masterVolumeKnob;
    // One press, four steps of ten pixels upwards and one release. The begin and the end are
    // counted exactly, so a gesture for each step would fail.
    const juce::Point<float> down (20.0f, 20.0f);
    knob.mouseDown (viewEvent (knob, down, M::leftButtonModifier));
    for (int step = 1; step <= 4; ++step)
        knob.mouseDrag (dragEvent (knob, { 20.0f, 20.0f - 10.0f * (float) step }, down));
    // The release comes at the point of the last step, 20 - 40 = -20, so it adds no movement of
    // its own.
    knob.mouseUp (viewEvent (knob, { 20.0f, -20.0f }, M()));

    EXPECT_EQ (host.count (HostEventLog::Kind::begin, PARAM_MASTER_VOLUME), 1);
    EXPECT_EQ (host.count (HostEventLog::Kind::end, PARAM_MASTER_VOLUME), 1);
    // At least one value has to reach the host; how many the four steps make is left open.
    EXPECT_GE (host.count (HostEventLog::Kind::value, PARAM_MASTER_VOLUME), 1);
    EXPECT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), (float) knob.getValue());
}

TEST_F (MainView, AuditionNoteAndHelpAndBackPanel)
{
    open();
    // Press and release leave requests in these two flags. The test with the hosted instrument
    // follows them through the audio block to the notes.
    processor.previewNoteOn = false;
    processor.previewNoteOff = false;
    pressOn (*view->auditionButton);
    EXPECT_TRUE (processor.previewNoteOn);
    releaseOn (*view->auditionButton);
    EXPECT_TRUE (processor.previewNoteOff);

    // A missing guide is ignored.
    processor.userGuideFile = home.folder().getChildFile ("missing.pdf");
    // The press has to return without a failure although the file does not exist; there is no
    // result to compare.
    pressOn (*view->helpButton);

    // The back panel takes the whole view until it sends its message.
    view->buttonClicked (view->backScreenButton.get());
    EXPECT_EQ (children(), std::vector<juce::Component*> { view->backScreenView.get() });
    // Delivers the message before it returns, so the children can be checked straight away without
    // a message loop.
    view->backScreenView->sendSynchronousChangeMessage();
    EXPECT_FALSE (children().empty());
    // The header's first control is back in front, so the page was added again and the back panel
    // is no longer the first child.
    EXPECT_EQ (children().front(), view->controlMenuPicture.get());
}

TEST_F (MainView, ArrowKeysNeedPresets)
{
    open();
    processor.presetCount = 0;
    // The return value says whether the key was used. On false JUCE offers the key to the parent
    // components, so without presets it is passed on.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    processor.presetCount = 3;
    processor.presetLoading = true;
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::downKey))) << "used, and nothing happens";
    processor.presetLoading = false;
    // Presets are there and no load is running, so the key itself is the reason for passing it on.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress ('a')));
}

//==============================================================================
TEST_F (MainView, PresetArrowsAndArrowKeysStepThroughThePresetTable)
{
    // The bank is made and named before open, because its three presets have to be known as soon
    // as the view is there.
    BankTree tree (processor);
    tree.makeBank ("01 Test", { "Alpha", "Beta", "Gamma" });
    processor.bankName = "01 Test";
    open();
    ASSERT_EQ (processor.presetCount, 3);

    struct Row { const char* what; int current; bool next; const char* loads; };
    // The index is held at both ends and does not wrap: next from 1 goes to 2, next from 2 stays
    // at 2, and previous from 0 or from -1, which is no preset, gives 0.
    const Row rows[] {
        { "next", 1, true, "Gamma" },
        { "next on the last reloads it", 2, true, "Gamma" },
        { "previous", 2, false, "Beta" },
        { "previous on the first reloads it", 0, false, "Alpha" },
        { "previous with none current", -1, false, "Alpha" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        processor.currentPresetIndex = r.current;
        // A made-up name tells a reload of the same preset from no load at all. The load flag is
        // cleared as well, because the load of the row before leaves it set and the arrows do
        // nothing while it stands.
        processor.presetName = "unchanged";
        processor.loadInProgress = false;
        pressOn (r.next ? *view->presetNextButton : *view->presetPrevButton);
        EXPECT_EQ (processor.presetName, juce::String (r.loads));
    }

    // Nothing while a load runs, and nothing with a single preset.
    processor.presetName = "unchanged";
    // The flag is still up from the last row's load, so this press must be ignored. It is then
    // cleared, which leaves the preset count of 1 as the only reason for the second press to do
    // nothing.
    pressOn (*view->presetNextButton);
    EXPECT_EQ (processor.presetName, "unchanged");
    processor.loadInProgress = false;
    processor.presetCount = 1;
    pressOn (*view->presetNextButton);
    EXPECT_EQ (processor.presetName, "unchanged");

    // The arrow keys go by index and skip the preset already loaded.
    processor.presetCount = 3;
    processor.currentPresetIndex = -1;
    processor.presetLoading = false;
    // Up from -1 lands on index 0, which differs from the current one, so Alpha is loaded. Down
    // then goes from 0 to 1, Beta.
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (processor.presetName, "Alpha");
    EXPECT_EQ (processor.currentPresetIndex, 0);
    // The load is not run to its end here, so both flags are taken down by hand. With
    // presetLoading still set, the next key would be used up without any effect.
    processor.loadInProgress = false;
    processor.presetLoading = false;
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (processor.presetName, "Beta");
    processor.loadInProgress = false;
}

TEST_F (MainView, BankArrowsStepThroughTheBankTable)
{
    open();
    // Each name in the table gets a directory behind it. The table itself is filled by hand below,
    // so the order and the count are known.
    for (const auto* bank : { "10 Keys", "20 Pads", "30 Leads" })
        ASSERT_TRUE (processor.bankFolder.getChildFile (bank).createDirectory());
    processor.bankNames = { "10 Keys", "20 Pads", "30 Leads" };
    processor.bankCount = 3;

    // The ends hold here too: next at index 2 stays at 2 and previous at 0 stays at 0.
    const struct { int current; bool next; int expected; } rows[] { { 0, true, 1 }, { 2, true, 2 }, { 1, false, 0 },
                                                                   { 0, false, 0 } };
    for (const auto& r : rows)
    {
        processor.currentBankIndex = r.current;
        processor.loadInProgress = false;
        pressOn (r.next ? *view->bankNextButton : *view->bankPrevButton);
        EXPECT_EQ (processor.currentBankIndex, r.expected) << r.current << (r.next ? " next" : " previous");
    }
}

TEST_F (MainView, AuditionNoteReachesTheHostedInstrument)
{
    // The instrument has to be installed before the scan, and the scan has to find exactly this
    // one, since its first entry is what the layer loads.
    installTestInstrument ("Tarvel");
    ASSERT_TRUE (processor.rescanPlugins (false));
    const auto types = processor.knownPlugins.getTypes();
    ASSERT_EQ (types.size(), 1);
    // From here on the processor should move only by the test's own calls, with no timer working
    // between the blocks.
    stopTimers();
    ASSERT_TRUE (layer (0).loadPlugin (types[0]));
    processor.prepareToPlay (44100.0, 512);
    open();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The MIDI buffer goes in and out of processBlock, so events left in it would be fed to the
    // next block as new input.
    const auto block = [&] { buffer.clear(); midi.clear(); processor.processBlock (buffer, midi); };
    block();
    // Marks how many events the instrument had received before the press; the comparison below
    // starts behind them.
    const auto before = testInstrumentReport (*layer (0).hostedPlugin);
    ASSERT_TRUE (before.has_value());

    // A block runs after the press and another after the release, so the note-on and the note-off
    // requests are each picked up by a block of their own.
    pressOn (*view->auditionButton);
    block();
    releaseOn (*view->auditionButton);
    block();

    const auto report = testInstrumentReport (*layer (0).hostedPlugin);
    ASSERT_TRUE (report.has_value());
    std::vector<std::pair<int, int>> notes;
    // The mask 0xE0 keeps note-offs and note-ons of any channel, as 0x8n and 0x9n differ only in
    // the bit it drops: 0x91 & 0xE0 is 0x80. The mask 0xF0 then removes the channel and keeps the
    // kind: 0x91 becomes 0x90.
    for (size_t i = before->events.size(); i < report->events.size(); ++i)
        if (const auto& e = report->events[i]; (e.status & 0xE0) == 0x80)
            notes.push_back ({ e.status & 0xF0, e.data1 });
    // One note-on and one note-off of note 60, in this order. Channel and velocity are left out of
    // the comparison.
    const std::vector<std::pair<int, int>> expected { { 0x90, 60 }, { 0x80, 60 } };
    EXPECT_EQ (notes, expected);
    processor.releaseResources();
}

TEST_F (MainView, PollShowsAMidiLearnedChangeAndAPresetLoadWithinOneTick)
{
    processor.currentView = 0.0f;
    open();
    tick();

    // A controller mapped to the master volume moves the knob at the next tick.
    processor.setParameter (PARAM_ZMR_MAP + 7, (float) PARAM_MASTER_VOLUME / 65536.0f + 0.5f);
    // The write above uses the map entry of controller 7 and packs the target as its index divided
    // by 65536, plus 0.5.
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
    processor.processBlock (buffer, midi);
    tick();
    EXPECT_FLOAT_EQ ((float) view->masterVolumeKnob->getValue(), processor.getParameter (PARAM_MASTER_VOLUME));
    // The controller was sent at 127, its largest value, so the volume has to end near the top.
    // This also rules out a knob and a parameter that agree because neither moved.
    EXPECT_GT (processor.getParameter (PARAM_MASTER_VOLUME), 0.9f);

    // A restored state ends by asking for a rebuild, which the next tick makes.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.2f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Moves the volume away from the saved 0.2, and the tick brings the knob along, so a knob at
    // 0.2 at the end can come only from the restored state.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.6f);
    tick();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The restore needs both audio blocks and timer callbacks to get on, so the loop runs them in
    // turn until the load is over and the rebuild is asked for. The limit of 400 rounds makes a
    // load that hangs fail at the assertion below and not block the test run.
    for (int n = 0; n < 400 && (processor.presetLoading || ! processor.guiRebuildRequest); ++n)
    {
        // The buffer may still hold the controller event from above, which would move the master
        // volume again during the load.
        midi.clear();
        processor.processBlock (buffer, midi);
        processor.timerCallback();
    }
    ASSERT_TRUE (processor.guiRebuildRequest) << "the load came to its end";
    tick();
    EXPECT_FALSE (processor.guiRebuildRequest);
    EXPECT_FLOAT_EQ ((float) view->masterVolumeKnob->getValue(), 0.2f);
    processor.releaseResources();
}

//==============================================================================
// The layers page's background leaves the layout keys to the strips, which
// draw one only where the layer's layout button is shown: across a key's
// place each row of the background is one colour.
TEST_F (MainView, TheLayersPageBackgroundLeavesTheLayoutKeysToTheStrips)
{
    processor.currentView = 0.0f;
    for (float scale : { 0.5f, 1.0f })
    {
        // Each scale gets a view of its own, which replaces the one of the round before.
        auto& v = open (scale);
        const auto background = ComponentProbe::renderOverBlack (v);
        for (auto& strip : v.instrumentUIs)
        {
            // Below the top of the page area's frame, which the key's place reaches over.
            const auto key = strip->layoutMenuButton->getBounds() + strip->getPosition();
            // Counts the pixels that differ from the leftmost one of their own row, so a shade
            // that changes from row to row passes, while an outline or lettering within the key's
            // place is counted. The place is the button's position in its strip moved by the
            // strip's position, because the picture is in view coordinates.
            int marked = 0;
            for (int y = key.getY() + key.getHeight() / 4; y < key.getBottom(); ++y)
                for (int x = key.getX(); x < key.getRight(); ++x)
                    marked += background.getPixelAt (x, y) != background.getPixelAt (key.getX(), y) ? 1 : 0;
            EXPECT_EQ (marked, 0) << strip->getName() << " at scale " << scale;
        }
    }
}

} // namespace mainViewTest
