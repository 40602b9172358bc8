/*
 * Builds and refreshes the strip of one layer. The constructor loads the images at the window
 * scale and makes the controls once, at the bounds the StripLayout table gives. showInstrumentUI
 * then detaches them and adds back the header and the current page's controls, set from the
 * processor, the layer and its instrument. Clicks and menu choices arrive in buttonClicked and
 * comboBoxChanged, which pass them on or write parameters and rebuild the strip after a page
 * change. A timer keeps the editor button's light current and rebuilds the strip when the layer
 * asks for it.
 */
#include "layerui/VirtualInstrumentUI.h"

#include "editor/OutputMenu.h"
#include "editor/ParameterControls.h"
#include "editor/TEQScreen.h"
#include "editor/ViewLayout.h"
#include "layers/VirtualInstrument.h"
#include "layerui/PluginWindow.h"
#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "processor/PluginProcessor.h"
#include "widgets/ArtStyle.h"
#include "widgets/CBitmap.h"
#include "widgets/RaisedPanel.h"
#include "widgets/myBgMenu.h"
#include "widgets/myBgMenu2.h"
#include "widgets/myButton.h"
#include "widgets/myIntBox2.h"
#include "widgets/myKnob.h"
#include "widgets/myLabelB.h"
#include "widgets/myOnOff.h"
#include "widgets/myPicture.h"
#include "widgets/mySlider2.h"

#include <set>

namespace
{
    using StripLayout::Kind;

    // The layout and paint count pages with numPages, while showPageControls goes by the page
    // names. This stops the build when the two part, provided that midiFilterPage stays the last
    // page.
    static_assert (midiFilterPage + 1 == StripLayout::numPages, "one name for each layer page");

    constexpr const char* glyphStrip = "label_text_strip_png";
    constexpr const char* faderStrip = "fader_81_frames_png";
    // The same 82 stands in the layout table's easySlider entries. This one goes to the image
    // request and to the slider, so the two numbers must change together.
    constexpr int faderFrames = 82;
    constexpr int glyphFrames = 40;

    // The images the strip loads besides the instrument icons.
    const char* const plainImages[] {
        "small_knobs_vol__137_frames_png", "small_knobs_pan__137_frames_png", "switch_png", "switch_small_png",
        "small_switch_png", "small_knob_vol_green_png", "small_knob_pan_green_png", "small_knob_vol_blue_png",
        "small_knob_pan_blue_png", "small_knob_vol_rose_png", "small_knob_pan_rose_png", "panel_synth_png",
        "panel_thudra_clean_png", "panel_eq_png", "panel_midicc_png", "arrowmidleft_png", "arrowmidright_png",
        "readout30_png", "readout30x_png", "readout60_png", "readout80_png", "readout160_png",
    };

    // Makes a button with no picture set on it, for a place where something else does the drawing:
    // the instrument icons, or the key that paintLayoutKey draws. The bounds are final pixels, and
    // the button takes clicks only once it has been added to the strip.
    std::unique_ptr<juce::DrawableButton> makeClickArea (const char* name, juce::Button::Listener* listener,
                                                         juce::Rectangle<int> bounds)
    {
        auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
        button->addListener (listener);
        button->setBounds (bounds);
        return button;
    }
}

//==============================================================================
VirtualInstrumentUI::VirtualInstrumentUI (VirtualInstrument* layerToShow, PluginProcessor* owner,
                                          ParameterControls* controls)
    : layer (layerToShow), processor (owner), parameterControls (controls)
{
    // Index and scale have to be known before anything is built: the images are requested at the
    // scale, and the bounds depend on both. Without a processor they keep their initial values.
    if (processor != nullptr)
    {
        // A negative answer becomes 0, so that layerIndex can be used as an array index.
        layerIndex = juce::jmax (0, processor->getLayerIndex (layer));
        if (processor->settings != nullptr)
            scale = ViewLayout::windowScaleFor (processor->settings->getDoubleValue ("scale"));
    }

    setName ("Instrument " + juce::String (layerIndex + 1));
    if (processor != nullptr)
        currentPage = (juce::int16) pageOf (processor->getParameter (parameterOf (LAYER_PAGE)));

    // Has to come before the make calls, because most bounds take their size from a loaded image
    // and the controls are handed pointers to the pictures.
    loadImages();
    const auto size = StripLayout::stripSize (scale);
    setSize (size.x, size.y);

    makeIcons();
    makeHeader();
    makeZonePanel();
    makeRangePage();

    // The two menus exist since makeHeader, which calls makeMidiPage. Ids start at 1 because a
    // ComboBox keeps 0 for "nothing selected"; the item's index is then its place in ccNames,
    // which is what showPageControls selects by.
    for (int n = 0; n < kCcNameCount; ++n)
        userCCMenu1->addItem (ccNames[n], n + 1);
    for (int n = 0; n < kCcNameCount; ++n)
        userCCMenu2->addItem (ccNames[n], n + 1);

    makeEasyPage();
    makeEqPage();

    // Dereferences the controls, so it must follow the last make call. The timer starts after it,
    // since its callback uses the controls too.
    showInstrumentUI();
    startTimer (100);
}

// The timer stops first, so that no callback meets a strip that is being taken down. The plug-in
// window is found by its instance, so the layer must still be alive at this point. The children
// belong to the members; removeAllChildren detaches them and deletes none.
VirtualInstrumentUI::~VirtualInstrumentUI()
{
    stopTimer();
    if (layer != nullptr)
    {
        if (auto* instance = layer->hostedPlugin.get(); instance != nullptr && PluginWindow::hasWindowFor (instance))
            PluginWindow::closeWindowFor (instance);
    }
    removeAllChildren();
}

//==============================================================================
// Construction

