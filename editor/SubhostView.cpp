/*
 * Builds and runs the main view of the editor: a header strip shared by the pages and, below it,
 * the controls of the current page. The constructor loads the images and makes the header controls
 * and layer strips once; showFrontGUI then detaches the children and adds back those the current
 * page needs, so it is the common path after page changes, preset steps and menu choices. The
 * input handlers write into the processor, and a 50 ms timer carries changed parameters, MIDI, CPU
 * and peak values the other way. rebuildBusy keeps the refresh part of the timer out while a
 * rebuild is under way.
 */
#include "editor/SubhostView.h"
#include "editor/CategoryManager.h"
#include "editor/ManagerPageFrames.h"
#include "editor/greyPanel.h"
#include "editor/osselBankManager.h"
#include "editor/osselPresetManager.h"
#include "editor/ParameterControls.h"

#include "editor/Tempo.h"
#include "editor/TEQScreen.h"
#include "editor/ViewLayout.h"
#include "layerui/BackScreenView.h"
#include "layers/CustomPlayHead.h"
#include "layerui/VirtualInstrumentUI.h"
#include "params/ParameterEncoding.h"
#include "params/PageValue.h"
#include "params/ParameterIndex.h"
#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "processor/PluginProcessor.h"
#include "widgets/CBitmap.h"
#include "widgets/ValueBoxRules.h"
#include "widgets/clampaDisplay.h"
#include "widgets/meterHorizontal.h"
#include "widgets/myBgMenu.h"
#include "widgets/myButton.h"
#include "widgets/myButton1.h"
#include "widgets/myIntBox.h"
#include "widgets/myIntBox2.h"
#include "widgets/myKickTextButton.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel.h"
#include "widgets/myLabel2.h"
#include "widgets/myLabelB.h"
#include "widgets/myLabelC.h"
#include "widgets/myLabelEdit.h"
#include "widgets/myLookAndFeel.h"
#include "widgets/myOnOff.h"
#include "widgets/myPicture.h"
#include "widgets/mySlider2.h"

#include <optional>


namespace
{
// clearWaitText compares the status line with these texts, so a wait text has to be shown and
// cleared with the same constant.
const juce::String loadingText ("LOADING PLEASE WAIT...");
const juce::String rescanText ("RESCAN PLUG-INS PLEASE WAIT...");

// A control's parameter: the integer its identifier starts with, 0 for none.
int boundIndexOf (const juce::Component& c)
{
    return ParameterEncoding::leadingInteger (c.getComponentID());
}

// Says whether a handler may pass the index to the processor as a parameter. 0 (an identifier with
// no leading integer), NO_TARGET and anything from NUM_HOST_PARAMETERS up are refused, and the
// handlers then go on to compare the control's pointer instead.
bool isBound (int index)
{
    return index >= 1 && index < NUM_HOST_PARAMETERS && index != NO_TARGET;
}

// Makes a button that gets no image of its own, so what the user sees is the picture or label
// underneath. With firesOnPress the click is reported when the mouse goes down, otherwise on
// release. The listener is kept as a plain pointer and has to outlive the button.
std::unique_ptr<juce::DrawableButton> makeHitArea (const juce::String& name, juce::Rectangle<int> bounds,
                                                   juce::Button::Listener* listener, bool firesOnPress)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    button->setBounds (bounds);
    button->addListener (listener);
    button->setTriggeredOnMouseDown (firesOnPress);
    return button;
}

// The background colour has zero alpha, so the page's background image shows through the text. The
// font height follows the layout factor s, as the bounds from the caller do.
std::unique_ptr<juce::Label> makeHeaderLabel (juce::Rectangle<int> bounds, float s)
{
    auto label = std::make_unique<juce::Label> (juce::String(), juce::String());
    label->setBounds (bounds);
    label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    label->setColour (juce::Label::textColourId, juce::Colour (0xFF808080));
    label->setFont (juce::Font ((float) ViewLayout::scaled (13, s), juce::Font::bold));
    return label;
}
} // namespace

//==============================================================================
SubhostView::SubhostView (PluginProcessor* owner)
    : processor (owner)
{
    setName ("SubHost View");
    // tapTempo takes its time in milliseconds from this function object and not from the clock
    // directly, so another source can be put in its place.
    tapClock = [] { return (int) juce::Time::getMillisecondCounter(); };

    // The window scale: one of the four sizes; a missing value opens at 100 %
    // and is left alone, anything else that is stored is put right.
    const float stored = storedScale();
    scale = ViewLayout::windowScaleFor (stored);
    // storedScale also gives 0 when there are no settings to read, so that case writes nothing
    // back either.
    if (stored != 0.0f && stored != scale && processor != nullptr)
        processor->setScale (scale);

    // Without keyboard focus the arrow keys would not reach keyPressed, which steps through the
    // presets.
    setWantsKeyboardFocus (true);
    originalShown = true;
    lastEditedFlag = false;
    page = 0;
    rebuildBusy = true;

    // The images have to come before everything else: the view takes its size from the background
    // of page 0 just below, and createHeader uses the loaded images without testing for null.
    loadImages();
    const auto* background = image (pageBackgroundName (0, processor != nullptr && processor->multiOutputBuild));
    setBounds (getX(), getY(), background->getWidth(), background->getHeight());
    setOpaque (true);

    createHeader();

    // Menus, alerts and combo boxes follow the window scale from here on.
    myLookAndFeel::setGlobalFontHeight ((float) ViewLayout::scaled (13, ViewLayout::layoutFactor (scale)));

    if (processor != nullptr)
    {
        for (int i = 0; i < NUM_LAYERS; ++i)
        {
            VirtualInstrument* layer = nullptr;
            {
                // The lock is held only while the pointer is fetched. The strip is built after the
                // scope has closed, so the slower component work does not keep other users of the
                // layers waiting.
                const juce::ScopedLock sl (processor->layers.getLock());
                layer = processor->layers[i];
            }
            auto strip = std::make_unique<VirtualInstrumentUI> (layer, processor, &parameterControls);
            const auto at = ViewLayout::layerStripBounds (i, scale);
            // The layout supplies only the position; the strip keeps the width and height it has
            // after its construction.
            strip->setBounds (at.getX(), at.getY(), strip->getWidth(), strip->getHeight());
            instrumentUIs.push_back (std::move (strip));
        }
    }

    backScreenView = std::make_unique<BackScreenView> (processor);
    // changeListenerCallback answers this broadcast by rebuilding the front, which is the way back
    // from the back screen.
    backScreenView->addChangeListener (this);

    createManagerControls();
    createFxControls();
    createMultiControls();

    // Hovering over any control reaches the status line.
    addMouseListener (this, true);
    originalShown = true;
    // These hold what the MIDI monitor last showed. refreshMidiMonitor writes the label only when
    // a value differs from them, so starting at zero keeps the line empty until something other
    // than zero arrives.
    shownMidiNote = shownMidiChannel = shownMidiVelocity = shownMidiController = shownMidiControllerValue = 0;

    showFrontGUI();
    // Started last, because timerCallback uses the status line, the A/B keys, the CPU label and
    // the meter without null checks.
    startTimer (50);
}

