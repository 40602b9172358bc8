// The effects page of the main view: four send-effect units in a 2 x 2 grid,
// each with its switch, type menu, level knobs and ten effect knobs whose
// captions follow the type, and the master EQ with its curve screen.
//
// The widgets are made once with the view. Each rebuild of the page adds the
// set that the units' current types show and sets every control from its
// parameter; choosing a type loads that type's defaults and rebuilds.

#include "editor/SubhostView.h"

#include "editor/FxLayout.h"
#include "editor/OutputMenu.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "processor/PluginProcessor.h"
#include "widgets/CBitmap.h"
#include "widgets/clampaDisplay.h"
#include "widgets/myBgMenu.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel.h"
#include "widgets/myLabelB.h"
#include "widgets/myOnOff.h"

#include "dsp/FxType.h"
#include "editor/TEQScreen.h"

#include <algorithm>

namespace
{
    // Per type, effect parameters 1..10; every type loads mix 1, pan 0.5 and
    // volume 0.75 with them.
    constexpr float effectDefaults[fxTypeCount][10] {
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },                              // None
        { 0.54f, 1, 0.6f, 0.92f, 0.19f, 0, 0, 0, 0, 0 },               // Mono Delay
        { 0.67f, 0.57f, 1, 0.69f, 0.5f, 1, 0.91f, 0.19f, 0, 0 },       // Stereo Delay
        { 0.54f, 1, 0.6f, 0.92f, 0.19f, 0, 0, 0, 0, 0 },               // Mono Tape Delay
        { 0.67f, 0.57f, 1, 0.69f, 0.5f, 1, 0.91f, 0.19f, 0, 0 },       // Stereo Tape Delay
        { 0.1f, 0.75f, 0, 0, 0.75f, 0.5f, 0, 0, 0, 0 },                // Comb Filter
        { 0.69f, 0.79f, 0.75f, 0.09f, 0, 0.97f, 0.06f, 0, 0, 0 },      // HQ Reverb
        { 0.481f, 0.44f, 0.42f, 1, 0.36f, 0, 0.98f, 0, 0, 0 },         // Chorus
        { 0.481f, 0.44f, 0.42f, 1, 0.36f, 0, 0.98f, 0, 0, 0 },         // Tape Chorus
        { 0.41f, 0.34f, 0.65f, 1, 0.35f, 0.56f, 0.36f, 0, 0, 0 },      // Chorus / Delay
        { 0.49f, 0.36f, 0.685f, 1, 0.34f, 0.855f, 1, 1, 0, 0 },        // Ensemble
        { 0.15f, 1, 0.43f, 1, 0.91f, 0, 0.92f, 0.19f, 0, 0 },          // Flanger
        { 0.15f, 1, 0.43f, 1, 0.91f, 0, 0.92f, 0.19f, 0, 0 },          // Tape Flanger
        { 0.5f, 0.53f, 0.57f, 0.85f, 0.44f, 1, 0.91f, 0.68f, 0, 0 },   // Phaser
        { 0.5f, 0.53f, 0.57f, 0.85f, 0.44f, 1, 0.91f, 0.68f, 0, 0 },   // Ana. Phaser
        { 0, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0 },                           // Ring-Mod
        { 0.88f, 0.72f, 0.57f, 0.46f, 0.81f, 0.28f, 0.5f, 0, 0, 0 },   // Distort
        { 0, 0.5f, 0, 0, 0, 1, 0, 0.5f, 0, 0 },                        // Multi Distort
        { 0.52f, 0.95f, 1, 0.45f, 0, 0, 0, 0, 0, 0 },                  // Low Fi
        { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 },                              // Waveshaper
        { 0.5f, 0.28f, 0.2f, 0.5f, 1, 0, 0.5f, 0, 0, 0 },              // Clipper
        { 1, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0 },                     // Amp Sim
        { 0, 0, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0 },                     // Cabinet
        { 1, 0.24f, 0.31f, 0.92f, 0.19f, 0, 0, 0, 0, 0 },              // Widener
        { 0, 1, 0, 0.48f, 1, 0, 0, 0, 0, 0 },                          // AutoPan
        { 0, 1, 0, 0.48f, 1, 0, 0, 0, 0, 0 },                          // Tremelo
        { 0.46f, 0.7f, 0, 0, 0, 0, 0, 0, 0, 0 },                       // Clampa: both gate patterns empty
        { 0.5f, 0.29f, 0.2f, 0.2f, 0.5f, 0, 0, 0, 0, 0 },              // Compressor
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },                              // Noise-Gate
        { 0, 0, 0.5f, 0, 0, 0, 0.5f, 0.5f, 1, 0 },                     // Filter
        { 0.75f, 0.5f, 0, 0.5f, 0, 0, 0, 0, 0, 0 },                    // Bass
        { 0, 1, 0, 0, 0.48f, 1, 0.5f, 0, 0, 0 },                       // WahWah Delay
        { 0, 0.25f, 1, 0.5f, 0.2f, 0.25f, 0, 0, 0, 0 },                // AutoWah
    };

    // Columns of a defaults row after the ten effect parameters.
    constexpr int mixColumn = 10, panColumn = 11, volumeColumn = 12;
    constexpr float baseMix = 1.0f, basePan = 0.5f, baseVolume = 0.75f;

    // Effect parameters whose range has a meaningful centre (a bipolar amount,
    // a stereo offset) get the knob strip with a centre mark.
    bool usesCentredKnob (int type, int p)
    {
        switch (p)
        {
            case 2:  return type == fxCombFilter || type == fxDistort;
            case 3:  return type == fxMonoDelay || type == fxMonoTapeDelay || type == fxWaveshaper;
            case 4:  return type == fxStereoDelay || type == fxStereoTapeDelay || type == fxLowFi || type == fxClipper;
            case 5:  return type == fxStereoDelay || type == fxStereoTapeDelay || type == fxFlanger || type == fxTapeFlanger;
            case 6:  return type == fxCombFilter;
            case 7:  return type == fxDistort;
            case 10: return type == fxFilter;
            default: return false;
        }
    }

    // Gives a knob another filmstrip, with the frame geometry its constructor
    // would have worked out for it.
    void setStrip (myKnob& knob, juce::Image* strip)
    {
        if (knob.filmstrip == strip || strip == nullptr || ! strip->isValid())
            return;
        knob.filmstrip = strip;
        knob.numFrames = std::max (1, (int) ((float) strip->getHeight() / (float) strip->getWidth() + 0.5f));
        knob.frameWidth = strip->getWidth();
        knob.frameHeight = std::min (strip->getWidth(), strip->getHeight());
        knob.repaint();
    }

    int knobIndexOf (int parameter) { return parameter - PARAM_FX_VOLUME; }
}

