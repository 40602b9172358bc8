/*
 * Builds instrument strips on a test processor and compares their controls, geometry and painting
 * with what the layer's parameters call for. Most tests write normalised parameters or layer
 * fields first, open a strip, and then look at which controls are its children, since a control
 * counts as shown by being a child and exists either way. Clicks go in at the widgets and are read
 * back from the processor, while later parameter changes reach the strip by a rebuild, asked for
 * directly or through the layer's refresh flag. The scale and the current view live in the
 * processor that all strips share, so they are set before a strip is built.
 */
#include <gtest/gtest.h>

#include "editor/ParameterControls.h"
#include "editor/TEQScreen.h"
#include "layerui/VirtualInstrumentUI.h"
#include "params/ParameterIndex.h"
#include "support/ComponentProbe.h"
#include "support/HostedStates.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"
#include "widgets/myBgMenu.h"
#include "widgets/myBgMenu2.h"
#include "widgets/myButton.h"
#include "widgets/myIntBox2.h"
#include "widgets/myKnob.h"
#include "widgets/myLabelB.h"
#include "widgets/myOnOff.h"
#include "widgets/myPicture.h"
#include "widgets/mySlider2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace layerStripTest
{

using M = juce::ModifierKeys;
using Strip = VirtualInstrumentUI;

// A press and release on a widget, as the mouse gives them.
void clickOn (juce::Component& c)
{
    // The handlers are called directly, so neither the parent nor a hit test is consulted and a
    // control that is not shown would react as well. Both events use the same point near the
    // corner, so the release still falls inside the widget.
    c.mouseDown (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M::leftButtonModifier));
    // The release carries no button flag, because the left button is already up by then.
    c.mouseUp (ComponentProbe::mouseAt (c, { 2.0f, 2.0f }, M()));
}

// Looks at the direct parent only. A null control counts as not shown, so the negative checks also
// accept a control that was never made.
bool isChild (const Strip& strip, const juce::Component* c)
{
    return c != nullptr && c->getParentComponent() == &strip;
}

// The controls that each page adds besides the header and the tabs.
std::vector<juce::Component*> pageControls (Strip& s, int page)
{
    // The pointers do not own anything: they stay valid as long as the strip does, whether or not
    // the control is shown.
    std::vector<juce::Component*> list;
    // Generic because the arrays differ in widget type and length; all it needs are elements with
    // get() that convert to a component pointer.
    const auto addAll = [&list] (auto& array) {
        for (auto& c : array)
            list.push_back (c.get());
    };
    switch (page)
    {
        case 0:
            list = { s.keyRangeLabel.get(), s.velocityRangeLabel.get(), s.transposeLabel.get(), s.transposeBox.get(),
                     s.transposeDownButton.get(), s.transposeUpButton.get() };
            addAll (s.keyRangeBoxes);
            addAll (s.velocityRangeBoxes);
            break;
        case 1:
            // Zones 0 to 7 take four boxes each, 8 x 4 = 32. The boxes from 32 upwards belong to
            // zones 8 and 9, which extraZoneControls lists, because they do not come with the page
            // alone.
            for (int i = 0; i < 32; ++i)
                list.push_back (s.zoneRangeBoxes[(size_t) i].get());
            addAll (s.zoneEnableButtons);
            for (int z = 0; z < 8; ++z)
                list.push_back (s.zoneLabels[(size_t) StripLayout::zoneLabelSlot (z)].get());
            break;
        case 2:
            addAll (s.easySliders);
            addAll (s.easyAssignMenus);
            break;
        case 3:
            list = { s.eqScreen.get(), s.eqOnButton.get(), s.eqLowPassOnButton.get(), s.eqHighPassOnButton.get(),
                     s.eqLowPassKnob.get(), s.eqHighPassKnob.get() };
            addAll (s.eqBandOnButtons);
            addAll (s.eqBandKnobs);
            break;
        case 4:
            addAll (s.midiFilterButtons);
            list.push_back (s.userCCMenu1.get());
            list.push_back (s.userCCMenu2.get());
            break;
        // A page without a case gives an empty list, so front() may only be taken for pages 0 to
        // 4.
        default:
            break;
    }
    return list;
}

// The two extra zones of the second Thudra.
std::vector<juce::Component*> extraZoneControls (Strip& s)
{
    std::vector<juce::Component*> list;
    // A zone's boxes start at four times its number: zone 8 has 32 to 35 and zone 9 has 36 to 39,
    // with the low key first and the high velocity last.
    for (int i = 32; i < StripLayout::numZoneBoxes; ++i)
        list.push_back (s.zoneRangeBoxes[(size_t) i].get());
    list.push_back (s.zoneEnableButton8.get());
    list.push_back (s.zoneEnableButton9.get());
    list.push_back (s.zoneLabels[(size_t) StripLayout::zoneLabelSlot (8)].get());
    list.push_back (s.zoneLabels[(size_t) StripLayout::zoneLabelSlot (9)].get());
    return list;
}

// Holds what stays on the strip whatever the page or view. The icons, tabs, panel buttons and
// layout button are left out, since each of them depends on the instrument, the page or the view.
std::vector<juce::Component*> headerControls (Strip& s)
{
    std::vector<juce::Component*> list { s.pluginMenu.get(), s.programMenu.get(), s.bankMenu.get(),
                                         s.volumeKnob.get(), s.panKnob.get(), s.onButton.get(), s.soloButton.get(),
                                         s.editorButton.get(), s.prevProgramButton.get(), s.nextProgramButton.get(),
                                         s.prevBankButton.get(), s.nextBankButton.get(), s.midiChannelMenu.get() };
    for (auto& k : s.sendKnobs)
        list.push_back (k.get());
    for (auto& b : s.sendPreButtons)
        list.push_back (b.get());
    return list;
}