std::vector<CBitmap::Request> VirtualInstrumentUI::imageRequests (float scale)
{
    std::vector<CBitmap::Request> requests;
    for (const char* name : plainImages)
        requests.push_back ({ name, scale });
    requests.push_back ({ faderStrip, scale, faderFrames });
    requests.push_back ({ glyphStrip, scale, glyphFrames });

    // Rows that repeat a product share its icons.
    std::set<juce::String> icons;
    // Each row names a colour icon and a gray one. insert reports true only for a name not seen
    // before, so three rows of one product add two requests and not six.
    for (int row = 0; row < kCatalogueRowCount; ++row)
        for (const auto& name : { pluginIconName (row), pluginGrayIconName (row) })
            if (icons.insert (name).second)
                requests.push_back ({ name, scale });

    return requests;
}

// The map owns the bitmaps; pagePanels and the pointers that image and strip hand out only refer
// to them. Running this again would replace the bitmaps and leave the old pointers dangling, so
// the controls would have to be made anew as well.
void VirtualInstrumentUI::loadImages()
{
    for (const auto& request : imageRequests (scale))
        images[request.name.toStdString()] = std::make_unique<CBitmap> (request);

    for (int page = 0; page < StripLayout::numPages; ++page)
        if (const char* name = StripLayout::pagePanelImage (page))
            pagePanels[(size_t) page] = image (name);
}

// Searches with find because [] would add an empty entry for an unknown name. Such a name gives
// nullptr.
CBitmap* VirtualInstrumentUI::image (const char* name) const
{
    const auto found = images.find (name);
    return found != images.end() ? found->second.get() : nullptr;
}

juce::Image* VirtualInstrumentUI::strip (const char* name) const
{
    auto* bitmap = image (name);
    return bitmap != nullptr ? &bitmap->getImage() : nullptr;
}

// The lookup reports a picture's size as it was loaded, which is already at the window scale. A
// name that is not in the map counts as 0 by 0, so an item sized by a picture that imageRequests
// does not ask for loses its size without any error.
juce::Rectangle<int> VirtualInstrumentUI::boundsOf (const StripLayout::Item& item) const
{
    return StripLayout::bounds (item, scale, layerIndex, [this] (const char* name) {
        const auto* bitmap = image (name);
        return bitmap != nullptr ? juce::Point<int> (bitmap->getWidth(), bitmap->getHeight()) : juce::Point<int>();
    });
}

juce::Rectangle<int> VirtualInstrumentUI::boundsOf (Kind kind, int slot) const
{
    return boundsOf (StripLayout::find (kind, slot));
}

// parameterOf turns the item's layer offset into a parameter index. The item must have an offset:
// the table's -1 for "none" is not caught here. makeKnob and makeValueBox expect the same.
std::unique_ptr<myOnOff> VirtualInstrumentUI::makeSwitch (const StripLayout::Item& item)
{
    return std::make_unique<myOnOff> (CRect (boundsOf (item)), this, parameterOf (item.offset), strip (item.image),
                                      processor);
}

std::unique_ptr<myKnob> VirtualInstrumentUI::makeKnob (const StripLayout::Item& item)
{
    return std::make_unique<myKnob> (CRect (boundsOf (item)), this, parameterOf (item.offset), strip (item.image),
                                     processor);
}

// low, high and noteNames are set after construction, so the box's constructor cannot rely on
// them. labelWidthAdjust is passed on in plain pixels, not scaled by the window.
std::unique_ptr<myIntBox2> VirtualInstrumentUI::makeValueBox (const StripLayout::Item& item, int low, int high,
                                                              bool noteNames, int labelWidthAdjust)
{
    auto box = std::make_unique<myIntBox2> (CRect (boundsOf (item)), this, parameterOf (item.offset), strip (item.image),
                                            processor, labelWidthAdjust);
    box->minimum = low;
    box->maximum = high;
    box->noteMode = noteNames;
    return box;
}

// The button is bound to no parameter, so what a click on it does is left to buttonClicked and the
// handlers it calls.
std::unique_ptr<myButton> VirtualInstrumentUI::makeButton (const StripLayout::Item& item)
{
    return std::make_unique<myButton> (CRect (boundsOf (item)), this, NO_TARGET, strip (item.image), processor);
}

// The tag is an argument because several header menus have no parameter: callers pass NO_TARGET
// for those and parameterOf the item's offset for the others.
std::unique_ptr<myBgMenu> VirtualInstrumentUI::makeMenu (const StripLayout::Item& item, int tag)
{
    return std::make_unique<myBgMenu> (CRect (boundsOf (item)), this, tag, image (item.image), processor);
}

// The glyph strip is dereferenced without a test. That holds because imageRequests asks for it
// whatever the catalogue contains.
std::unique_ptr<myLabelB> VirtualInstrumentUI::makeCaption (const StripLayout::Item& item)
{
    return std::make_unique<myLabelB> (CRect (boundsOf (item)), item.text, image (glyphStrip)->getImage(), scale);
}

void VirtualInstrumentUI::makeIcons()
{
    // The table gives the corner, and each icon then keeps its own picture's size. A component is
    // made for each catalogue row, even where rows share a bitmap, because showHeader indexes both
    // arrays with the row from findCatalogueRow. Leaving a row out would shift the icons after it.
    const auto& place = StripLayout::find (Kind::instrumentIcon);
    for (int row = 0; row < kCatalogueRowCount; ++row)
    {
        auto* picture = image (pluginIconName (row).toRawUTF8());
        const auto at = boundsOf (place).withSize (picture->getWidth(), picture->getHeight());
        instrumentIcons.push_back (std::make_unique<myPicture> (CRect (at), picture));
    }
    for (int row = 0; row < kCatalogueRowCount; ++row)
    {
        auto* picture = image (pluginGrayIconName (row).toRawUTF8());
        const auto at = boundsOf (place).withSize (picture->getWidth(), picture->getHeight());
        grayIcons.push_back (std::make_unique<myPicture> (CRect (at), picture));
    }

    iconButton = makeClickArea ("toEditorIcon", this, boundsOf (Kind::iconButton, 0));
    missingPluginButton = makeClickArea ("missingPluginIcon", this, boundsOf (Kind::iconButton, 1));
}