void SubhostView::createFxControls()
{
    for (auto& row : fxTypeDefaults)
    {
        std::fill (std::begin (row), std::end (row), 0.0f);
        row[mixColumn] = baseMix;
        row[panColumn] = basePan;
        row[volumeColumn] = baseVolume;
    }
    for (int t = 0; t < fxTypeCount; ++t)
        std::copy (std::begin (effectDefaults[t]), std::end (effectDefaults[t]), fxTypeDefaults[t]);

    using FxLayout::Kind;
    const auto place = [this] (const FxLayout::Item& item)
    {
        return CRect (FxLayout::bounds (item, scale, [this] (const char* name) { return imageSize (name); }));
    };
    const auto img = [this] (const char* name) { return &image (name)->getImage(); };
    const bool multiOutput = processor != nullptr && processor->multiOutputBuild;

    for (const auto& item : FxLayout::items())
    {
        if (FxLayout::isMultiOutputOnly (item.kind) && ! multiOutput)
            continue;

        const auto at = place (item);
        const auto u = (size_t) item.unit;
        const auto slot = (size_t) item.slot;

        switch (item.kind)
        {
            case Kind::outputCaption:
                // Given the plain window scale, as the bitmap font wants it.
                fxOutputLabels[u] = std::make_unique<myLabelB> (at, item.text, *img (item.image), scale);
                break;
            case Kind::outputMenu:
                fxOutputMenus[u] = std::make_unique<myBgMenu> (at, this, item.parameter, image (item.image), processor);
                OutputMenu::addBusItems (*fxOutputMenus[u]);
                break;
            case Kind::onSwitch:
                fxOnButtons[u] = std::make_unique<myOnOff> (at, this, item.parameter, img (item.image), processor);
                break;
            case Kind::typeMenu:
            {
                auto menu = std::make_unique<myBgMenu> (at, this, item.parameter, image (item.image), processor);
                for (int t = 0; t < fxTypeCount; ++t)
                {
                    // The box drops items without text, which would move every
                    // later type to the wrong index.
                    const auto name = t < fxTypeStr.size() ? fxTypeStr[t] : juce::String();
                    menu->addItem (name.isNotEmpty() ? name : juce::String (" "), t + 1);
                }
                fxTypeMenus[u] = std::move (menu);
                break;
            }
            case Kind::levelKnob:
            case Kind::effectKnob:
                fxKnobs[(size_t) knobIndexOf (item.parameter)] = std::make_unique<myKnob> (at, this, item.parameter,
                                                                                          img (item.image), processor);
                break;
            case Kind::levelCaption:
            case Kind::effectCaption:
            {
                const auto index = item.kind == Kind::levelCaption ? 4 * slot + u : 12 + 4 * slot + u;
                auto caption = std::make_unique<myLabel> (at, item.text != nullptr ? item.text : "");
                // A caption overlaps the foot of its knob; the knob keeps the drag.
                caption->setInterceptsMouseClicks (false, false);
                fxKnobLabels[index] = std::move (caption);
                break;
            }
            case Kind::gateDisplay:
                clampaDisplays[4 * slot + u] = std::make_unique<clampaDisplay> (at, item.parameter, processor);
                break;
            case Kind::eqScreen:
                masterEqScreen = std::make_unique<TEQScreen> (at, MASTER_EQ, this, processor);
                break;
            case Kind::eqSwitch:
                masterEqButtons[slot] = std::make_unique<myOnOff> (at, this, item.parameter, img (item.image),
                                                                   processor);
                break;
            case Kind::eqKnob:
                masterEqKnobs[slot] = std::make_unique<myKnob> (at, this, item.parameter, img (item.image), processor);
                break;
        }
    }
}