// The timer stops first, so that no tick meets a half-destroyed view, and the listeners are taken
// off next. The loop only detaches the children: removeChildComponent does not delete, and the
// header controls and strips are freed by the unique_ptr members that own them.
SubhostView::~SubhostView()
{
    stopTimer();
    if (backScreenView != nullptr)
        backScreenView->removeChangeListener (this);
    removeMouseListener (this);

    while (getNumChildComponents() > 0)
        removeChildComponent (getNumChildComponents() - 1);
}

// 0 stands for "not set": it comes back when there is no processor, no settings object or no
// "scale" entry. The callers have to treat it apart from a real scale.
float SubhostView::storedScale() const
{
    if (processor == nullptr || processor->settings == nullptr)
        return 0.0f;
    return (float) processor->settings->getDoubleValue ("scale");
}

// Both tables are indexed by page number, in the order layers, effects, manager, multi-control, so
// a new page needs an entry in each and a wider limit. The limit keeps the index inside the
// tables: page -1 gives entry 0 and page 7 gives entry 3.
const char* SubhostView::pageBackgroundName (int p, bool multiOutput)
{
    static const char* const standalone[] { "kaleon_ez_edit2_standalone_png", "kaleon_fx2_standalone_png",
                                            "kaleon_manager2_standalone_png", "kaleon_mcp2_standalone_png" };
    static const char* const plugin[] { "kaleon_ez_edit2_png", "kaleon_fx2_png", "kaleon_manager2_png",
                                        "kaleon_mcp2_png" };
    const int i = juce::jlimit (0, 3, p);
    return multiOutput ? plugin[i] : standalone[i];
}

// imageRequests and createHeader both ask here, so the name that is loaded and the name that is
// looked up agree for either build.
const char* SubhostView::tapButtonImageName (bool multiOutput)
{
    return multiOutput ? "tap_button_greyed_out_png" : "tap_button_png";
}

// Gives nullptr for a name that loadImages has not put into the map. The map keeps ownership, so
// the pointer is good only as long as its entry stays.
CBitmap* SubhostView::image (const juce::String& name) const
{
    const auto found = images.find (name);
    return found != images.end() ? found->second.get() : nullptr;
}

// An unknown name gives a size of 0 by 0 and no error, so a misspelt image name shows up as an
// empty area in the layout.
juce::Point<int> SubhostView::imageSize (const char* name) const
{
    if (auto* bitmap = image (name))
        return { bitmap->getWidth(), bitmap->getHeight() };
    return {};
}

// Lists the images this view itself looks up by name. The request's name becomes the key in the
// images map, so an image used in createHeader or paint has to be in this table first.
std::vector<CBitmap::Request> SubhostView::imageRequests (bool multiOutput, float scale)
{
    // The backgrounds first: the largest images, so that making the list side
    // by side starts with them.
    struct Entry { const char* name; int frames; }; // frames 0: found from the image's shape
    const Entry table[] {
        { pageBackgroundName (0, multiOutput), 0 }, { pageBackgroundName (1, multiOutput), 0 },
        { pageBackgroundName (2, multiOutput), 0 }, { pageBackgroundName (3, multiOutput), 0 },
        { "big_volume__137_frames_png", 0 }, { "small_knobs_vol__137_frames_png", 0 },
        { "small_knobs_pan__137_frames_png", 0 }, { "small_knob_vol_rose_png", 0 },
        { "small_knob_pan_rose_png", 0 }, { "small_knob_vol_blue_png", 0 }, { "small_knob_pan_blue_png", 0 },
        { "small_knob_vol_green_png", 0 }, { "small_knob_pan_green_png", 0 }, { "big_fader_142_frames_png", 142 },
        { "big_pan__137_frames_png", 0 }, { "switch_png", 0 }, { "switch_star_png", 0 },
        { "arrowbigleft_png", 0 }, { "arrowbigright_png", 0 }, { "label_text_strip_png", 40 },
        { "key_Edit_png", 0 }, { "key_Orig_png", 0 }, { "key_Layers_png", 0 }, { "key_MCP_short_png", 0 },
        { "key_Fx_png", 0 }, { "key_Manager_png", 0 }, { "readout60_png", 0 }, { "readout80_png", 0 },
        { "menuControlButton_png", 0 }, { tapButtonImageName (multiOutput), 0 }, { "icons_user_guide2_png", 0 },
        { "icons_note1_png", 0 }, { "icons_mute1_png", 0 },
    };

    std::vector<CBitmap::Request> requests;
    for (const auto& e : table)
        requests.push_back ({ e.name, scale, e.frames });
    return requests;
}