// Shared ground for the strip tests: it opens strips on the fixture's processor and keeps them
// alive until the test ends.
class LayerStrip : public ProcessorFixture
{
protected:
    // The strips were given pointers to a layer and to the processor, so they go before the base
    // class takes those down.
    ~LayerStrip() override { strips.clear(); }

    // Sets the scale and view before building, because the new strip takes its size and its set of
    // controls from them. Several strips may be open at once, even on one layer. The returned
    // reference survives later calls: a growing vector moves the owning pointers, not the strips.
    Strip& open (int L, float scale = 0.5f, float view = 0.0f)
    {
        processor.setScale (scale);
        processor.currentView = view;
        strips.push_back (std::make_unique<Strip> (&layer (L), &processor));
        return *strips.back();
    }

    // The offset counts from the layer's own base, so the same LAYER_ constant serves all layers.
    // Values are normalised, which is why the tests write a key as 60 / 127 or a page as a tenth.
    void setLayerParameter (int L, int offset, float v) { processor.setParameter (layerBase (L) + offset, v); }
    float layerParameter (int L, int offset) { return processor.getParameter (layerBase (L) + offset); }

    // Installs an instrument under this product name, finds it and loads it into layer L.
    void loadTestInstrumentInto (int L, const juce::String& product)
    {
        // The product has to be installed before the scan that finds it. A fatal assertion in this
        // helper ends the helper alone and the calling test runs on, so tests that depend on the
        // result assert their own preconditions too.
        installTestInstrument (product);
        processor.rescanPlugins (false);
        stopTimers();
        if (const auto type = HostedStates::knownInstrument (processor, product))
        {
            ASSERT_TRUE (layer (L).loadPlugin (*type));
        }
        // Also catches a product that the scan did not find, in which case the load above is
        // skipped without a message.
        ASSERT_NE (layer (L).hostedPlugin, nullptr);
    }

    // Owns the strips that open() hands out by reference.
    std::vector<std::unique_ptr<Strip>> strips;
};

//==============================================================================
// Places, at the four window sizes and for the four layers. The expected
// rectangles are worked out by hand from the base values: every term rounded
// by itself, the header menus of the lower layers moved by a pixel or two at
// the middle sizes, the image menus one pixel less high than their rectangle.

struct Place
{
    // One control at one scale on one layer. The control is given as a function because no strip
    // exists yet when the table is built; the test calls it on the strip it has just opened. The
    // rectangle is relative to the strip, as x, y, width, height.
    const char* what;
    float scale;
    int layer;
    std::function<juce::Component& (Strip&)> control;
    juce::Rectangle<int> expected;
};