void VirtualInstrumentUI::makeHeader()
{
    pluginMenu = makeMenu (StripLayout::find (Kind::pluginMenu), NO_TARGET);
    prevProgramButton = makeButton (StripLayout::find (Kind::prevProgramButton));
    nextProgramButton = makeButton (StripLayout::find (Kind::nextProgramButton));
    programMenu = makeMenu (StripLayout::find (Kind::programMenu), NO_TARGET);
    prevBankButton = makeButton (StripLayout::find (Kind::prevBankButton));
    nextBankButton = makeButton (StripLayout::find (Kind::nextBankButton));
    bankMenu = makeMenu (StripLayout::find (Kind::bankMenu), NO_TARGET);
    volumeKnob = makeKnob (StripLayout::find (Kind::volumeKnob));
    panKnob = makeKnob (StripLayout::find (Kind::panKnob));
    for (int k = 0; k < 4; ++k)
        sendKnobs[(size_t) k] = makeKnob (StripLayout::find (Kind::sendKnob, k));
    for (int k = 0; k < 4; ++k)
        sendPreButtons[(size_t) k] = makeSwitch (StripLayout::find (Kind::sendPreButton, k));
    onButton = makeSwitch (StripLayout::find (Kind::onButton));
    soloButton = makeSwitch (StripLayout::find (Kind::soloButton));
    editorButton = makeButton (StripLayout::find (Kind::editorButton));

    const auto& channel = StripLayout::find (Kind::midiChannelMenu);
    midiChannelMenu = makeMenu (channel, parameterOf (channel.offset));
    // Omni has id 1 and channel n has id n + 1, which is the form showHeader selects by: the
    // parameter times 16, plus 1. A value of 0.625 gives 10 + 1 = 11, which is channel 10.
    midiChannelMenu->addItem ("Omni", 1);
    for (int n = 1; n <= 16; ++n)
        midiChannelMenu->addItem (juce::String (n), n + 1);

    // In the other builds outputMenu stays null, so code that uses it has to test it first, as
    // showHeader does.
    if (processor != nullptr && processor->multiOutputBuild)
    {
        const auto& output = StripLayout::find (Kind::outputMenu);
        outputMenu = makeMenu (output, parameterOf (output.offset));
        OutputMenu::addBusItems (*outputMenu);
    }

    makeMidiPage();

    for (int k = 0; k < StripLayout::numPageTabs; ++k)
        pageTabs[(size_t) k] = makeSwitch (StripLayout::find (Kind::pageTab, k));
    instrumentPanelButton = makeSwitch (StripLayout::find (Kind::instrumentPanelButton));
    extraPanelButton = makeSwitch (StripLayout::find (Kind::extraPanelButton));
}

void VirtualInstrumentUI::makeMidiPage()
{
    for (int i = 0; i < StripLayout::numMidiFilters; ++i)
        midiFilterButtons[(size_t) i] = makeSwitch (StripLayout::find (Kind::midiFilterButton, i));
    // They choose the controller numbers through their handler, so they are bound to nothing.
    userCCMenu1 = makeMenu (StripLayout::find (Kind::userCCMenu, 0), NO_TARGET);
    userCCMenu2 = makeMenu (StripLayout::find (Kind::userCCMenu, 1), NO_TARGET);
}

void VirtualInstrumentUI::makeZonePanel()
{
    // Made group by group as they stand on the panel: the upper zones' key
    // and velocity boxes of the left group, then of the right group, then
    // the bottom row.
    std::vector<int> order;
    // The order comes out as 0..7, 16..23, 8..15, 24..31 and 32..39. Only the order of making
    // changes: each box is still stored under its own index, which is the slot in the table and
    // the index showPageControls uses.
    for (int group = 0; group < 2; ++group)
    {
        for (int z = 4 * group; z < 4 * group + 4; ++z)
            order.insert (order.end(), { 2 * z, 2 * z + 1 });
        for (int z = 4 * group; z < 4 * group + 4; ++z)
            order.insert (order.end(), { 16 + 2 * z, 16 + 2 * z + 1 });
    }
    for (int i = 32; i < StripLayout::numZoneBoxes; ++i)
        order.push_back (i);

    for (int i : order)
    {
        const bool key = StripLayout::zoneBox (i).field < 2;
        zoneRangeBoxes[(size_t) i] = makeValueBox (StripLayout::find (Kind::zoneBox, i), 0, 127, key);
    }

    // k is a screen slot here, not a zone, so the array runs left, right, row by row.
    for (int k = 0; k < StripLayout::numZones; ++k)
        zoneLabels[(size_t) k] = makeCaption (StripLayout::find (Kind::zoneLabel, k));

    for (int z = 0; z < 8; ++z)
        zoneEnableButtons[(size_t) z] = makeSwitch (StripLayout::find (Kind::zoneSwitch, z));
    // These two are kept outside the array, so loops over zoneEnableButtons cover zones 0 to 7.
    // showPageControls adds them by name when the layer has the extra zones.
    zoneEnableButton8 = makeSwitch (StripLayout::find (Kind::zoneSwitch, 8));
    zoneEnableButton9 = makeSwitch (StripLayout::find (Kind::zoneSwitch, 9));
}