// Joins the view's own list with those of the parts it builds. withLayers is false when there is
// no processor, as the constructor makes no layer strips then. The lists are simply appended, so a
// name used by two parts appears twice.
std::vector<CBitmap::Request> SubhostView::editorImageRequests (bool multiOutput, float scale, bool withLayers)
{
    auto requests = imageRequests (multiOutput, scale);
    const auto add = [&requests] (const std::vector<CBitmap::Request>& more)
    {
        requests.insert (requests.end(), more.begin(), more.end());
    };

    if (withLayers)
        add (VirtualInstrumentUI::imageRequests (scale));
    add (BackScreenView::imageRequests (scale));
    add (osselPresetManager::imageRequests (scale));
    add (TEQScreen::imageRequests());
    return requests;
}

void SubhostView::loadImages()
{
    const bool multiOutput = processor != nullptr && processor->multiOutputBuild;

    // The first editor of a process waits for every image its pages and their
    // parts use, and decoding and scaling are independent per image: they are
    // made side by side here, and the parts built below find them ready.
    // Later editors find them in the process's image cache.
    CBitmap::prefetch (editorImageRequests (multiOutput, scale, processor != nullptr));

    // Only the view's own images get an entry here; those of the layer strips, back screen, preset
    // manager and TEQ screen were in the prefetch list for the sake of these parts.
    for (const auto& request : imageRequests (multiOutput, scale))
        images[request.name] = std::make_unique<CBitmap> (request);
}

// Makes the header controls once and places each through its HeaderRow. Which of them are on
// screen is decided later, by showFrontGUI, so a control added here also needs an addChild there.
void SubhostView::createHeader()
{
    using namespace ViewLayout;
    const float s = layoutFactor (scale);
    const bool multiOutput = processor != nullptr && processor->multiOutputBuild;

    const auto at = [this] (int row)
    {
        // The layout gets a callback that turns an image name into its size, which is why
        // loadImages has to run before this method.
        return headerBounds (row, scale, [this] (const char* name) { return imageSize (name); });
    };
    const auto rect = [&] (int row) { return CRect (at (row)); };
    // There is no null check: every name passed to img must be in the table of imageRequests. The
    // address points into the CBitmap that the images map owns.
    const auto img = [this] (const char* name) { return &image (name)->getImage(); };

    masterVolumeKnob = std::make_unique<myKnob> (rect (HeaderRow::masterVolumeKnob), this, PARAM_MASTER_VOLUME,
                                                 img ("big_volume__137_frames_png"), processor);
    masterVolumeKnob->setDoubleClickReturnValue (true, 0.63);
    muteButton = std::make_unique<myOnOff> (rect (HeaderRow::muteButton), this, PARAM_MASTER_MUTE,
                                            img ("icons_mute1_png"), processor);

    backScreenButton = makeHitArea ("to Back Screen", at (HeaderRow::backScreenButton), this, false);

    helpButton = std::make_unique<myButton> (rect (HeaderRow::helpButton), this, NO_TARGET,
                                             img ("icons_user_guide2_png"), processor);
    auditionButton = std::make_unique<myButton1> (rect (HeaderRow::auditionButton), this, img ("icons_note1_png"));
    origButton = std::make_unique<myButton> (rect (HeaderRow::origButton), this, NO_TARGET, img ("key_Orig_png"),
                                             processor);
    editButton = std::make_unique<myButton> (rect (HeaderRow::editButton), this, NO_TARGET, img ("key_Edit_png"),
                                             processor);

    // In the order of creation: effects, layers, manager, multi-control; kept
    // by page number.
    pageButtons[1] = std::make_unique<myOnOff> (rect (HeaderRow::effectsPageButton), this, PARAM_VIEW,
                                                img ("key_Fx_png"), processor);
    // All four page keys carry the same parameter, PARAM_VIEW, so the index cannot tell them
    // apart. isPageButton and buttonClicked compare pointers for that reason.
    pageButtons[0] = std::make_unique<myOnOff> (rect (HeaderRow::layersPageButton), this, PARAM_VIEW,
                                                img ("key_Layers_png"), processor);
    pageButtons[2] = std::make_unique<myOnOff> (rect (HeaderRow::managerPageButton), this, PARAM_VIEW,
                                                img ("key_Manager_png"), processor);
    pageButtons[3] = std::make_unique<myOnOff> (rect (HeaderRow::multiPageButton), this, PARAM_VIEW,
                                                img ("key_MCP_short_png"), processor);

    statusLabel = makeHeaderLabel (at (HeaderRow::statusLabel), s);
    midiMonitorLabel = makeHeaderLabel (at (HeaderRow::midiMonitorLabel), s);

    bpmBox = std::make_unique<myIntBox> (rect (HeaderRow::bpmBox), this, img ("readout60_png"), processor, "BPM ");
    bpmBox->minimum = 30;
    bpmBox->maximum = 500;

    cpuLabel = makeHeaderLabel (at (HeaderRow::cpuLabel), s);
    outputMeter = std::make_unique<meterHorizontal> (rect (HeaderRow::outputMeter));

    tapButton = std::make_unique<myButton> (rect (HeaderRow::tapButton), this, NO_TARGET,
                                            img (tapButtonImageName (multiOutput)), processor);
    bankPrevButton = std::make_unique<myButton> (rect (HeaderRow::bankPrevButton), this, NO_TARGET,
                                                 img ("arrowbigleft_png"), processor);
    bankNextButton = std::make_unique<myButton> (rect (HeaderRow::bankNextButton), this, NO_TARGET,
                                                 img ("arrowbigright_png"), processor);

    const int nameHeight = scaled (12, s);
    // The three menu areas fire on the press, so a menu opens as the mouse goes down, while the
    // back screen button waits for the release.
    folderMenuButton = makeHitArea ("folderMenuButton", at (HeaderRow::folderMenuButton), this, true);
    // isBound refuses NO_TARGET, so a click here is not written to a parameter and buttonClicked
    // goes on to its pointer comparisons. setParamsDisplay skips the same value, so hovering shows
    // no read-out.
    folderMenuButton->setComponentID (juce::String (NO_TARGET));
    bankNameLabel = std::make_unique<myLabel2> (rect (HeaderRow::bankNameLabel), "---", juce::Colour (0xFF111112),
                                                juce::Colour (0xFF969696), nameHeight, false);
    folderMenu = std::make_unique<juce::PopupMenu>();

    presetPrevButton = std::make_unique<myButton> (rect (HeaderRow::presetPrevButton), this, NO_TARGET,
                                                   img ("arrowbigleft_png"), processor);
    presetNextButton = std::make_unique<myButton> (rect (HeaderRow::presetNextButton), this, NO_TARGET,
                                                   img ("arrowbigright_png"), processor);
    presetMenuButton = makeHitArea ("presetMenuButton", at (HeaderRow::presetMenuButton), this, true);
    presetMenuButton->setComponentID (juce::String (NO_TARGET));
    presetNameLabel = std::make_unique<myLabel2> (rect (HeaderRow::presetNameLabel), "---",
                                                  juce::Colour (0xFF111112), juce::Colour (0xFF969696), nameHeight,
                                                  false);
    presetMenu = std::make_unique<juce::PopupMenu>();

    controlMenuButton = makeHitArea ("controlMenuButton", at (HeaderRow::controlMenuButton), this, true);
    controlMenuButton->setComponentID (juce::String (NO_TARGET));
    controlMenuPicture = std::make_unique<myPicture> (rect (HeaderRow::controlMenuPicture),
                                                      image ("menuControlButton_png"));
    controlMenu = std::make_unique<juce::PopupMenu>();

    // The plug-in names itself over the back panel's button. The label takes
    // its width from its text; it gets no listener and no identifier.
    if (multiOutput)
        multiOutputLabel = std::make_unique<myLabelB> (rect (HeaderRow::multiOutputLabel), "MULTI",
                                                       image ("label_text_strip_png")->getImage(), scale);
}

