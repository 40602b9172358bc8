// The multi-control page of the main view: four multi-controls, each with a
// name, a fader and four slots. A slot names a target (a layer's volume, pan,
// send or Easy parameter), has a depth knob and a switch that holds the slot.
// The processor moves the targets when a fader or a depth changes; the page
// only shows and writes the parameters.
//
// The widgets are made once with the view; each rebuild of the page sets
// them from the parameters and adds them again.

#include "editor/SubhostView.h"

#include "editor/MultiLayout.h"
#include "editor/ViewLayout.h"
#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel2.h"
#include "widgets/myLabelEdit.h"
#include "widgets/myOnOff.h"
#include "widgets/mySlider2.h"

namespace
{
    const juce::String nameFieldName ("multiLabel");
    const juce::String menuButtonPrefix ("multimenubutton");

    constexpr int noneMenuItem = MAX_MULTI_MENU_ID + 1; // "none", after the 72 targets
    constexpr int firstEasyItem = 6;                    // items 6..17 are the Easy parameters
    constexpr int nameParameterStride = 25;
    constexpr int storedNameBytes = MULTI_NAME_SLOTS - 1; // an edited name keeps a 0 in its last slot
    constexpr int hostedNameLength = 32;

    const juce::Colour lineBackground (0xFF111112);
    const juce::Colour lineText (0xFF969696);

    int nameParameter (int control, int j) { return PARAM_MULTI_NAMES + nameParameterStride * control + j; }

    // One Latin-1 character per parameter, ended by the first 0; a full 1.0
    // (256) counts as the last code.
    juce::String readName (PluginProcessor& processor, int control)
    {
        float values[MULTI_NAME_SLOTS];
        for (int j = 0; j < MULTI_NAME_SLOTS; ++j)
            values[j] = processor.getParameter (nameParameter (control, j));
        return ParameterEncoding::decodeText (values, MULTI_NAME_SLOTS);
    }
}

void SubhostView::createMultiControls()
{
    using MultiLayout::Kind;
    const auto place = [this] (const MultiLayout::Item& item)
    {
        return CRect (MultiLayout::bounds (item, scale, [this] (const char* name) { return imageSize (name); }));
    };
    const auto img = [this] (const char* name) { return &image (name)->getImage(); };
    const int fontHeight = ViewLayout::scaled (12, ViewLayout::layoutFactor (scale));

    for (const auto& item : MultiLayout::items())
    {
        const auto at = place (item);
        const auto k = (size_t) item.slot;

        switch (item.kind)
        {
            case Kind::fader:
                multiFaders[k] = std::make_unique<mySlider2> (at, this, PARAM_MULTI_FADER + item.slot,
                                                              img ("big_fader_142_frames_png"), item.frames,
                                                              processor);
                multiFaders[k]->setDoubleClickReturnValue (true, 0.0);
                break;

            case Kind::nameField:
            {
                auto field = std::make_unique<myLabelEdit> (at, nameFieldName, "Multicontrol name");
                field->setComponentID (juce::String (item.slot));
                field->setFont (juce::Font ((float) fontHeight, juce::Font::plain));
                for (const auto id : { (int) juce::Label::textColourId, (int) juce::Label::textWhenEditingColourId,
                                       (int) juce::TextEditor::textColourId, (int) juce::CaretComponent::caretColourId })
                    field->setColour (id, lineText);
                field->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
                field->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF323232));
                for (const auto id : { (int) juce::Label::backgroundColourId,
                                       (int) juce::Label::backgroundWhenEditingColourId,
                                       (int) juce::Label::outlineWhenEditingColourId,
                                       (int) juce::TextEditor::outlineColourId,
                                       (int) juce::TextEditor::focusedOutlineColourId })
                    field->setColour (id, lineBackground);
                field->addListener (this);
                multiNameEditors[k] = std::move (field);
                break;
            }

            case Kind::depthKnob:
                multiDepthKnobs[k] = std::make_unique<myKnob> (at, this, PARAM_MULTI_DEPTH + item.slot,
                                                               img ("big_pan__137_frames_png"), processor);
                multiDepthKnobs[k]->setDoubleClickReturnValue (true, 0.5);
                break;

            case Kind::menuButton:
            {
                auto button = std::make_unique<juce::DrawableButton> (menuButtonPrefix + juce::String (item.slot),
                                                                      juce::DrawableButton::ImageFitted);
                button->setBounds ((int) at.left, (int) at.top, (int) at.getWidth(), (int) at.getHeight());
                button->setComponentID (juce::String (NO_TARGET));
                button->setTriggeredOnMouseDown (true);
                button->addListener (this);
                multiMenuButtons[k] = std::move (button);
                break;
            }

            case Kind::targetLine:
                multiTargetLabels[k] = std::make_unique<myLabel2> (at, "---", lineBackground, lineText, fontHeight,
                                                                   false);
                break;

            case Kind::detailLine:
                multiTargetDetailLabels[k] = std::make_unique<myLabel2> (at, juce::String(), lineBackground,
                                                                         lineText, fontHeight, false);
                break;

            case Kind::slotSwitch:
                multiOnButtons[k] = std::make_unique<myOnOff> (at, this, PARAM_MULTI_ON + item.slot,
                                                               img ("switch_png"), processor);
                break;
        }
    }
}