// Some numbers are left as sums to show the start and the step, such as 145 + 71 = 216 for the
// second pre-fader switch. The bank menu shows the shift by layer: at 0.75 its top is 86, 85 and
// 84 for layers 1, 2 and 3, one pixel up for each layer further down. Summing the base values
// first and rounding once would miss by pixels: the fourth send knob would land at 390 instead of
// 392.
const Place places[] {
    // The fourth send knob: 134 + 3 x 86, not int(260 x 1.5 + 0.5).
    { "send knob 4", 0.75f, 0, [] (Strip& s) -> juce::Component& { return *s.sendKnobs[3]; }, { 392, 167, 71, 71 } },
    { "send knob 1", 0.5f, 1, [] (Strip& s) -> juce::Component& { return *s.sendKnobs[0]; }, { 89, 111, 47, 47 } },
    { "volume knob", 1.0f, 2, [] (Strip& s) -> juce::Component& { return *s.volumeKnob; }, { 760, 222, 94, 94 } },
    { "pre-fader switch 2", 0.625f, 3, [] (Strip& s) -> juce::Component& { return *s.sendPreButtons[1]; },
      { 145 + 71, 134, 13, 13 } },
    // The header menus move with the layer at 0.625 and 0.75 only.
    { "bank menu", 0.75f, 3, [] (Strip& s) -> juce::Component& { return *s.bankMenu; }, { 252, 84, 240, 23 } },
    { "bank menu", 0.75f, 2, [] (Strip& s) -> juce::Component& { return *s.bankMenu; }, { 252, 85, 240, 23 } },
    { "bank menu", 0.75f, 1, [] (Strip& s) -> juce::Component& { return *s.bankMenu; }, { 252, 86, 240, 23 } },
    { "bank menu", 0.625f, 2, [] (Strip& s) -> juce::Component& { return *s.bankMenu; }, { 210, 72, 200, 19 } },
    { "bank menu", 1.0f, 3, [] (Strip& s) -> juce::Component& { return *s.bankMenu; }, { 336, 114, 320, 31 } },
    { "plug-in menu", 0.625f, 3, [] (Strip& s) -> juce::Component& { return *s.pluginMenu; }, { 195, 15, 188, 19 } },
    { "program menu", 0.5f, 3, [] (Strip& s) -> juce::Component& { return *s.programMenu; }, { 146, 34, 160, 15 } },
    { "next program", 0.75f, 3, [] (Strip& s) -> juce::Component& { return *s.nextProgramButton; }, { 491, 54, 15, 15 } },
    { "MIDI channel", 0.75f, 3, [] (Strip& s) -> juce::Component& { return *s.midiChannelMenu; }, { 219, 118, 90, 23 } },
    { "MIDI channel", 0.625f, 0, [] (Strip& s) -> juce::Component& { return *s.midiChannelMenu; }, { 183, 100, 75, 19 } },
    // The icon's click areas are two pixels larger than the icon at every size.
    { "icon button", 0.5f, 0, [] (Strip& s) -> juce::Component& { return *s.iconButton; }, { 363, 23, 56, 56 } },
    { "icon button", 1.0f, 1, [] (Strip& s) -> juce::Component& { return *s.missingPluginButton; }, { 726, 46, 110, 110 } },
    { "icon", 0.75f, 2, [] (Strip& s) -> juce::Component& { return *s.instrumentIcons[5]; }, { 546, 36, 81, 81 } },
    { "Easy tab", 0.625f, 0, [] (Strip& s) -> juce::Component& { return *s.pageTabs[1]; }, { 710, 4, 25, 25 } },
    { "MIDI tab", 1.0f, 3, [] (Strip& s) -> juce::Component& { return *s.pageTabs[3]; }, { 1994, 6, 40, 40 } },
    { "extra panel", 0.75f, 3, [] (Strip& s) -> juce::Component& { return *s.extraPanelButton; }, { 695, 158, 30, 30 } },
    // Page 0.
    { "transpose box", 1.0f, 0, [] (Strip& s) -> juce::Component& { return *s.transposeBox; }, { 1890, 180, 120, 32 } },
    { "key range high", 0.625f, 2, [] (Strip& s) -> juce::Component& { return *s.keyRangeBoxes[1]; }, { 850, 90, 38, 20 } },
    // A caption makes itself as wide as its glyphs: 14 of 18 pixels, and one.
    { "velocity caption", 0.75f, 1, [] (Strip& s) -> juce::Component& { return *s.velocityRangeLabel; }, { 930, 150, 253, 24 } },
    // Page 1: steps rounded by themselves, zones 8 and 9 on the bottom row.
    { "zone 7 velocity high", 0.75f, 0, [] (Strip& s) -> juce::Component& { return *s.zoneRangeBoxes[31]; },
      { 1552, 176, 66, 24 } },
    { "zone 8 key low", 0.5f, 3, [] (Strip& s) -> juce::Component& { return *s.zoneRangeBoxes[32]; }, { 581, 137, 44, 16 } },
    { "zone 9 velocity high", 1.0f, 0, [] (Strip& s) -> juce::Component& { return *s.zoneRangeBoxes[39]; },
      { 2064, 274, 88, 32 } },
    { "caption LP", 0.625f, 1, [] (Strip& s) -> juce::Component& { return *s.zoneLabels[9]; }, { 675 + 366, 74 + 100, 31, 20 } },
    { "zone 9 switch", 0.75f, 2, [] (Strip& s) -> juce::Component& { return *s.zoneEnableButton9; }, { 776 + 440, 83 + 120, 30, 30 } },
    // Page 2.
    { "twelfth Easy slider", 0.75f, 0, [] (Strip& s) -> juce::Component& { return *s.easySliders[11]; }, { 1570, 48, 42, 147 } },
    { "first Easy menu", 0.625f, 3, [] (Strip& s) -> juce::Component& { return *s.easyAssignMenus[0]; }, { 559, 156, 65, 45 } },
    { "layout button", 0.5f, 0, [] (Strip& s) -> juce::Component& { return *s.layoutMenuButton; }, { 480, 1, 80, 20 } },
    { "layout button", 0.625f, 0, [] (Strip& s) -> juce::Component& { return *s.layoutMenuButton; }, { 600, 1, 100, 25 } },
    { "layout button", 0.75f, 0, [] (Strip& s) -> juce::Component& { return *s.layoutMenuButton; }, { 720, 2, 120, 30 } },
    // Page 3.
    { "band 3 gain", 0.75f, 2, [] (Strip& s) -> juce::Component& { return *s.eqBandKnobs[8]; }, { 1020, 165, 71, 71 } },
    { "EQ screen", 0.625f, 1, [] (Strip& s) -> juce::Component& { return *s.eqScreen; }, { 920, 44, 433, 153 } },
    { "high-pass knob", 1.0f, 3, [] (Strip& s) -> juce::Component& { return *s.eqHighPassKnob; }, { 884, 218, 94, 94 } },
    // Page 4.
    { "filter 8", 0.75f, 0, [] (Strip& s) -> juce::Component& { return *s.midiFilterButtons[7]; }, { 1365, 77 + 105, 30, 30 } },
    { "controller menu 2", 0.625f, 3, [] (Strip& s) -> juce::Component& { return *s.userCCMenu2; }, { 1000, 153, 130, 19 } },
};

class LayerStripPlaces : public LayerStrip, public ::testing::WithParamInterface<Place>
{
};

// No row chooses a page, so the controls of the later pages are measured while the strip shows
// page 0. A strip therefore has to place its controls even when it does not add them.
TEST_P (LayerStripPlaces, ControlSitsWhereItsBaseTermsPutIt)
{
    const auto& p = GetParam();
    auto& strip = open (p.layer, p.scale);
    EXPECT_EQ (p.control (strip).getBounds(), p.expected) << p.what << " at " << p.scale << ", layer " << p.layer;
}

// Makes one test of each row, so a wrong rectangle is reported by itself and does not hide the
// others.
INSTANTIATE_TEST_SUITE_P (LayerStrip, LayerStripPlaces, ::testing::ValuesIn (places));