void VirtualInstrumentUI::makeRangePage()
{
    keyRangeLabel = makeCaption (StripLayout::find (Kind::keyRangeLabel));
    for (int i = 0; i < 2; ++i)
        keyRangeBoxes[(size_t) i] = makeValueBox (StripLayout::find (Kind::keyRangeBox, i), 0, 127, true);
    velocityRangeLabel = makeCaption (StripLayout::find (Kind::velocityRangeLabel));
    for (int i = 0; i < 2; ++i)
        velocityRangeBoxes[(size_t) i] = makeValueBox (StripLayout::find (Kind::velocityRangeBox, i), 0, 127, false);
    transposeLabel = makeCaption (StripLayout::find (Kind::transposeLabel));
    // The value text leaves room for the two arrows over the box's right end;
    // the room is the arrows' own, so it does not grow with the window.
    transposeBox = makeValueBox (StripLayout::find (Kind::transposeBox), -24, 24, false, -16);
    transposeDownButton = makeButton (StripLayout::find (Kind::transposeDownButton));
    transposeUpButton = makeButton (StripLayout::find (Kind::transposeUpButton));
}

void VirtualInstrumentUI::makeEasyPage()
{
    for (int k = 0; k < StripLayout::numEasyControls; ++k)
    {
        const auto& item = StripLayout::find (Kind::easySlider, k);
        easySliders[(size_t) k] = std::make_unique<mySlider2> (CRect (boundsOf (item)), this, parameterOf (item.offset),
                                                               strip (faderStrip), faderFrames, processor);
    }
    for (int k = 0; k < StripLayout::numEasyControls; ++k)
    {
        const auto& item = StripLayout::find (Kind::easyMenu, k);
        auto menu = std::make_unique<myBgMenu2> (CRect (boundsOf (item)), this, parameterOf (item.offset),
                                                 image (item.image), processor);
        menu->setTextWhenNothingSelected ({});
        menu->setTextWhenNoChoicesAvailable (" --- ");
        easyAssignMenus[(size_t) k] = std::move (menu);
    }

    layoutMenuButton = makeClickArea ("easyfilesmenu", this, boundsOf (Kind::layoutMenuButton));
    // The click is reported when the mouse goes down and not when it is released, which is how a
    // control that opens a menu usually behaves.
    layoutMenuButton->setTriggeredOnMouseDown (true);
}

void VirtualInstrumentUI::makeEqPage()
{
    eqScreen = std::make_unique<TEQScreen> (CRect (boundsOf (Kind::eqScreen)), layerIndex, this, processor);
    eqOnButton = makeSwitch (StripLayout::find (Kind::eqOnButton));
    eqLowPassOnButton = makeSwitch (StripLayout::find (Kind::eqLowPassOnButton));
    eqLowPassKnob = makeKnob (StripLayout::find (Kind::eqLowPassKnob));
    eqHighPassOnButton = makeSwitch (StripLayout::find (Kind::eqHighPassOnButton));
    eqHighPassKnob = makeKnob (StripLayout::find (Kind::eqHighPassKnob));
    // The 3 and the 9 must agree with NUM_EQ_BANDS and its three knobs a band, by which the table
    // makes these items.
    for (int b = 0; b < 3; ++b)
        eqBandOnButtons[(size_t) b] = makeSwitch (StripLayout::find (Kind::eqBandOnButton, b));
    for (int k = 0; k < 9; ++k)
        eqBandKnobs[(size_t) k] = makeKnob (StripLayout::find (Kind::eqBandKnob, k));
}

//==============================================================================
// Rebuild

void VirtualInstrumentUI::addAndShow (juce::Component& c)
{
    addAndMakeVisible (c);
    // The list gets a control at the moment it is shown. A control added to the strip without
    // going through this method would not be entered in it from here.
    if (parameterControls != nullptr)
        parameterControls->add (c);
}

// Nothing is made or deleted here: the controls belong to the members and are only detached and
// added again. Children added later lie in front, so the tabs and the layout button, which come
// after the page's controls, stay on top of them. Without a processor the strip is left as it is.
void VirtualInstrumentUI::showInstrumentUI()
{
    if (processor == nullptr)
        return;

    currentPage = (juce::int16) pageOf (processor->getParameter (parameterOf (LAYER_PAGE)));
    const int view = pageOf (processor->currentView);

    removeAllChildren();
    repaint();

    showHeader();

    // Away from the layers page the strip is only its header.
    if (view != layersPage)
        return;

    // All tabs go out first, and later the one that tabOfPage names is lit, because the tabs share
    // a parameter and cannot be set from it one by one. A page out of range leaves them all dark.
    for (auto& tab : pageTabs)
        tab->setToggleState (false, juce::dontSendNotification);

    showPageControls();

    repaint();
    const int tab = StripLayout::tabOfPage (currentPage);
    if (tab >= 0)
        pageTabs[(size_t) tab]->setToggleState (true, juce::dontSendNotification);

    for (auto& t : pageTabs)
        addAndShow (*t);

    // The name decides here, not the instance, so the button can be shown while no instrument is
    // hosted. paintLayoutKey draws its key only when this has added the button.
    if (layer != nullptr && layer->pluginName.isNotEmpty())
        addAndShow (*layoutMenuButton);
}

// Sets the lights that depend on more than a parameter being non-zero. True tells the caller that
// they have been set here, false that the control is not one of these. value is used as given and
// not read again from the processor, and the lights change without a notification, so no click is
// reported.
bool VirtualInstrumentUI::refreshSharedSwitches (juce::Component& control, float value)
{
    for (auto& tab : pageTabs)
    {
        if (tab.get() != &control)
            continue;

        // Pages 0 and 1 share the first tab; a value past the last page lights none.
        for (auto& t : pageTabs)
            t->setToggleState (false, juce::dontSendNotification);
        const int lit = StripLayout::tabOfPage (pageOf (value));
        if (lit >= 0)
            pageTabs[(size_t) lit]->setToggleState (true, juce::dontSendNotification);
        return true;
    }

    if (&control != instrumentPanelButton.get() && &control != extraPanelButton.get())
        return false;

    // The two conditions below are exact opposites, so one of the buttons is lit and the other
    // dark whatever the value. On a layer without the flag it is the instrument button.
    const bool thudra = processor != nullptr && processor->thudraLayer[(size_t) layerIndex].load();
    instrumentPanelButton->setToggleState (! thudra || value == 0.0f, juce::dontSendNotification);
    extraPanelButton->setToggleState (thudra && value != 0.0f, juce::dontSendNotification);
    return true;
}