//==============================================================================
void SubhostView::addChild (juce::Component* c)
{
    // Null is accepted, so showFrontGUI can pass multiOutputLabel without asking whether this
    // build has made it.
    if (c == nullptr)
        return;
    // addChildComponent leaves the visibility flag as it is, so it has to be set here. The child
    // is added on top of the earlier ones, which makes the order of the addChild calls the
    // stacking order.
    c->setVisible (true);
    addChildComponent (c);
    // Every child the view ever shows comes through here, so the map knows
    // each control the view can hold.
    parameterControls.add (*c);
}

bool SubhostView::isPageButton (const juce::Component* c) const
{
    for (const auto& b : pageButtons)
        if (b.get() == c)
            return true;
    return false;
}

void SubhostView::fillControlMenu()
{
    // An unset scale counts as 0.5 for the tick. An entry is ticked only when the stored number
    // equals its windowScales value exactly, so a stored number outside the table leaves all four
    // unticked.
    const float stored = storedScale() == 0.0f ? 0.5f : storedScale();
    const auto on = [this] (int index) { return processor != nullptr && processor->getParameter (index) != 0.0f; };

    controlMenu->clear();
    // The last step is 200 and not 175: i = 2 gives 100 + 25 * 2 = 150, and i = 3 is replaced by 4
    // and gives 100 + 25 * 4 = 200. Item numbers run on from scale100, and runControlMenu
    // subtracts it again to find the index.
    for (int i = 0; i < 4; ++i)
        controlMenu->addItem (scale100 + i, "Scale " + juce::String (100 + 25 * (i == 3 ? 4 : i)) + "%", true,
                              stored == ViewLayout::windowScales[(size_t) i]);
    controlMenu->addSeparator();
    for (int L = 0; L < NUM_LAYERS; ++L)
        controlMenu->addItem (blockLayer1 + L, "Block CC Layer " + juce::String (L + 1), true,
                              on (PARAM_BLOCK_FREE_CC + L));
    controlMenu->addSeparator();
    controlMenu->addItem (softClipOutput, "SoftClip Output", true, on (PARAM_SOFT_CLIP));
    controlMenu->addSeparator();
    controlMenu->addItem (rescanPlugins, "Rescan Plugins", true, false);
}