void SubhostView::showFxPage()
{
    if (processor == nullptr)
        return;
    auto& p = *processor;

    // A knob returns, on a double-click or Alt-click, to the value its
    // parameter had when the page was built.
    const auto addKnob = [this, &p] (myKnob* knob)
    {
        if (knob == nullptr)
            return;
        addChild (knob);
        const float v = p.getParameter (knob->paramIndex);
        knob->setDoubleClickReturnValue (true, v, juce::ModifierKeys::altModifier);
        knob->setValue (v, juce::dontSendNotification);
    };

    for (int u = 0; u < FxLayout::numUnits; ++u)
    {
        auto& onButton = *fxOnButtons[(size_t) u];
        onButton.setToggleState (p.getParameter (PARAM_FX_ON + u) != 0.0f, juce::dontSendNotification);
        addChild (&onButton);

        auto& menu = *fxTypeMenus[(size_t) u];
        const int type = fxTypeOfValue (p.getParameter (PARAM_FX_TYPE + u));
        menu.setSelectedId (type >= 0 && type < menu.getNumItems() ? menu.getItemId (type) : 0,
                            juce::dontSendNotification);
        addChild (&menu);

        // The caption first: the menu lies over its right end. Only a rebuild
        // of the page brings a new routing into the menu.
        if (fxOutputLabels[(size_t) u] != nullptr)
            addChild (fxOutputLabels[(size_t) u].get());
        if (auto* output = fxOutputMenus[(size_t) u].get())
        {
            addChild (output);
            OutputMenu::showValue (*output, p.getParameter (PARAM_FX_OUTPUT_BUS + u));
        }

        for (const int parameter : { PARAM_FX_VOLUME, PARAM_FX_PAN, PARAM_FX_MIX })
            addKnob (fxKnobs[(size_t) knobIndexOf (parameter + u)].get());
        for (int k = 0; k < 3; ++k)
            addChild (fxKnobLabels[(size_t) (4 * k + u)].get());

        if (type == fxNone)
            continue;

        if (type == fxClampa)
        {
            addChild (clampaDisplays[(size_t) u].get());
            addChild (clampaDisplays[(size_t) (4 + u)].get());
        }

        for (int e = 1; e <= 10; ++e)
        {
            const int parameter = FxLayout::effectParameter (u, e);
            const auto name = p.getParameterName (parameter);
            if (name == "-")
                continue;

            const auto index = (size_t) knobIndexOf (parameter);
            fxKnobLabels[index]->setText (name, juce::dontSendNotification);
            addChild (fxKnobLabels[index].get());

            const char* strip = usesCentredKnob (type, e) ? "small_knobs_pan__137_frames_png"
                                                          : "small_knobs_vol__137_frames_png";
            if (auto* bitmap = image (strip))
                setStrip (*fxKnobs[index], &bitmap->getImage());
            addKnob (fxKnobs[index].get());
        }
    }

    addChild (masterEqScreen.get());

    for (auto& button : masterEqButtons)
    {
        button->setToggleState (p.getParameter (button->paramIndex) != 0.0f, juce::dontSendNotification);
        addChild (button.get());
    }

    for (auto& knob : masterEqKnobs)
        addKnob (knob.get());

    repaint();
    if (masterEqScreen != nullptr)
        masterEqScreen->repaint();
}