void VirtualInstrumentUI::showPageControls()
{
    // These helpers use the processor without a test, relying on showInstrumentUI to have made it.
    // Switches and knobs get their values without a notification, so showing a page does not look
    // like the user changing them.
    const auto value = [this] (int offset) { return processor->getParameter (parameterOf (offset)); };
    const auto showBox = [&] (myIntBox2& box) {
        addAndShow (box);
        box.setValue (processor->getParameter (box.paramIndex));
    };
    const auto showSwitch = [&] (myOnOff& button) {
        addAndShow (button);
        button.setToggleState (processor->getParameter (button.paramIndex) != 0.0f, juce::dontSendNotification);
    };
    const auto showKnob = [&] (myKnob& knob) {
        addAndShow (knob);
        knob.setValue (processor->getParameter (knob.paramIndex), juce::dontSendNotification);
    };
    const auto showPanelButtons = [&] {
        const bool zoneMode = value (LAYER_ZONE_MODE) != 0.0f;
        addAndShow (*instrumentPanelButton);
        instrumentPanelButton->setToggleState (! zoneMode, juce::dontSendNotification);
        addAndShow (*extraPanelButton);
        extraPanelButton->setToggleState (zoneMode, juce::dontSendNotification);
    };

    switch (currentPage)
    {
        case rangePage:
            showPanelButtons();
            addAndShow (*transposeLabel);
            showBox (*transposeBox);
            addAndShow (*transposeDownButton);
            addAndShow (*transposeUpButton);
            for (auto& box : keyRangeBoxes)
                showBox (*box);
            for (auto& box : velocityRangeBoxes)
                showBox (*box);
            addAndShow (*keyRangeLabel);
            addAndShow (*velocityRangeLabel);
            break;

        case zonePage:
        {
            // Decides about zones 8 and 9 as a whole: their eight boxes, two switches and two
            // captions are all shown or all left out.
            const bool extraZones = processor->thudra2Layer[(size_t) layerIndex];
            showPanelButtons();
            for (int i = 0; i < 32; ++i)
                showBox (*zoneRangeBoxes[(size_t) i]);
            if (extraZones)
            {
                for (int i = 32; i < StripLayout::numZoneBoxes; ++i)
                    showBox (*zoneRangeBoxes[(size_t) i]);
                showSwitch (*zoneEnableButton8);
                showSwitch (*zoneEnableButton9);
            }
            for (auto& button : zoneEnableButtons)
                showSwitch (*button);
            // The loop goes by zone while the labels are stored by screen slot, hence the
            // conversion: zone 4 is found at slot 1, zone 9 at slot 9.
            for (int z = 0; z < StripLayout::numZones; ++z)
                if (z < 8 || extraZones)
                    addAndShow (*zoneLabels[(size_t) StripLayout::zoneLabelSlot (z)]);
            break;
        }

        case easyPage:
            fillEasyPage();
            break;

        case eqPage:
            addAndShow (*eqScreen);
            showSwitch (*eqOnButton);
            for (auto& button : eqBandOnButtons)
                showSwitch (*button);
            showSwitch (*eqLowPassOnButton);
            showSwitch (*eqHighPassOnButton);
            for (auto& knob : eqBandKnobs)
                showKnob (*knob);
            showKnob (*eqLowPassKnob);
            showKnob (*eqHighPassKnob);
            eqScreen->repaint();
            break;

        case midiFilterPage:
        {
            for (auto& button : midiFilterButtons)
                showSwitch (*button);
            const auto showController = [&] (myBgMenu& menu, int offset) {
                addAndShow (menu);
                // The parameter holds the list index divided by 128, so 0.5 selects index 64. An
                // index with no item, such as the 128 that 1.0 gives in a list of 128, leaves the
                // menu's selection as it was.
                const int index = (int) (value (offset) * 128.0f);
                if (index >= 0 && index < menu.getNumItems())
                    menu.setSelectedItemIndex (index, juce::dontSendNotification);
            };
            showController (*userCCMenu1, LAYER_USER_CC);
            showController (*userCCMenu2, LAYER_USER_CC + 1);
            break;
        }

        default:
            break; // a page value out of range: the header and the tabs only
    }
}

// First sets the sliders, then refills the menus, and adds both to the strip last. The slider
// values come from the hosted instrument and not from the strip's own parameters. Without an
// instance the sliders stand at 0.5 and the menus stay empty.
void VirtualInstrumentUI::fillEasyPage()
{
    VirtualInstrument* owner = nullptr;
    {
        const juce::ScopedLock sl (processor->layers.getLock());
        owner = processor->layers[layerIndex];
    }
    const bool hasInstance = owner != nullptr && owner->hostedPlugin != nullptr;

    const auto assignment = [this] (int k) {
        const float a = juce::jlimit (0.0f, 1.0f, processor->getParameter (parameterOf (LAYER_EASY_ASSIGN + k)));
        return ParameterEncoding::decodeIndex (a);
    };

    // An assignment naming a parameter the instrument lacks (a layout written
    // for another version, say) drives nothing, so its slider shows the middle
    // rather than whatever the instrument answers for a missing parameter.
    const int hostedCount = hasInstance ? owner->getHostedParameterCount() : 0;
    for (int k = 0; k < StripLayout::numEasyControls; ++k)
    {
        auto& slider = *easySliders[(size_t) k];
        const int n = assignment (k);
        slider.setValue (n >= 0 && n < hostedCount ? owner->getHostedParameter (n) : 0.5, juce::dontSendNotification);
        slider.repaint();
    }

    for (auto& menu : easyAssignMenus)
        menu->clear (juce::dontSendNotification);

    if (hasInstance)
        for (int k = 0; k < StripLayout::numEasyControls; ++k)
        {
            auto& menu = *easyAssignMenus[(size_t) k];
            // One item is added for each hosted parameter, so an item's index equals the
            // parameter's. An unnamed parameter gets "---" because a ComboBox does not take an
            // empty text: it would be dropped, later items would move up by one, and the
            // assignment would select the wrong name.
            int id = 1;
            for (const auto& name : owner->hostedParameterNames)
                menu.addItem (name.isNotEmpty() ? name : juce::String ("---"), id++);
            const int n = assignment (k);
            // The menu was cleared above, so an assignment beyond the list leaves nothing
            // selected.
            if (n >= 0 && n < menu.getNumItems())
                menu.setSelectedItemIndex (n, juce::dontSendNotification);
        }

    for (auto& slider : easySliders)
        addAndShow (*slider);
    for (auto& menu : easyAssignMenus)
        addAndShow (*menu);
}