TEST_F (LayerStrip, TakesItsSizeAndNameFromTheScaleAndTheLayer)
{
    // The full size is 2220 x 330, and halves round up: 0.625 gives 1387.5 and 206.25, hence 1388
    // x 206, and 0.75 gives 1665 and 247.5, hence 1665 x 248.
    const struct { float scale; juce::Point<int> size; } sizes[] {
        { 0.5f, { 1110, 165 } }, { 0.625f, { 1388, 206 } }, { 0.75f, { 1665, 248 } }, { 1.0f, { 2220, 330 } },
    };
    for (const auto& c : sizes)
        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            auto& strip = open (L, c.scale);
            EXPECT_EQ (strip.getWidth(), c.size.x) << c.scale;
            EXPECT_EQ (strip.getHeight(), c.size.y) << c.scale;
            // The name counts layers from one, while the parameter base counts from zero: layer 3
            // is "Instrument 4" and starts at 200 + 3 x 200 = 800.
            EXPECT_EQ (strip.getName(), "Instrument " + juce::String (L + 1));
            EXPECT_EQ (strip.parameterOf (0), 200 + 200 * L);
        }

    // The value text of the transpose box leaves the arrows 16 pixels at every size.
    auto& large = open (0, 1.0f);
    // The box is 120 wide at this scale, so 120 - 104 = 16 remain for the arrows.
    EXPECT_EQ (large.transposeBox->valueLabel->getWidth(), 104);
}

TEST_F (LayerStrip, ReadsNoSettingsScaleAsTheSmallestWindow)
{
    // Written straight into the settings, and the strip is built by hand, because open() would
    // call setScale and replace the zero. The result has to equal the size at 0.5.
    processor.settings->setValue ("scale", 0);
    processor.currentView = 0.0f;
    strips.push_back (std::make_unique<Strip> (&layer (0), &processor));
    EXPECT_EQ (strips.back()->getWidth(), 1110);
    EXPECT_EQ (strips.back()->getHeight(), 165);
}

//==============================================================================
// Which controls each page shows.

TEST_F (LayerStrip, EachPageAddsItsOwnControlsBesidesTheHeaderAndTabs)
{
    // Each page is compared with the controls of all the pages, so a control that is missing and
    // one left over from another page both fail.
    for (int page = 0; page < StripLayout::numPages; ++page)
    {
        // The page is stored in tenths. The extra 0.001 puts the value just inside the page's own
        // tenth, so page 3 becomes 0.301 and rounding in the product cannot drop it to the page
        // below.
        setLayerParameter (1, LAYER_PAGE, 0.1f * (float) page + 0.001f);
        auto& strip = open (1);
        EXPECT_EQ (strip.currentPage, page);

        for (int other = 0; other < StripLayout::numPages; ++other)
            for (auto* c : pageControls (strip, other))
                EXPECT_EQ (isChild (strip, c), other == page) << "page " << page << ", control of page " << other;
        for (auto* c : headerControls (strip))
            EXPECT_TRUE (isChild (strip, c)) << page;
        for (auto& tab : strip.pageTabs)
            EXPECT_TRUE (isChild (strip, tab.get())) << page;

        // The panel buttons belong to the instrument tab's two pages; the
        // tab of the page is the one lit.
        const bool instrumentTab = page <= 1;
        EXPECT_EQ (isChild (strip, strip.instrumentPanelButton.get()), instrumentTab) << page;
        EXPECT_EQ (isChild (strip, strip.extraPanelButton.get()), instrumentTab) << page;
        // Pages 0 and 1 share tab 0, so the numbers part from there on: page 2 lights tab 1, page
        // 3 tab 2 and page 4 tab 3.
        for (int k = 0; k < StripLayout::numPageTabs; ++k)
            EXPECT_EQ (strip.pageTabs[(size_t) k]->getToggleState(), k == StripLayout::tabOfPage (page)) << page;

        // The extra zones only come with the second Thudra.
        for (auto* c : extraZoneControls (strip))
            EXPECT_FALSE (isChild (strip, c)) << page;
        // No instrument: no layout menu.
        EXPECT_FALSE (isChild (strip, strip.layoutMenuButton.get()));
    }
}

TEST_F (LayerStrip, PageValueOutOfRangeShowsTheHeaderAndUnlitTabsOnly)
{
    // 0.7 is a legal parameter value but means page 7, which has no controls. The tabs must stay,
    // as they are the way back to a real page.
    setLayerParameter (0, LAYER_PAGE, 0.7f);
    auto& strip = open (0);
    for (int page = 0; page < StripLayout::numPages; ++page)
        for (auto* c : pageControls (strip, page))
            EXPECT_FALSE (isChild (strip, c));
    for (auto& tab : strip.pageTabs)
    {
        EXPECT_TRUE (isChild (strip, tab.get()));
        EXPECT_FALSE (tab->getToggleState());
    }
    EXPECT_TRUE (isChild (strip, strip.volumeKnob.get()));
}