std::optional<juce::String> SubhostView::multiEasyTargetName (int layer, int item) const
{
    VirtualInstrument* owner = nullptr;
    {
        const juce::ScopedLock sl (processor->layers.getLock());
        owner = processor->layers[layer];
    }
    if (owner == nullptr || ! owner->hasInstrument())
        return std::nullopt;

    // The Easy control's assignment may name a parameter the instrument does
    // not have (a preset made with another version of it, a host's write):
    // such a target has no name, and the instrument is not asked for one.
    const int assignment = multiLayerMenuTags[item] + LAYER_BLOCK_SIZE * layer + (LAYER_EASY_ASSIGN - LAYER_EASY_VALUE);
    const int a = ParameterEncoding::decodeIndex (processor->getParameter (assignment));
    if (a < 0 || a >= owner->getHostedParameterCount())
        return std::nullopt;

    return owner->getHostedParameterName (a, hostedNameLength);
}

void SubhostView::showMultiControlPage()
{
    for (int c = 0; c < MultiLayout::numControls; ++c)
    {
        auto& fader = *multiFaders[(size_t) c];
        fader.setValue (processor->getParameter (PARAM_MULTI_FADER + c), juce::dontSendNotification);
        fader.repaint();
        addChild (&fader);
    }

    for (int c = 0; c < MultiLayout::numControls; ++c)
    {
        multiNameEditors[(size_t) c]->setText (readName (*processor, c), juce::dontSendNotification);
        addChild (multiNameEditors[(size_t) c].get());
    }

    for (int k = 0; k < MultiLayout::numSlots; ++k)
    {
        const auto slot = (size_t) k;
        multiDepthKnobs[slot]->setValue (processor->getParameter (PARAM_MULTI_DEPTH + k), juce::dontSendNotification);
        addChild (multiDepthKnobs[slot].get());

        juce::String first ("---"), second;
        int n = ParameterEncoding::decodeIndex (processor->getParameter (PARAM_MULTI_TARGET + k));
        if (n >= 1)
        {
            --n;
            int layer = n / kMultiLayerTargetCount;
            if (layer >= NUM_LAYERS)
                layer = 0;
            const int item = n % kMultiLayerTargetCount;
            first = "Layer " + juce::String (layer + 1) + " : " + multiLayerMenuNames[item];
            if (item >= firstEasyItem)
                second = multiEasyTargetName (layer, item).value_or (juce::String());
        }
        multiTargetLabels[slot]->setText (first, juce::dontSendNotification);
        multiTargetDetailLabels[slot]->setText (second, juce::dontSendNotification);

        addChild (multiTargetLabels[slot].get());
        addChild (multiTargetDetailLabels[slot].get());
        addChild (multiMenuButtons[slot].get());

        multiOnButtons[slot]->setToggleState (processor->getParameter (PARAM_MULTI_ON + k) != 0.0f,
                                              juce::dontSendNotification);
        addChild (multiOnButtons[slot].get());
    }
}