// The order matters in one place: the plug-in menu must show its final text before
// fillProgramAndBankMenus runs, because that method finds a catalogue row from the text. Without a
// layer or a processor the header stays empty.
void VirtualInstrumentUI::showHeader()
{
    if (processor == nullptr || layer == nullptr)
        return;

    addAndShow (*pluginMenu);
    pluginMenu->clear (juce::dontSendNotification);
    // The missing warning's colour is set again below while the instrument is
    // still missing; otherwise the menu returns to the look's own colour.
    pluginMenu->removeColour (juce::TextEditor::textColourId);
    pluginMenu->addItem ("no plugin", 1);

    // The stored name: one byte a parameter, at most NAME_SLOTS of them.
    float storedValues[NAME_SLOTS];
    for (int i = 0; i < NAME_SLOTS; ++i)
        storedValues[i] = processor->getParameter (parameterOf (LAYER_PLUGIN_NAME + i));
    const auto stored = ParameterEncoding::decodeText (storedValues, NAME_SLOTS);

    const bool hasInstance = layer->hostedPlugin != nullptr;
    int chosen = -1;
    // Keeps the list the menu is built from, so that an id leads back to its entry. Id 1 is taken
    // by "no plugin" and entry i gets i + 2, so id 5 is entry 3.
    menuInstruments = processor->knownPlugins.getTypes();
    for (int i = 0; i < menuInstruments.size(); ++i)
    {
        pluginMenu->addItem (menuInstruments.getReference (i).name, i + 2);
        // The match needs a live instance as well as the stored name; a name alone leaves "no
        // plugin" selected. The loop runs on after a match, so of two entries with the same name
        // the later one is chosen.
        if (hasInstance && menuInstruments.getReference (i).name == stored)
            chosen = i;
    }

    const int row = findCatalogueRow (layer->pluginName);
    if (chosen < 0)
    {
        pluginMenu->setSelectedId (1, juce::dontSendNotification);
    }
    else
    {
        pluginMenu->setSelectedId (chosen + 2, juce::dontSendNotification);
        if (row >= 0)
        {
            auto& icon = *instrumentIcons[(size_t) row];
            addAndShow (icon);
            // The same icon component is given the red glow while its instrument is missing. A
            // glow from that time has to come off once the instrument is there.
            icon.setComponentEffect (nullptr);
            addAndShow (*iconButton);
        }
    }

    const int missingRow = findCatalogueRow (layer->missingPluginName);
    if (layer->pluginMissing && missingRow >= 0)
    {
        addAndShow (*grayIcons[(size_t) missingRow]);
        // A component keeps only a pointer to its effect, so the glow is held by the strip and not
        // by this method, where it would end too early.
        missingGlow.setGlowProperties (10.0f, juce::Colours::red);
        auto& colourIcon = *instrumentIcons[(size_t) missingRow];
        colourIcon.setComponentEffect (&missingGlow);
        colourIcon.toFront (false);
        addAndShow (*missingPluginButton);
        missingPluginButton->setComponentEffect (&missingGlow);
        missingPluginButton->toFront (false);
        pluginMenu->setColour (juce::TextEditor::textColourId, juce::Colours::orange);
        pluginMenu->setText ("Plug-In " + layer->missingPluginName + " is missing", juce::sendNotificationAsync);
    }

    addAndShow (*programMenu);
    addAndShow (*bankMenu);
    programMenu->clear (juce::dontSendNotification);
    bankMenu->clear (juce::dontSendNotification);

    // Both menus have just been emptied and stay so while there is no instance or the layer is
    // loading or unloading. fillProgramAndBankMenus counts on this test, as it uses the instance
    // without checking it.
    if (hasInstance && ! layer->loading && ! layer->unloading)
        fillProgramAndBankMenus();

    const auto showKnob = [this] (myKnob& knob, double resetValue) {
        addAndShow (knob);
        // A double click brings the knob back to this value: 0.63 for the volume, 0.5 for the pan
        // and 0 for the sends.
        knob.setDoubleClickReturnValue (true, resetValue);
        knob.setValue (processor->getParameter (knob.paramIndex), juce::dontSendNotification);
    };
    showKnob (*volumeKnob, 0.63);
    showKnob (*panKnob, 0.5);
    for (auto& knob : sendKnobs)
        showKnob (*knob, 0.0);

    const auto showSwitch = [this] (myOnOff& button) {
        addAndShow (button);
        button.setToggleState (processor->getParameter (button.paramIndex) != 0.0f, juce::dontSendNotification);
    };
    for (auto& button : sendPreButtons)
        showSwitch (*button);
    showSwitch (*onButton);
    showSwitch (*soloButton);

    for (juce::Component* c : { (juce::Component*) editorButton.get(), (juce::Component*) prevProgramButton.get(),
                                (juce::Component*) nextProgramButton.get(), (juce::Component*) prevBankButton.get(),
                                (juce::Component*) nextBankButton.get(), (juce::Component*) midiChannelMenu.get() })
        addAndShow (*c);
    // The cast cuts the fraction off, so 0.0 selects id 1, Omni, and 1.0 selects id 17, channel
    // 16.
    midiChannelMenu->setSelectedId ((int) (processor->getParameter (parameterOf (LAYER_MIDI_CHANNEL)) * 16.0f) + 1,
                                    juce::dontSendNotification);

    // The last of the row. Shown from the parameter without a notification,
    // so building the header never writes the routing.
    if (outputMenu != nullptr)
    {
        addAndShow (*outputMenu);
        OutputMenu::showValue (*outputMenu, processor->getParameter (parameterOf (LAYER_OUTPUT_BUS)));
    }
}