// Rebuilds the child list for the page in processor->currentView. The controls are reused and not
// made anew, so whatever may have changed since they were last on screen has to be set here or in
// the page's own show method.
void SubhostView::showFrontGUI()
{
    // The bank and preset menus and the manager page's tag scan read the
    // library once between them.
    std::optional<PresetTagCache::OneLook> oneLook;
    // Lives until this method returns, so it covers both updatePresetBankMenu and showManagerPage.
    if (processor != nullptr)
        oneLook.emplace (processor->presetTagCache);

    const float view = processor != nullptr ? processor->currentView : 0.0f;
    page = pageOf (view);
    // Stays set until the last line of this method. An early return added in between would leave
    // it set and stop the timer's refresh for good.
    rebuildBusy = true;
    // A view value that maps to no page falls back to the layers page, so the code below has only
    // four cases to handle.
    if (page > multiControlPage || page < layersPage)
        page = layersPage;

    repaint();

    // Everything is detached, the header too, because the stacking order comes from the order of
    // adding. Keeping some children would leave them behind the ones added later.
    while (getNumChildComponents() > 0)
        removeChildComponent (getNumChildComponents() - 1);

    // The header strip, the same on every page. Hit areas come after what
    // they cover, so that they take the clicks.
    addChild (controlMenuPicture.get());
    addChild (controlMenuButton.get());
    fillControlMenu();

    addChild (statusLabel.get());
    addChild (midiMonitorLabel.get());
    addChild (outputMeter.get());

    // The plug-in follows the host's tempo: no tempo box, tap key or CPU
    // figure. They are still made, as the shared handlers refer to them, but
    // never shown.
    const bool multiOutput = processor != nullptr && processor->multiOutputBuild;
    if (! multiOutput)
    {
        if (processor != nullptr && processor->customPlayHead != nullptr)
            bpmBox->setValue (Tempo::boxValueFor (processor->customPlayHead->bpm.load()));
        addChild (bpmBox.get());

        addChild (cpuLabel.get());
        addChild (tapButton.get());
    }

    addChild (masterVolumeKnob.get());
    // Set without notification, since a notified change would come back through sliderValueChanged
    // and be written to the parameter again.
    if (processor != nullptr)
        masterVolumeKnob->setValue (processor->getParameter (PARAM_MASTER_VOLUME), juce::dontSendNotification);

    addChild (backScreenButton.get());
    // In front of the button where the two overlap.
    addChild (multiOutputLabel.get());

    // Both keys are set from the one flag, so exactly one of them is lit after a rebuild.
    origButton->setToggleState (originalShown, juce::dontSendNotification);
    editButton->setToggleState (! originalShown, juce::dontSendNotification);
    addChild (origButton.get());
    addChild (editButton.get());

    // The page keys get their light here from the page just worked out; refreshChangedParameters
    // leaves them alone.
    for (int p = 0; p < 4; ++p)
        pageButtons[(size_t) p]->setToggleState (p == page, juce::dontSendNotification);
    for (const int p : { 1, 0, 2, 3 })
        addChild (pageButtons[(size_t) p].get());

    addChild (helpButton.get());
    addChild (auditionButton.get());

    // Only a full 1 lights the mute key.
    const bool muted = processor != nullptr && (int) processor->getParameter (PARAM_MASTER_MUTE) != 0;
    muteButton->setToggleState (muted, juce::dontSendNotification);
    addChild (muteButton.get());

    addChild (presetPrevButton.get());
    addChild (presetNextButton.get());
    addChild (bankPrevButton.get());
    addChild (bankNextButton.get());

    addChild (bankNameLabel.get());
    addChild (folderMenuButton.get());
    addChild (presetNameLabel.get());
    addChild (presetMenuButton.get());
    updatePresetBankMenu();

    if (page == managerPage)
    {
        if (processor != nullptr)
            showManagerPage();
    }
    else
    {
        // The strips go in before the page's own controls, so whatever showFxPage or
        // showMultiControlPage adds afterwards lies in front of them. The manager page does
        // without the strips.
        for (auto& strip : instrumentUIs)
        {
            addChild (strip.get());
            strip->showInstrumentUI();
        }

        if (page == effectsPage)
            showFxPage();
        if (page == multiControlPage && processor != nullptr)
            showMultiControlPage();
    }

    rebuildBusy = false;
}

void SubhostView::paint (juce::Graphics& g)
{
    const bool multiOutput = processor != nullptr && processor->multiOutputBuild;
    if (page < layersPage || page > multiControlPage)
        return;

    // The view is marked opaque and took its bounds from the background of page 0, so JUCE paints
    // nothing behind it. The other backgrounds have to cover the same area completely, or stale
    // pixels would remain.
    if (auto* background = image (pageBackgroundName (page, multiOutput)); background != nullptr && background->isValid())
        g.drawImageAt (background->getImage(), 0, 0);

    if (page == managerPage)
        paintManagerCommandPanels (g);
}

// The back screen and the manager panes report through the same message. The source is checked, so
// a broadcast from anything else changes nothing.
void SubhostView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == backScreenView.get() || isManagerPane (source))
        showFrontGUI();
}

//==============================================================================
void SubhostView::showWaitText (const juce::String& text)
{
    statusLabel->setColour (juce::Label::textColourId, juce::Colours::orange);
    statusLabel->setText (text, juce::dontSendNotification);
    // Raised above the other children so that the text is not covered; false means that it does
    // not take the keyboard focus.
    statusLabel->toFront (false);
}

// Empties the line only when it still shows the given wait text, so a parameter read-out written
// by setParamsDisplay survives the timer's calls. The colour goes back to grey in either case.
bool SubhostView::clearWaitText (const juce::String& text)
{
    statusLabel->setColour (juce::Label::textColourId, juce::Colours::grey);
    if (statusLabel->getText() == text)
        statusLabel->setText ({}, juce::dontSendNotification);
    return true;
}

// One tick works in a fixed order: a requested rescan, the wait texts, a requested rebuild, the
// A/B keys, then parameters, MIDI, CPU and meter. While the status line is visible, a load or a
// scan ends the tick early; the change flags stay set and are dealt with on a later tick.
void SubhostView::timerCallback()
{
    if (processor == nullptr)
        return;

    // runControlMenu only sets this flag, so the wait text can be painted before the rescan
    // starts. It is cleared before the call, so a tick that arrives during the rescan does not
    // start a second one.
    if (rescanRequested)
    {
        rescanRequested = false;
        processor->rescanPlugins (true);
    }

    if (statusLabel->isVisible())
    {
        if (processor->presetLoading)
        {
            showWaitText (loadingText);
            return;
        }
        clearWaitText (loadingText);

        if (processor->scanning)
        {
            showWaitText (rescanText);
            return;
        }
        clearWaitText (rescanText);
    }

    // exchange reads and clears in one step, so a request made at the same moment by another
    // thread is not lost. The rest of the tick is skipped, and the pending parameter flags wait
    // for the next one.
    if (processor->guiRebuildRequest.exchange (false))
    {
        showFrontGUI();
        return;
    }

    // A tick that arrives while showFrontGUI is still at work must not touch controls that are
    // being detached and added.
    if (rebuildBusy)
        return;
    rebuildBusy = true;

    // The A/B keys: every new edit lights Edit, a load or save lights Orig.
    const bool edited = processor->presetEdited;
    // editStateChanged catches a further edit even when presetEdited was already set, for example
    // after a return to Orig. The comparison with lastEditedFlag below catches a change of
    // presetEdited itself, so a load that clears it lights Orig.
    if (edited && processor->editStateChanged)
    {
        origButton->setToggleState (false, juce::dontSendNotification);
        editButton->setToggleState (true, juce::dontSendNotification);
        originalShown = false;
    }
    processor->editStateChanged = false;
    if (edited != lastEditedFlag)
    {
        lastEditedFlag = edited;
        origButton->setToggleState (! edited, juce::dontSendNotification);
        editButton->setToggleState (edited, juce::dontSendNotification);
        originalShown = ! edited;
    }

    refreshChangedParameters();
    refreshMidiMonitor();

    cpuLabel->setText ("CPU " + juce::String ((int) processor->cpuLoadPercent.load()) + "%",
                       juce::dontSendNotification);
    outputMeter->levelLeft = processor->peakLevel[0].load();
    outputMeter->levelRight = processor->peakLevel[1].load();

    rebuildBusy = false;
}