bool SubhostView::multiButtonClicked (juce::Button* button)
{
    const int index = ParameterEncoding::leadingInteger (button->getComponentID());
    if (index >= PARAM_MULTI_ON && index < PARAM_MULTI_ON + MultiLayout::numSlots)
    {
        switchMultiSlot (index - PARAM_MULTI_ON, button->getToggleState());
        return true;
    }

    if (button->getName().startsWith (menuButtonPrefix))
    {
        const int slot = button->getName().substring (menuButtonPrefix.length()).getIntValue();
        if (slot >= 0 && slot < MultiLayout::numSlots)
            runMultiTargetMenu (slot, button);
        return true;
    }

    return false;
}

void SubhostView::switchMultiSlot (int slot, bool on)
{
    const int depth = PARAM_MULTI_DEPTH + slot;
    const int parked = PARAM_MULTI_STORED_DEPTH + slot;

    processor->setParameterNotifyingHostWithGesture (PARAM_MULTI_ON + slot, on ? 1.0f : 0.0f);

    auto* knob = dynamic_cast<myKnob*> (controlFor (depth, *this).component);

    // A held slot keeps its depth aside and stands at no depth; the knob is
    // locked meanwhile so that a stray drag cannot lose the parked value.
    if (on)
    {
        if (knob != nullptr)
            knob->locked = true;
        processor->setParameterNotifyingHost (parked, processor->getParameter (depth));
        processor->setParameterNotifyingHost (depth, 0.5f);
    }
    else
    {
        processor->setParameterNotifyingHost (depth, processor->getParameter (parked));
        processor->setParameterNotifyingHost (parked, 0.5f);
        if (knob != nullptr)
            knob->locked = false;
    }
}

void SubhostView::runMultiTargetMenu (int slot, juce::Button* button)
{
    juce::PopupMenu menu;
    menu.addItem (noneMenuItem, "none");

    for (int layer = 0; layer < NUM_LAYERS; ++layer)
    {
        juce::PopupMenu items;
        for (int i = 0; i < kMultiLayerTargetCount; ++i)
        {
            juce::String text (multiLayerMenuNames[i]);
            if (i >= firstEasyItem)
                text += " : " + multiEasyTargetName (layer, i).value_or ("---");
            items.addItem (kMultiLayerTargetCount * layer + i + 1, text);
        }
        menu.addSubMenu ("Layer " + juce::String (layer + 1), items);
    }

    const int result = DialogService::get().showPopupMenu (menu, button);
    if (result < 1 || result > noneMenuItem)
        return;

    processor->setParameterNotifyingHostWithGesture (PARAM_MULTI_TARGET + slot,
                                                     result == noneMenuItem ? 0.0f
                                                                            : ParameterEncoding::encodeIndex (result));
    showFrontGUI();
}

void SubhostView::multiLabelChanged (juce::Label* label)
{
    if (label == nullptr || processor == nullptr || label->getName() != nameFieldName)
        return;

    const int control = ParameterEncoding::leadingInteger (label->getComponentID());
    if (control < 0 || control >= MultiLayout::numControls)
        return;

    // The names are no part of the sound: the host is not told and the
    // preset is not marked edited.
    for (int j = 0; j < MULTI_NAME_SLOTS; ++j)
        processor->setParameter (nameParameter (control, j), 0.0f);

    // Byte by byte: a byte of a multi-byte character is negative as a signed
    // char, the store clamps it to 0, and the name ends there.
    const char* bytes = label->getText().toRawUTF8();
    for (int j = 0; j < storedNameBytes && bytes[j] != 0; ++j)
        processor->setParameter (nameParameter (control, j), (float) (signed char) bytes[j] / 256.0f);
}