TEST_F (LayerStrip, SecondThudraShowsItsTwoExtraZonesAndTabZeroReturnsToTheZonePanel)
{
    loadTestInstrumentInto (3, "Thudra2");
    // The instrument sets two flags: the family flag, which lets tab 0 return to the zone panel,
    // and the one for the second model, which brings zones 8 and 9. Without them the checks below
    // would mean nothing.
    ASSERT_TRUE (processor.thudraLayer[3]);
    ASSERT_TRUE (processor.thudra2Layer[3]);
    // Loading an instrument of the family turns zone mode on with the zone panel.
    setLayerParameter (3, LAYER_ZONE_MODE, 1.0f);
    // Zone mode and page are two separate parameters. The strip shows what the page says; zone
    // mode is what the instrument tab goes by when it has to choose between pages 0 and 1.
    setLayerParameter (3, LAYER_PAGE, 0.1f);

    auto& strip = open (3);
    ASSERT_EQ (strip.currentPage, 1);
    for (auto* c : extraZoneControls (strip))
        EXPECT_TRUE (isChild (strip, c));
    for (auto* c : pageControls (strip, 1))
        EXPECT_TRUE (isChild (strip, c));
    EXPECT_TRUE (strip.extraPanelButton->getToggleState());
    EXPECT_FALSE (strip.instrumentPanelButton->getToggleState());
    EXPECT_TRUE (isChild (strip, strip.layoutMenuButton.get())) << "an instrument is loaded";

    // Easy and back: the instrument tab finds the zone panel again.
    clickOn (*strip.pageTabs[1]);
    EXPECT_EQ (strip.currentPage, 2);
    // Zone mode is still 1 while the Easy page shows, so this click writes 0.1 and not the 0 that
    // the tab writes for other instruments.
    clickOn (*strip.pageTabs[0]);
    EXPECT_EQ (strip.currentPage, 1);
    EXPECT_FLOAT_EQ (layerParameter (3, LAYER_PAGE), 0.1f);

    // The instrument panel button leaves zone mode for the main page, and
    // does not count as an edit.
    processor.presetEdited = false;
    // The tab clicks before this have marked the preset edited, so the flag had to be cleared
    // first. This one click changes two parameters, zone mode from 1 to 0 and the page from 0.1 to
    // 0, and must leave the flag alone.
    clickOn (*strip.instrumentPanelButton);
    EXPECT_EQ (strip.currentPage, 0);
    EXPECT_EQ (layerParameter (3, LAYER_ZONE_MODE), 0.0f);
    EXPECT_EQ (layerParameter (3, LAYER_PAGE), 0.0f);
    EXPECT_FALSE (processor.presetEdited);
    EXPECT_FALSE (strip.extraPanelButton->getToggleState());

    // And the extra panel button back into it.
    clickOn (*strip.extraPanelButton);
    // For this instrument the button sets the page along with zone mode; on a layer without the
    // Thudra flag the page stays where it is.
    EXPECT_EQ (strip.currentPage, 1);
    EXPECT_EQ (layerParameter (3, LAYER_ZONE_MODE), 1.0f);
    EXPECT_FLOAT_EQ (layerParameter (3, LAYER_PAGE), 0.1f);
    EXPECT_FALSE (processor.presetEdited);
}

TEST_F (LayerStrip, WithoutTheThudraFlagTabZeroAlwaysShowsTheMainPage)
{
    auto& strip = open (2);
    // Leaves zone mode on, so that the tab clicks below prove that zone mode alone does not lead
    // to page 1.
    clickOn (*strip.extraPanelButton);
    EXPECT_EQ (strip.currentPage, 0) << "the extra panel button only switches zone mode";
    EXPECT_EQ (layerParameter (2, LAYER_ZONE_MODE), 1.0f);

    // The detour over the EQ page makes the return to tab 0 a real change of page.
    clickOn (*strip.pageTabs[2]);
    clickOn (*strip.pageTabs[0]);
    EXPECT_EQ (strip.currentPage, 0);
    EXPECT_EQ (layerParameter (2, LAYER_PAGE), 0.0f);
}

// Given the main view's map, the strip adds each control as it shows it: on
// every page the map finds the strip's first child of each index, the one a
// walk over its children meets first, and none of a page it does not show.
TEST_F (LayerStrip, AddsEveryControlItShowsToTheMapItIsGiven)
{
    loadTestInstrumentInto (3, "Thudra2"); // the extra zones and the layout button too
    // open() has no argument for a map, so the scale and view are set here, and again before the
    // strip is built.
    processor.setScale (0.5f);
    processor.currentView = 0.0f;
    ParameterControls map;
    // Declared after the map it is given, so it is destroyed first and never holds a pointer to a
    // map that is gone.
    Strip strip (&layer (3), &processor, &map);

    // The same strip goes through all the pages, so entries from the page before would show up as
    // stale ones. Page 7 has no controls of its own and leaves the header and the tabs.
    for (const int page : { 0, 1, 2, 3, 4, 7 })
    {
        SCOPED_TRACE ("page " + std::to_string (page));
        setLayerParameter (3, LAYER_PAGE, 0.1f * (float) page + 0.001f);
        // Writing the parameter does not change what the strip shows; the rebuild has to be asked
        // for.
        strip.showInstrumentUI();
        ASSERT_EQ (strip.currentPage, page);

        int found = 0;
        for (auto* child : strip.getChildren())
        {
            const auto index = ParameterControls::indexOf (*child);
            // Children that stand for no parameter have no index and no place in the map.
            if (! index.has_value())
                continue;

            // Two children may carry the same component ID, and then the earlier one in the child
            // order counts. The child being looked up is in that list itself, so first cannot stay
            // null.
            juce::Component* first = nullptr;
            for (auto* c : strip.getChildren())
                if (first == nullptr && c->getComponentID() == child->getComponentID())
                    first = c;

            const auto control = map.find (*index, strip);
            EXPECT_EQ (control.component, first) << child->getComponentID();
            EXPECT_EQ (control.kind, ParameterControls::kindOf (*first)) << child->getComponentID();
            ++found;
        }
        // Keeps the loop from passing without having compared anything, as it would if no child
        // had an index.
        EXPECT_GT (found, 0);

        // A hidden control may share its index with one that is shown, so the map may well find
        // something here; it just must not be this hidden control.
        for (int other = 0; other < StripLayout::numPages; ++other)
            if (other != page)
                for (auto* c : pageControls (strip, other))
                    if (const auto index = ParameterControls::indexOf (*c))
                    {
                        EXPECT_NE (map.find (*index, strip).component, c) << "page " << other << ", " << *index;
                    }
    }
}

//==============================================================================
// Page tabs.