// Expects a hosted instance and two empty menus, which showHeader provides. The bank's name is
// found first because the program list of a bank folder instrument depends on it; programs and
// banks follow. Selections are made without a notification, so filling the menus does not pass for
// a choice by the user.
void VirtualInstrumentUI::fillProgramAndBankMenus()
{
    auto* instance = layer->hostedPlugin.get();

    // The current bank's name, as the instrument spells it in its parameters
    // (or, for the one instrument that keeps banks as folders of its own, as
    // it reports its bank index).
    juce::String bankName;
    // This row comes from the text the plug-in menu shows, while the program list below goes by
    // layer->pluginName. A text that is not in the catalogue skips both branches and leaves
    // bankName empty.
    const int shownRow = findCatalogueRow (pluginMenu->getText());
    if (shownRow == kCeranthRow)
    {
        const int index = layer->hostedBankIndex.load();
        if (layer->pluginName == pluginNames[kCeranthRow] && index >= 0 && index < layer->bankList.size())
            bankName = layer->bankList[index];
    }
    else if (shownRow >= 0)
    {
        // The name is read from kBankNameLength consecutive parameters, starting at the index that
        // kBankName holds for the row.
        float values[kBankNameLength];
        for (int j = 0; j < kBankNameLength; ++j)
            values[j] = layer->getHostedParameter (kBankName[shownRow] + j);
        bankName = bankNameFromParameterValues (values);
    }

    const int row = findCatalogueRow (layer->pluginName);
    if (isBankFolderInstrument (row))
    {
        // Cleared even when no bank name is known; otherwise the files of an earlier bank would be
        // listed below.
        layer->programFileNames.clear();
        if (bankName.isNotEmpty())
            layer->listProgramFiles (bankName);
        const auto current = layer->getHostedProgramName (row == kCeranthRow ? instance->getCurrentProgram() : 0);
        int selected = -1;
        for (int k = 0; k < layer->programFileNames.size(); ++k)
        {
            // The number is padded to three digits, so entry 6 starts with 007. The id k + 1 leads
            // back to the entry in programFileNames. If no file has the current program's name,
            // nothing is selected.
            programMenu->addItem (juce::String (k + 1).paddedLeft ('0', 3) + " " + layer->programFileNames[k], k + 1);
            if (layer->programFileNames[k] == current)
                selected = k;
        }
        if (selected >= 0)
            programMenu->setSelectedId (selected + 1, juce::dontSendNotification);
    }
    else
    {
        const int count = instance->getNumPrograms();
        // The padding follows the number of digits in the count, so the names line up: with 128
        // programs the first is 001, with 64 it is 01.
        const int width = juce::String (count).length();
        for (int k = 0; k < count; ++k)
        {
            auto name = layer->getHostedProgramName (k);
            // A ComboBox takes no empty text, so without this the program could not be chosen from
            // the menu.
            if (name.isEmpty())
                name = "program";
            programMenu->addItem (juce::String (k + 1).paddedLeft ('0', width) + " " + name, k + 1);
        }
        programMenu->setSelectedId (instance->getCurrentProgram() + 1, juce::dontSendNotification);
    }

    // Used when no entry matches the bank's name: the first bank is then selected, provided it has
    // an item.
    int bankId = 1;
    for (int b = 0; b < layer->bankList.size(); ++b)
    {
        const auto& entry = layer->bankList[b];
        // An entry is cut at its first dot, so "Strings.bank" would show as "Strings", and one
        // that starts with a dot becomes empty and is skipped. A skipped entry still uses up its
        // number, which keeps id b + 1 pointing at bankList[b].
        const auto text = entry.contains (".") ? entry.upToFirstOccurrenceOf (".", false, false) : entry;
        if (text.isEmpty())
            continue;
        bankMenu->addItem (text, b + 1);
        if (text == bankName)
            bankId = b + 1;
    }
    if (bankMenu->getNumItems() > 0)
        bankMenu->setSelectedId (bankId, juce::dontSendNotification);
}

//==============================================================================
// Drawing and the mouse

void VirtualInstrumentUI::paint (juce::Graphics& g)
{
    // Here, unlike in showInstrumentUI, only the layers page's exact value
    // counts: a view value that merely truncates to it paints nothing.
    if (processor == nullptr || layer == nullptr || processor->currentView != pageValue (layersPage))
        return;

    // currentPage comes from a parameter and indexes the array, so its range is checked first. The
    // Easy page's panel is null, and that test also keeps boundsOf from asking for a pagePanel
    // item the table does not have. The bitmap was loaded at the window scale and is drawn without
    // stretching.
    if (currentPage >= 0 && currentPage < StripLayout::numPages)
        if (auto* panel = pagePanels[(size_t) currentPage]; panel != nullptr && panel->isValid())
        {
            const auto at = boundsOf (Kind::pagePanel, currentPage);
            g.drawImageAt (panel->getImage(), at.getX(), at.getY());
        }

    // Comes after the panel, which would otherwise be painted over the key.
    paintLayoutKey (g);
}