bool SubhostView::fxTypeMenuChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return false;

    const int m = ParameterEncoding::leadingInteger (box->getComponentID());
    if (m < PARAM_FX_TYPE || m >= PARAM_FX_TYPE + FxLayout::numUnits)
        return false;
    if (processor == nullptr)
        return true;

    const int u = m - PARAM_FX_TYPE;
    const int items = box->getNumItems();
    const int index = box->getSelectedItemIndex();
    const float x = items >= 2 ? (float) index / (float) (items - 1) : 0.0f;
    const int type = fxTypeOfValue (x);

    // A menu cleared from code reports no item (index -1): that chooses no
    // type, and there is no defaults row to load for it.
    if (index < 0 || type < 0 || type >= fxTypeCount)
        return true;

    // Not a drag: each write reaches the host on its own, without a gesture.
    const auto write = [this] (int parameter, float value) { processor->setParameterNotifyingHost (parameter, value); };
    const auto& row = fxTypeDefaults[type];

    write (PARAM_FX_TYPE + u, x);
    write (PARAM_FX_ON + u, 1.0f);
    write (PARAM_FX_VOLUME + u, row[volumeColumn]);
    write (PARAM_FX_MIX + u, row[mixColumn]);
    write (PARAM_FX_PAN + u, row[panColumn]);
    for (int e = 1; e <= 10; ++e)
        write (FxLayout::effectParameter (u, e), row[e - 1]);

    showFrontGUI();
    return true;
}

bool SubhostView::fxOutputMenuChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return false;

    const int m = ParameterEncoding::leadingInteger (box->getComponentID());
    if (m < PARAM_FX_OUTPUT_BUS || m >= PARAM_FX_OUTPUT_BUS + FxLayout::numUnits
        || box != fxOutputMenus[(size_t) (m - PARAM_FX_OUTPUT_BUS)].get())
        return false;
    if (processor == nullptr)
        return true;

    // No gesture and no rebuild: the menu already shows the choice.
    const float value = OutputMenu::chosenValue (*box);
    processor->setParameter (m, value);
    processor->setParameterNotifyingHost (m, value);
    return true;
}

void SubhostView::fxParameterWritten (int index)
{
    if (index >= PARAM_MASTER_EQ && index < PARAM_MASTER_EQ + NUM_EQ_PARAMETERS && masterEqScreen != nullptr)
        masterEqScreen->repaint();
}