TEST_F (LayerStrip, TabsWriteThePageThroughTheHostAndMarkThePresetEdited)
{
    // The order starts away from tab 0 and ends on it, because the strip opens on page 0 and each
    // click should change the page. The value is the page in tenths: tab 1 writes 0.2 for page 2.
    const struct { int tab; float value; int page; } tabs[] { { 1, 0.2f, 2 }, { 2, 0.3f, 3 }, { 3, 0.4f, 4 }, { 0, 0.0f, 0 } };
    auto& strip = open (2);
    const int pageParameter = layerBase (2) + LAYER_PAGE;

    for (const auto& t : tabs)
    {
        // Cleared in each round, so that every click has to raise both flags itself.
        processor.presetEdited = false;
        processor.editStateChanged = false;
        // A new log for each round counts the events of this one click, so exactly one value event
        // is expected.
        HostEventLog host (processor);

        clickOn (*strip.pageTabs[(size_t) t.tab]);

        EXPECT_FLOAT_EQ (processor.getParameter (pageParameter), t.value) << t.tab;
        EXPECT_EQ (host.count (HostEventLog::Kind::value, pageParameter), 1) << t.tab;
        EXPECT_EQ (host.count (HostEventLog::Kind::begin, pageParameter), 0) << "no gesture around a tab";
        EXPECT_TRUE (processor.presetEdited) << t.tab;
        EXPECT_TRUE (processor.editStateChanged) << t.tab;
        EXPECT_EQ (strip.currentPage, t.page);
        // One control stands for the page here; the complete set is compared in the page test
        // above.
        EXPECT_TRUE (isChild (strip, pageControls (strip, t.page).front())) << t.tab;
        for (int k = 0; k < StripLayout::numPageTabs; ++k)
            EXPECT_EQ (strip.pageTabs[(size_t) k]->getToggleState(), k == t.tab) << t.tab;
    }

    // Other layers keep their page.
    EXPECT_EQ (layerParameter (1, LAYER_PAGE), 0.0f);
    // Layers 1 and 3 lie on either side of the one clicked, where a wrong base would write.
    EXPECT_EQ (layerParameter (3, LAYER_PAGE), 0.0f);
}

//==============================================================================
// Values.

TEST_F (LayerStrip, RebuildLoadsEveryShownControlFromItsParameter)
{
    // The values go in before the strip is opened, since building it is what loads them. Each has
    // its own scale: keys and velocities count in 127ths and the MIDI channel in 16ths, and a
    // transpose of 0.75 reads as 12.
    setLayerParameter (1, LAYER_KEY_RANGE, 60.0f / 127.0f);
    setLayerParameter (1, LAYER_VELOCITY_RANGE + 1, 100.0f / 127.0f);
    setLayerParameter (1, LAYER_TRANSPOSE, 0.75f);
    setLayerParameter (1, LAYER_VOLUME, 0.25f);
    setLayerParameter (1, LAYER_FX_SEND_PRE + 2, 1.0f);
    setLayerParameter (1, LAYER_MIDI_CHANNEL, 3.0f / 16.0f);
    auto& strip = open (1);

    // Offset 0 of a range is its low end and offset 1 its high end. Key boxes are in note mode,
    // while velocity boxes show the plain number, here 100.
    EXPECT_EQ (strip.keyRangeBoxes[0]->number, 60);
    EXPECT_TRUE (strip.keyRangeBoxes[0]->noteMode);
    EXPECT_FALSE (strip.velocityRangeBoxes[1]->noteMode);
    EXPECT_EQ (strip.velocityRangeBoxes[1]->valueLabel->getText(), "100");
    EXPECT_EQ (strip.transposeBox->number, 12);
    EXPECT_FLOAT_EQ ((float) strip.volumeKnob->getValue(), 0.25f);
    EXPECT_TRUE (strip.sendPreButtons[2]->getToggleState());
    EXPECT_FALSE (strip.sendPreButtons[1]->getToggleState());
    EXPECT_EQ (strip.midiChannelMenu->getText(), "3");

    // The MIDI page shows the layer's own controller numbers.
    setLayerParameter (2, LAYER_USER_CC, 7.0f / 128.0f);
    setLayerParameter (2, LAYER_USER_CC + 1, 64.0f / 128.0f);
    setLayerParameter (2, LAYER_PAGE, 0.4f);
    auto& midi = open (2);
    // Item IDs are one above the controller number, because a juce::ComboBox keeps ID 0 for no
    // selection: controller 7, stored as 7 / 128, is ID 8, and controllers 0 to 127 make 128
    // items.
    EXPECT_EQ (midi.userCCMenu1->getSelectedId(), 8);
    EXPECT_EQ (midi.userCCMenu2->getSelectedId(), 65);
    EXPECT_EQ (midi.userCCMenu1->getNumItems(), 128);
}

TEST_F (LayerStrip, EasyPageShowsTheAssignedHostedParameters)
{
    loadTestInstrumentInto (0, "Tarvel");
    auto& instrument = layer (0);
    instrument.setHostedParameter (7, 0.25f);
    // An assignment is the parameter's index in 65536ths on top of 0.5, so index 7 is stored as
    // about 0.500107. The fourth slot is used, so that slot 3 and parameter 7 cannot be mixed up
    // unnoticed.
    setLayerParameter (0, LAYER_EASY_ASSIGN + 3, 7.0f / 65536.0f + 0.5f);
    setLayerParameter (0, LAYER_PAGE, 0.2f);
    auto& strip = open (0);

    // Compared with what the instrument reports and not with 0.25, as an instrument may round the
    // value it is given.
    EXPECT_NEAR (strip.easySliders[3]->getValue(), instrument.getHostedParameter (7), 1.0e-6);
    EXPECT_EQ (strip.easyAssignMenus[3]->getSelectedItemIndex(), 7);
    EXPECT_EQ (strip.easyAssignMenus[3]->getNumItems(), instrument.hostedParameterNames.size());

    // An empty layer: the sliders in the middle, the menus empty.
    setLayerParameter (1, LAYER_PAGE, 0.2f);
    // Nothing is hosted here, so there is neither a value to show nor a name to list, and the
    // strip still has to build.
    auto& empty = open (1);
    for (auto& slider : empty.easySliders)
        EXPECT_EQ (slider->getValue(), 0.5);
    EXPECT_EQ (empty.easyAssignMenus[0]->getNumItems(), 0);
    EXPECT_EQ (empty.easyAssignMenus[0]->getText(), "");
}