// The layout menu opens from an invisible button; the strip shows it as a key
// wherever the button is shown, and nowhere else: an empty layer has no
// layouts, and a key that does nothing would only mislead.
void VirtualInstrumentUI::paintLayoutKey (juce::Graphics& g) const
{
    // Visibility alone is not enough: removeAllChildren detaches the button but leaves its visible
    // flag set, so the parent is compared as well.
    if (layoutMenuButton == nullptr || layoutMenuButton->getParentComponent() != this || ! layoutMenuButton->isVisible())
        return;

    // Drawn in the proportions of the generated art, which is made for the
    // largest window: one of its pixels is `unit` pixels here.
    const float unit = scale;
    // Inset from the click area, so that the key stands clear of the top of
    // the page area's frame, which the click area reaches over.
    const auto key = layoutMenuButton->getBounds().toFloat().reduced (2.0f * unit, 5.0f * unit);
    RaisedPanel::draw (g, key, juce::jmin (10.0f * unit, key.getHeight() / 3.0f), unit, true);
    g.setColour (Palette::textLight);
    g.setFont (boldFont (19.0f * unit));
    g.drawFittedText ("LAYOUT", key.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

// Away from the layers page the strip takes the mouse only over its header, and clicks further
// right go to whatever lies behind it. At scale 0.5 the edge is at 438, so x = 437 still belongs
// to the strip and x = 438 does not.
bool VirtualInstrumentUI::hitTest (int x, int y)
{
    if (processor != nullptr && processor->currentView != pageValue (layersPage))
        return x < ViewLayout::scaled (StripLayout::headerRight, ViewLayout::layoutFactor (scale))
               && juce::Component::hitTest (x, y);
    return juce::Component::hitTest (x, y);
}

//==============================================================================
// Refresh

void VirtualInstrumentUI::timerCallback()
{
    if (layer == nullptr)
        return;

    // Lit while the instrument's own editor window is open.
    auto* instance = layer->hostedPlugin.get();
    editorButton->setToggleState (instance != nullptr && PluginWindow::hasWindowFor (instance),
                                  juce::dontSendNotification);

    if (layer->refreshUI)
    {
        // Cleared before the rebuild, so a request that arrives while the strip is being rebuilt
        // is kept for the next tick. Clearing it afterwards would lose that request.
        layer->refreshUI = false;
        if (layer->hostedPlugin != nullptr)
            showInstrumentUI();
    }
}

//==============================================================================
// Page tabs and panel buttons

void VirtualInstrumentUI::writePage (float value)
{
    // Tells the host about the change, unlike the plain setParameter calls of the panel buttons.
    // The processor is not tested here; buttonClicked has already done so.
    processor->setParameterNotifyingHost (parameterOf (LAYER_PAGE), value);
}

// Tries the header, the tabs, the two panel buttons and then the page's own controls, and stops at
// the first that takes the click. Page changes are written to LAYER_PAGE before showInstrumentUI
// is called, because it reads the page back from there.
void VirtualInstrumentUI::buttonClicked (juce::Button* button)
{
    if (processor == nullptr || layer == nullptr || button == nullptr)
        return;

    if (headerButtonClicked (*button))
    {
        repaint();
        return;
    }

    const bool thudra = processor->thudraLayer[(size_t) layerIndex];

    for (int k = 0; k < StripLayout::numPageTabs; ++k)
        if (button == pageTabs[(size_t) k].get())
        {
            // The instrument tab returns to the zone panel while a Thudra
            // layer is in zone mode.
            float value = 0.0f;
            // Tab 0 stands for two pages and has to choose between them. The others write page k +
            // 1, the inverse of tabOfPage: tab 2 writes page 3, and page 3 lights tab 2.
            if (k == 0)
                value = thudra && (int) processor->getParameter (parameterOf (LAYER_ZONE_MODE)) != 0
                            ? pageValue (zonePage)
                            : pageValue (rangePage);
            else
                value = pageValue (k + 1);
            writePage (value);
            showInstrumentUI();
            repaint();
            return;
        }

    // The panel buttons change the page without marking the preset edited.
    if (button == instrumentPanelButton.get())
    {
        // Zone mode is switched off together with the page change. If it stayed on, the instrument
        // tab would lead a Thudra layer straight back to the zone page.
        processor->setParameter (parameterOf (LAYER_ZONE_MODE), 0.0f);
        processor->setParameter (parameterOf (LAYER_PAGE), pageValue (rangePage));
        extraPanelButton->setToggleState (false, juce::dontSendNotification);
        showInstrumentUI();
        repaint();
        return;
    }

    if (button == extraPanelButton.get())
    {
        if (thudra)
        {
            processor->setParameter (parameterOf (LAYER_ZONE_MODE), 1.0f);
            processor->setParameter (parameterOf (LAYER_PAGE), pageValue (zonePage));
            instrumentPanelButton->setToggleState (false, juce::dontSendNotification);
            showInstrumentUI();
        }
        else
        {
            // Without the zone panel the button is a plain zone-mode switch.
            processor->setParameterNotifyingHostWithGesture (parameterOf (LAYER_ZONE_MODE),
                                                             button->getToggleState() ? 1.0f : 0.0f);
        }
        repaint();
        return;
    }

    if (pageButtonClicked (*button))
        repaint();
}

// A choice goes to the page's handler first and reaches the header's only if that one declines it,
// so a menu is acted on once.
void VirtualInstrumentUI::comboBoxChanged (juce::ComboBox* menu)
{
    if (processor == nullptr || layer == nullptr || menu == nullptr)
        return;

    // The page's menus first: an Easy assignment menu's tag is its parameter,
    // which no header menu carries.
    if (! pageMenuChosen (*menu))
        headerMenuChosen (*menu);
}