// Moves each flagged parameter's new value into its control. Index 0 is left out, as it means "no
// parameter" in this view. The flag is cleared even when no visible control is found, so a control
// that is missed here is not tried again until the parameter changes once more.
void SubhostView::refreshChangedParameters()
{
    using Kind = ParameterControls::Kind;

    for (int m = 1; m < NUM_HOST_PARAMETERS; ++m)
    {
        if (processor->parameterChanged[(size_t) m].load() == 0)
            continue;
        // Cleared before the value is read further down. A change that arrives in between sets the
        // flag again and is picked up by the next tick; clearing it after the read could lose that
        // change.
        processor->parameterChanged[(size_t) m] = 0;

        // A layer's controls live on its strip; the rest on the view itself.
        // The last index of the last block (999) is no layer parameter, yet
        // it belongs to the fourth strip too.
        juce::Component* container = this;
        if (m >= PARAM_LAYER_FIRST && m < PARAM_UPPER_GLOBALS)
        {
            const auto strip = (size_t) layerOfParameter (m);
            container = strip < instrumentUIs.size() ? instrumentUIs[strip].get() : nullptr;
        }
        if (container == nullptr)
            continue;

        const auto found = controlFor (m, *container);
        auto* control = found.component;
        // isVisible reads the control's own flag and does not say whether the control is attached
        // to the view at the moment.
        if (control == nullptr || ! control->isVisible())
            continue;

        const float v = processor->getParameter (m);

        switch (found.kind)
        {
            case Kind::knob:
                // The kind has to be right here: a cast to a reference throws std::bad_cast for
                // anything that is not a Slider, while the pointer casts in the cases below just
                // skip a wrong type.
                dynamic_cast<juce::Slider&> (*control).setValue (v, juce::dontSendNotification);
                break;

            case Kind::slider:
                dynamic_cast<juce::Slider&> (*control).setValue (v, juce::dontSendNotification);
                control->repaint();
                break;

            case Kind::intBox:
                if (auto* box = dynamic_cast<myIntBox*> (control))
                    box->setValue (v);
                break;

            case Kind::intBox2:
                if (auto* box = dynamic_cast<myIntBox2*> (control))
                    box->setValue (v);
                break;

            case Kind::toggle:
            {
                // On the layers page the strip is asked first, and the button is set here only
                // when refreshSharedSwitches returns false. Page keys are left out because all
                // four share PARAM_VIEW, and any value but 0 would light whichever one was found.
                auto* strip = dynamic_cast<VirtualInstrumentUI*> (container);
                const bool shared = page == layersPage && strip != nullptr
                                    && strip->refreshSharedSwitches (*control, v);

                if (! shared && ! isPageButton (control))
                    if (auto* button = dynamic_cast<juce::Button*> (control))
                        button->setToggleState (v != 0.0f, juce::dontSendNotification);
                break;
            }

            case Kind::menu:
                // Spreads 0 to 1 over the items: with 5 items, 0.5 gives (int) (0.5 * 4) = 2, the
                // third item, and since the cast cuts off, only 1.0 reaches the last. With fewer
                // than two items there is nothing to spread over. The asynchronous notification
                // makes comboBoxChanged run later, outside this loop.
                if (auto* menu = dynamic_cast<juce::ComboBox*> (control); menu != nullptr && menu->getNumItems() >= 2)
                    menu->setSelectedId (menu->getItemId ((int) (v * (float) (menu->getNumItems() - 1))),
                                         juce::sendNotificationAsync);
                break;

            case Kind::other:
                break;
        }
    }
}

ParameterControls::Control SubhostView::controlFor (int index, const juce::Component& container) const
{
    return parameterControls.find (index, container);
}

void SubhostView::refreshMidiMonitor()
{
    // Notes and controllers share one label. The controller part runs second, so its text is the
    // one that stays when both changed within the same tick.
    const int n = processor->midiMonitorNote.load();
    const int v = processor->midiMonitorVelocity.load();
    const int c = processor->midiMonitorChannel.load();
    if (n != shownMidiNote || v != shownMidiVelocity || c != shownMidiChannel)
    {
        shownMidiNote = n;
        shownMidiVelocity = v;
        shownMidiChannel = c;
        // A note-off empties the monitor.
        midiMonitorLabel->setText (v != 0 ? "Midi " + int2midi (n) + ", Vel " + juce::String (v) : juce::String(),
                                   juce::dontSendNotification);
    }

    const int k = processor->midiMonitorCC.load();
    const int w = processor->midiMonitorCCValue.load();
    if (k != shownMidiController || w != shownMidiControllerValue)
    {
        shownMidiController = k;
        shownMidiControllerValue = w;
        midiMonitorLabel->setText ("Midi Controller " + juce::String (k) + " = " + juce::String (w),
                                   juce::dontSendNotification);
    }
}

// The view listens to its children's mouse events too, so originalComponent is the control under
// the pointer, while the event's own component can be the view.
void SubhostView::setParamsDisplay (const juce::MouseEvent& e)
{
    if (processor == nullptr || e.originalComponent == nullptr)
        return;

    // Only controls carry parameter identifiers; the multi-control name
    // fields are named "0" to "3" and are no parameters.
    const auto* source = e.originalComponent;
    // containsOnly is also true for an empty name, so labels without a name are passed over as
    // well.
    if (dynamic_cast<const juce::Label*> (source) != nullptr && dynamic_cast<const juce::Slider*> (source) == nullptr
        && source->getName().containsOnly ("0123"))
        return;

    const int i = boundIndexOf (*source);
    // The upper bound keeps the name and text lookups below within the processor's parameters.
    if (i <= 0 || i == NO_TARGET || i >= processor->getNumParameters())
        return;

    statusLabel->setText (processor->getParameterName (i) + " = " + processor->getParameterText (i),
                          juce::dontSendNotification);
}