TEST_F (LayerStrip, RefreshRebuildsALoadedLayerThatAsksForIt)
{
    loadTestInstrumentInto (1, "Tarvel");
    auto& strip = open (1);
    ASSERT_EQ (strip.currentPage, 0);

    // A layer change of the page and of a range: shown once the layer asks.
    setLayerParameter (1, LAYER_KEY_RANGE + 1, 90.0f / 127.0f);
    // Until the layer asks, the strip stays on the page it was built with, even though the
    // parameter now says page 3.
    setLayerParameter (1, LAYER_PAGE, 0.3f);
    // Raised after both values are in place. The strip picks the request up while the message loop
    // runs and lowers the flag, and that is what the wait looks for.
    layer (1).refreshUI = true;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! layer (1).refreshUI.load(); }));
    EXPECT_EQ (strip.currentPage, 3);
    EXPECT_TRUE (isChild (strip, strip.eqScreen.get()));

    // Back to page 0, where the key range boxes are shown. The 90 was written before the first
    // refresh and has to survive the visit to the EQ page.
    setLayerParameter (1, LAYER_PAGE, 0.0f);
    layer (1).refreshUI = true;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! layer (1).refreshUI.load(); }));
    EXPECT_EQ (strip.keyRangeBoxes[1]->number, 90);
}

TEST_F (LayerStrip, RefreshOfAnEmptyLayerOnlyClearsTheRequest)
{
    auto& strip = open (2);
    setLayerParameter (2, LAYER_PAGE, 0.4f);
    layer (2).refreshUI = true;
    // The flag must fall even with no instrument, or the request would stay pending. The strip
    // does not rebuild, so it remains on page 0 although the parameter says page 4.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! layer (2).refreshUI.load(); }));
    EXPECT_EQ (strip.currentPage, 0);
    EXPECT_FALSE (isChild (strip, strip.midiFilterButtons[0].get()));
}

//==============================================================================
// The header.

TEST_F (LayerStrip, HeaderShowsTheLoadedInstrumentItsIconAndPrograms)
{
    loadTestInstrumentInto (1, "Tarvel");
    // The stored name, one byte a parameter, as choosing the instrument writes it.
    const juce::String name ("Tarvel");
    // All 32 bytes are cleared first, so nothing of an earlier, longer name is left behind the six
    // letters. A letter is stored as its code over 256: T is 84, hence 0.328125.
    for (int i = 0; i < 32; ++i)
        setLayerParameter (1, LAYER_PLUGIN_NAME + i, 0.0f);
    for (int i = 0; i < name.length(); ++i)
        setLayerParameter (1, LAYER_PLUGIN_NAME + i, (float) name[i] / 256.0f);
    auto& strip = open (1);

    EXPECT_EQ (strip.pluginMenu->getText(), "Tarvel");
    EXPECT_EQ (strip.pluginMenu->getItemText (0), "no plugin");
    EXPECT_TRUE (isChild (strip, strip.instrumentIcons[0].get()));
    // The icon's click area comes in two forms in the same place: this one for a loaded
    // instrument, and missingPluginButton for one that could not be found.
    EXPECT_TRUE (isChild (strip, strip.iconButton.get()));
    EXPECT_FALSE (isChild (strip, strip.missingPluginButton.get()));

    // Fewer than ten programs: numbered without leading zeros.
    auto& instance = *layer (1).hostedPlugin;
    // Asked of the hosted instance itself, so the menu is compared with the real program list. IDs
    // are one above the program number: program 0 is selected as ID 1.
    ASSERT_EQ (strip.programMenu->getNumItems(), instance.getNumPrograms());
    EXPECT_EQ (strip.programMenu->getItemText (0), "1 " + instance.getProgramName (0));
    EXPECT_EQ (strip.programMenu->getSelectedId(), instance.getCurrentProgram() + 1);

    // An empty layer: "no plugin", no icon, empty program and bank menus.
    auto& empty = open (2);
    // ID 1 is the first item, "no plugin", so an empty layer has a proper selection and not a
    // blank menu.
    EXPECT_EQ (empty.pluginMenu->getSelectedId(), 1);
    for (auto& icon : empty.instrumentIcons)
        EXPECT_FALSE (isChild (empty, icon.get()));
    EXPECT_EQ (empty.programMenu->getNumItems(), 0);
    EXPECT_EQ (empty.bankMenu->getNumItems(), 0);
}

TEST_F (LayerStrip, HeaderWarnsOfAMissingInstrument)
{
    // The missing state is set on the layer directly, without any instrument being loaded; the
    // header goes by these two fields.
    layer (0).pluginMissing = true;
    layer (0).missingPluginName = "Ossel";
    auto& strip = open (0);

    EXPECT_TRUE (isChild (strip, strip.grayIcons[2].get()));
    EXPECT_TRUE (isChild (strip, strip.missingPluginButton.get()));
    // JUCE keeps a plain pointer to a component's effect and does not own it, so the glow is a
    // member of the strip and has to live as long as the button uses it.
    EXPECT_EQ (strip.missingPluginButton->getComponentEffect(), &strip.missingGlow);
    EXPECT_EQ (strip.pluginMenu->getText(), "Plug-In Ossel is missing");
    EXPECT_EQ (strip.pluginMenu->findColour (juce::TextEditor::textColourId), juce::Colours::orange);
}

//==============================================================================
// Away from the layers page.