// During a preset load the status line belongs to the wait text, so this and the other mouse
// handlers leave it alone.
void SubhostView::mouseEnter (const juce::MouseEvent& e)
{
    if (processor != nullptr && ! processor->presetLoading)
        setParamsDisplay (e);
}

void SubhostView::mouseDown (const juce::MouseEvent& e)
{
    if (processor != nullptr && ! processor->presetLoading)
        setParamsDisplay (e);
}

// Called for each step of a drag, so the read-out follows the value while the control is being
// moved.
void SubhostView::mouseDrag (const juce::MouseEvent& e)
{
    if (processor != nullptr && ! processor->presetLoading)
        setParamsDisplay (e);
}

void SubhostView::mouseExit (const juce::MouseEvent&)
{
    if (processor != nullptr && ! processor->presetLoading)
        statusLabel->setText ({}, juce::dontSendNotification);
}

//==============================================================================
void SubhostView::buttonClicked (juce::Button* button)
{
    // The order of the tests matters. Buttons of the multi-control page come first, then the page
    // keys, then any button bound to a parameter, then the manager's buttons and last the header
    // buttons by pointer. The page keys have to be caught before the isBound test, which would
    // write their toggle state, 0 or 1, into PARAM_VIEW.
    if (processor == nullptr || button == nullptr)
        return;

    if (multiButtonClicked (button))
        return;

    const int index = boundIndexOf (*button);

    if (isPageButton (button))
    {
        int p = 0;
        for (int i = 0; i < 4; ++i)
            if (pageButtons[(size_t) i].get() == button)
                p = i;
        const float v = pageValue (p);
        page = p;
        processor->setParameterNotifyingHost (PARAM_VIEW, v);
        // showFrontGUI works out the page from currentView and overwrites the page member, so the
        // new value has to be in place before that call.
        processor->currentView = v;
        showFrontGUI();
        return;
    }

    if (isBound (index))
    {
        // A click is a complete edit in itself, so the call that includes the gesture is used.
        // Sliders open and close theirs in the drag callbacks.
        processor->setParameterNotifyingHostWithGesture (index, button->getToggleState() ? 1.0f : 0.0f);
        return;
    }

    if (managerButtonClicked (button))
        return;

    if (button == controlMenuButton.get())
    {
        if (! processor->loadInProgress)
            runControlMenu();
    }
    else if (button == folderMenuButton.get())
    {
        runFolderMenu();
    }
    else if (button == presetMenuButton.get())
    {
        runPresetMenu();
    }
    else if (button == backScreenButton.get())
    {
        // The back screen takes the place of the whole front and is the only child until its
        // change message brings showFrontGUI back.
        while (getNumChildComponents() > 0)
            removeChildComponent (getNumChildComponents() - 1);
        addChild (backScreenView.get());
        backScreenView->updateView();
    }
    else if (button == editButton.get())
    {
        // Edit and Orig swap whole processor states: Orig parks the current one in editedState and
        // loads originalState, and Edit loads the parked one. Edit acts only when the original is
        // showing and the preset has been edited.
        if (originalShown && processor->presetEdited)
        {
            originalShown = false;
            editButton->setToggleState (true, juce::dontSendNotification);
            origButton->setToggleState (false, juce::dontSendNotification);
            if (processor->editedState.getSize() > 0)
            {
                // Passed on as a copy, so the data stays valid even if the processor replaces
                // editedState during the call.
                const auto parked = processor->editedState;
                processor->setStateInformation (parked.getData(), (int) parked.getSize());
            }
            showFrontGUI();
        }
        else
        {
            // Nothing to swap: the light is put back to match originalShown, as the click may have
            // changed the toggle state.
            editButton->setToggleState (! originalShown, juce::dontSendNotification);
        }
    }
    else if (button == origButton.get())
    {
        if (! originalShown)
        {
            originalShown = true;
            editButton->setToggleState (false, juce::dontSendNotification);
            origButton->setToggleState (true, juce::dontSendNotification);
            // The edits have to be parked before the original is loaded, since loading overwrites
            // the current state and they could not be brought back afterwards.
            processor->getStateInformation (processor->editedState);
            if (processor->originalState.getSize() > 0)
            {
                const auto original = processor->originalState;
                processor->setStateInformation (original.getData(), (int) original.getSize());
            }
            showFrontGUI();
        }
        else
        {
            origButton->setToggleState (true, juce::dontSendNotification);
        }
    }
    else if (button == presetNextButton.get() || button == presetPrevButton.get())
    {
        if (processor->loadInProgress)
            return;
        if (processor->presetCount >= 2)
        {
            // The target stops at both ends: with 10 presets, next at index 9 gives min (10, 9) =
            // 9, and previous at index 0 gives max (0, 1) - 1 = 0. The current preset is then
            // loaded again.
            const int target = button == presetNextButton.get()
                                   ? juce::jmin (processor->currentPresetIndex + 1, processor->presetCount - 1)
                                   : juce::jmax (processor->currentPresetIndex, 1) - 1;
            // presetCount and presetNames are separate values, so the index is checked against the
            // list itself before it is used.
            if (target >= 0 && target < processor->presetNames.size())
                processor->loadPreset (processor->presetNames[target]);
        }
        showFrontGUI();
    }
    else if (button == bankNextButton.get() || button == bankPrevButton.get())
    {
        if (processor->loadInProgress || processor->bankCount < 2)
            return;
        // Stops at the ends as the preset keys do: with 5 banks, next at index 4 gives min (5, 4)
        // = 4.
        processor->loadBank (button == bankNextButton.get()
                                 ? juce::jmin (processor->currentBankIndex + 1, processor->bankCount - 1)
                                 : juce::jmax (processor->currentBankIndex, 1) - 1);
    }
    else if (button == helpButton.get())
    {
        // A path that is unset or a file that no longer exists makes the click do nothing.
        const auto guide = processor->userGuideFile;
        if (guide.getFullPathName().isNotEmpty() && guide.existsAsFile())
            guide.startAsProcess();
    }
    else if (button == auditionButton.get())
    {
        // isDown tells a press from a release, so the button has to report both for the note to
        // end. Only flags are raised here; no note is played from this handler.
        if (button->isDown())
            processor->previewNoteOn = true;
        else
            processor->previewNoteOff = true;
    }
    else if (button == tapButton.get())
    {
        tapTempo();
    }
}

void SubhostView::runControlMenu()
{
    // Filled again just before it opens, because the ticks show parameter values that may have
    // changed since the last rebuild.
    fillControlMenu();
    const int result = DialogService::get().showPopupMenu (*controlMenu, controlMenuButton.get());

    if (result == 0)
        return;

    // Relies on the item numbers being consecutive: the third scale entry is scale100 + 2 and so
    // picks windowScales[2]. The layer items below work the same way, with blockLayer1 as their
    // base.
    if (result >= scale100 && result <= scale200)
    {
        // Hands the new scale to the processor. This handler leaves the view's own scale, images
        // and bounds as the constructor set them.
        processor->setScale (ViewLayout::windowScales[(size_t) (result - scale100)]);
        showFrontGUI();
        MessageBox();
        return;
    }

    if (result >= blockLayer1 && result <= blockLayer4)
    {
        const int index = PARAM_BLOCK_FREE_CC + (result - blockLayer1);
        // 1 - value flips a switch, 0 to 1 and 1 to 0, provided that the parameter holds just
        // these two values.
        processor->setParameter (index, 1.0f - processor->getParameter (index));
    }
    else if (result == softClipOutput)
    {
        processor->setParameter (PARAM_SOFT_CLIP, 1.0f - processor->getParameter (PARAM_SOFT_CLIP));
    }
    else if (result == rescanPlugins)
    {
        // The text goes up now, and the rescan itself waits for the timer. The showFrontGUI call
        // at the end detaches the label and adds it again, which keeps its text.
        showWaitText (rescanText);
        rescanRequested = true;
    }

    showFrontGUI();
}

void SubhostView::tapTempo()
{
    // addTap returns no value when a tap yields no tempo, and then neither the play head nor the
    // box changes. The tap times are kept in the processor, so they outlast this view.
    if (const auto tempo = Tempo::addTap (processor->tapTimes, tapClock()))
    {
        if (processor->customPlayHead != nullptr)
            processor->customPlayHead->setBPM (*tempo);
        bpmBox->setValue (Tempo::boxValueFor (*tempo));
    }
}

void SubhostView::sliderValueChanged (juce::Slider* slider)
{
    if (processor == nullptr || slider == nullptr)
        return;

    const int index = boundIndexOf (*slider);
    if (isBound (index))
    {
        processor->setParameterNotifyingHost (index, (float) slider->getValue());
        // Called after the write, so that the effects code finds the new value in the processor.
        fxParameterWritten (index);
        return;
    }

    // The tempo box is recognised by its pointer, after the test for bound parameters.
    // tempoForBoxValue turns its value into a tempo; boxValueFor does the reverse where a tempo is
    // shown in the box.
    if (slider == bpmBox.get())
    {
        bpmBox->setValue ((float) slider->getValue());
        if (processor->customPlayHead != nullptr)
            processor->customPlayHead->setBPM ((float) Tempo::tempoForBoxValue ((float) slider->getValue()));
    }
}

// The test has to be the same as in sliderDragEnded, so that each gesture begun here is also
// ended. Hosts use the pair to tell where an automation move starts and stops.
void SubhostView::sliderDragStarted (juce::Slider* slider)
{
    if (processor != nullptr && slider != nullptr && isBound (boundIndexOf (*slider)))
        processor->beginEditGesture (boundIndexOf (*slider));
}

void SubhostView::sliderDragEnded (juce::Slider* slider)
{
    if (processor != nullptr && slider != nullptr && isBound (boundIndexOf (*slider)))
        processor->endEditGesture (boundIndexOf (*slider));
}

void SubhostView::comboBoxChanged (juce::ComboBox* box)
{
    // A true result means that the box was dealt with, so fxTypeMenuChanged sees only the
    // remaining ones. This also runs for the asynchronous selections made in
    // refreshChangedParameters.
    if (fxOutputMenuChanged (box))
        return;
    fxTypeMenuChanged (box);
}

void SubhostView::labelTextChanged (juce::Label* label)
{
    // Both handlers are called for every label, so each has to recognise its own labels and ignore
    // the rest.
    managerLabelChanged (label);
    multiLabelChanged (label);
}

bool SubhostView::keyPressed (const juce::KeyPress& key)
{
    // Returning false hands the key on to the parent component. That happens when there is no
    // preset to step to and, below, for every key but the up and down arrows.
    if (processor == nullptr || processor->presetCount < 1)
        return false;

    const bool down = key.isKeyCode (juce::KeyPress::downKey);
    const bool up = key.isKeyCode (juce::KeyPress::upKey);
    if (! down && ! up)
        return false;

    // The arrow is used up without effect, so holding it down during a load neither starts another
    // load nor passes the key on.
    if (processor->presetLoading)
        return true;

    // The index stays within the list: with 10 presets, down at 9 gives min (10, 9) = 9, and up at
    // 0 gives max (-1, 0) = 0.
    const int index = down ? juce::jmin (processor->currentPresetIndex + 1, processor->presetCount - 1)
                           : juce::jmax (processor->currentPresetIndex - 1, 0);
    processor->loadPreset (index);
    showFrontGUI();
    return true;
}