TEST_F (LayerStrip, AwayFromTheLayersPageOnlyTheHeaderShowsAndTakesTheMouse)
{
    // Two different views away from the layers page, both of which must give the same bare header.
    for (float view : { 0.1f, 0.3f })
    {
        // Chooses the EQ page on purpose: if the strip followed the page and ignored the view, its
        // EQ controls would show up here.
        setLayerParameter (3, LAYER_PAGE, 0.3f);
        auto& strip = open (3, 0.5f, view);

        for (auto* c : headerControls (strip))
            EXPECT_TRUE (isChild (strip, c));
        for (int page = 0; page < StripLayout::numPages; ++page)
            for (auto* c : pageControls (strip, page))
                EXPECT_FALSE (isChild (strip, c)) << view;
        for (auto& tab : strip.pageTabs)
            EXPECT_FALSE (isChild (strip, tab.get())) << view;

        // Nothing of the strip lies right of the header: the effects page's
        // master EQ starts there in the last strip.
        for (auto* c : strip.getChildren())
            EXPECT_LE (c->getRight(), 438) << c->getName();
        // Over black, a pixel the strip does not paint stays at zero, so a brightness of 0 from x
        // = 438 to the right edge at 1110 means nothing was drawn there.
        const auto picture = ComponentProbe::renderOverBlack (strip);
        EXPECT_EQ (ComponentProbe::brightestIn (picture, strip.getLocalBounds().withTrimmedLeft (438)), 0) << view;
        // A miss here lets the mouse through to whatever lies behind the strip. Both points are
        // inside its bounds, one just right of the header and one near the right edge.
        EXPECT_FALSE (strip.hitTest (500, 60));
        EXPECT_FALSE (strip.hitTest (1100, 100));
    }

    // On the layers page the page panel is drawn right of the header.
    setLayerParameter (3, LAYER_PAGE, 0.3f);
    // The counterpart: the same area and the same point must give the opposite answers on the
    // layers page, which shows that the zero above comes from the view.
    auto& shown = open (3);
    const auto picture = ComponentProbe::renderOverBlack (shown);
    EXPECT_GT (ComponentProbe::brightestIn (picture, shown.getLocalBounds().withTrimmedLeft (438)), 0);
    EXPECT_TRUE (shown.hitTest (500, 60));
}

//==============================================================================
// The layout key: the layout menu opens from an invisible button, and the
// strip draws the key behind it only while that button is shown.

struct LayoutKeyCase
{
    // Also becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    bool instrument; // the layer names an instrument
    int page;
    float view;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in this one. Failures then
// show the case's name and not its raw bytes.
void PrintTo (const LayoutKeyCase& c, std::ostream* os) { *os << c.name; }

class LayerStripLayoutKey : public LayerStrip, public ::testing::WithParamInterface<LayoutKeyCase> {};

// The brightest channel in the layout button's area of the strip's own painting.
int brightestUnderLayoutButton (Strip& strip)
{
    // The button keeps its bounds even when it is not a child, so the area can be measured in both
    // states.
    return ComponentProbe::brightestIn (ComponentProbe::renderOverBlack (strip), strip.layoutMenuButton->getBounds());
}

TEST_P (LayerStripLayoutKey, IsDrawnExactlyWhereTheLayoutButtonIsShown)
{
    const auto& c = GetParam();
    // The name alone is enough for the button to be shown; no instrument is loaded in these cases.
    if (c.instrument)
        layer (0).pluginName = "Tarvel";
    setLayerParameter (0, LAYER_PAGE, 0.1f * (float) c.page + 0.001f);

    for (float scale : { 0.5f, 1.0f })
    {
        auto& strip = open (0, scale, c.view);
        // The page plays no part: the key belongs to a named instrument on the layers page, on the
        // Easy and the EQ page alike.
        const bool shown = c.instrument && c.view == 0.0f;
        // Fatal, since the brightness below is judged by whether the button is there. The light
        // name has to pass 0xb0, which is 176 of 255, so a dim background alone is not enough.
        ASSERT_EQ (isChild (strip, strip.layoutMenuButton.get()), shown) << scale;

        // Its name is drawn light; nothing at all where there is no button.
        if (shown)
            EXPECT_GT (brightestUnderLayoutButton (strip), 0xb0) << scale;
        else
            EXPECT_EQ (brightestUnderLayoutButton (strip), 0) << scale;
    }
}

// Both halves of the condition fail by themselves: two cases lack the instrument, and the last has
// one but another view.
const LayoutKeyCase layoutKeyCases[] {
    { "EmptyLayerEasyPage", false, 2, 0.0f },
    { "EmptyLayerEqPage", false, 3, 0.0f },
    { "InstrumentEasyPage", true, 2, 0.0f },
    { "InstrumentEqPage", true, 3, 0.0f },
    { "InstrumentAwayFromTheLayersPage", true, 2, 0.1f },
};

// Takes the test names from the cases, so a failure names the state and not a bare number.
INSTANTIATE_TEST_SUITE_P (LayerStrip, LayerStripLayoutKey, ::testing::ValuesIn (layoutKeyCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LayerStrip, TheLayoutKeyGoesWhenTheLayerLosesItsInstrument)
{
    layer (2).pluginName = "Tarvel";
    setLayerParameter (2, LAYER_PAGE, 0.2f);
    auto& strip = open (2);
    // The key has to be there first, or its absence at the end would prove nothing.
    ASSERT_GT (brightestUnderLayoutButton (strip), 0);

    layer (2).pluginName = {};
    // Clearing the name does not touch the strip by itself; this rebuild takes the button away,
    // and the key must go with it.
    strip.showInstrumentUI();
    EXPECT_FALSE (isChild (strip, strip.layoutMenuButton.get()));
    EXPECT_EQ (brightestUnderLayoutButton (strip), 0);
}

} // namespace layerStripTest
