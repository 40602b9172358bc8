// The layer pages' commands: bound controls writing their parameters inside
// the host's change gestures, the editor buttons, the transpose arrows, the
// Easy assignment and user-controller menus and the layout menu.

#include "layerui/VirtualInstrumentUI.h"

#include "editor/TEQScreen.h"
#include "layers/VirtualInstrument.h"
#include "layerui/LayoutFiles.h"
#include "layerui/PluginWindow.h"
#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "platform/SaveChooser.h"
#include "processor/PluginProcessor.h"
#include "widgets/myBgMenu.h"
#include "widgets/myBgMenu2.h"
#include "widgets/myButton.h"
#include "widgets/myOnOff.h"
#include "widgets/mySlider2.h"

namespace
{
    // A button's tag past the parameter array (NO_TARGET among them) counts
    // as the last host parameter, which lies past the switches that write
    // their parameter (up to the last multi-control depth), so an unbound
    // button never writes anything.
    constexpr int tagLimit = NUM_HOST_PARAMETERS - 1;
    constexpr int lastWritableSwitch = PARAM_MULTI_STORED_DEPTH + NUM_MULTI_SLOTS - 1;
    static_assert (lastWritableSwitch < tagLimit, "an unbound button's tag lies past the writable switches");

    // One controller number of the user-controller parameters, as the stored
    // files divide it (0..127 as cc / 128).
    constexpr float controllerStep = 1.0f / 128.0f;

    // One semitone of the transpose parameter, as the stored files divide it.
    constexpr float transposeStep = 1.0f / 48.0f;
    constexpr int transposeSteps = 48;

    enum LayoutMenuItem
    {
        defaultLayoutItem = 1,
        saveLayoutItem,
        deleteLayoutItem,
        firstLayoutItem
    };

    // A control's tag: its component identifier read as a decimal integer
    // (0 for text that is not a number).
    int tagOf (const juce::Component& c)
    {
        return ParameterEncoding::leadingInteger (c.getComponentID());
    }

    bool isBound (int tag) { return tag > 0 && tag != NO_TARGET; }

    // The short word that names an instrument's layouts: empty for an
    // instrument outside the catalogue.
    juce::String shortWordOf (const juce::String& pluginName)
    {
        const int row = findCatalogueRow (pluginName);
        return row >= 0 ? extNames[row] : juce::String();
    }
}

//==============================================================================
// Knobs, sliders and value boxes

void VirtualInstrumentUI::sliderValueChanged (juce::Slider* slider)
{
    if (processor == nullptr || slider == nullptr)
        return;

    const int index = tagOf (*slider);
    const auto value = (float) slider->getValue();

    if (isBound (index))
        processor->setParameterNotifyingHost (index, value);

    if (eqScreen != nullptr && index >= parameterOf (LAYER_EQ) && index < parameterOf (LAYER_EQ + NUM_EQ_PARAMETERS))
        eqScreen->repaint();

    // A multi-control slot aimed at this parameter carries on from here.
    if (isBound (index))
        for (size_t k = 0; k < processor->multiControlTarget.size(); ++k)
            if (processor->multiControlTarget[k].load() == index)
                processor->multiControlValue[k] = value;
}

void VirtualInstrumentUI::sliderDragStarted (juce::Slider* slider)
{
    if (processor != nullptr && slider != nullptr)
        processor->beginEditGesture (tagOf (*slider));
}

void VirtualInstrumentUI::sliderDragEnded (juce::Slider* slider)
{
    if (processor != nullptr && slider != nullptr)
        processor->endEditGesture (tagOf (*slider));
}

//==============================================================================
// Menus

bool VirtualInstrumentUI::pageMenuChosen (juce::ComboBox& menu)
{
    if (processor == nullptr || layer == nullptr)
        return false;

    if (&menu == userCCMenu1.get() || &menu == userCCMenu2.get())
    {
        // Items 1..128 are the controller numbers 0..127.
        const int id = menu.getSelectedId();
        if (id > 0)
            processor->setParameter (parameterOf (&menu == userCCMenu1.get() ? LAYER_USER_CC : LAYER_USER_CC + 1),
                                     (float) (id - 1) * controllerStep);
        return true;
    }

    const int tag = tagOf (menu);
    if (tag < parameterOf (LAYER_EASY_ASSIGN) || tag >= parameterOf (LAYER_EASY_ASSIGN + NUM_EASY_CONTROLS))
        return false;

    // The menu lists the instrument's parameters in order, so an item's
    // index is the hosted parameter's index; no item stores -1.
    const int hosted = menu.getSelectedItemIndex();
    processor->setParameterNotifyingHost (tag, ParameterEncoding::encodeIndex (hosted));

    // The slider shows the newly assigned parameter's value at once, as a
    // rebuild of the page would. A parameter the instrument lacks drives
    // nothing, so its slider stands in the middle.
    const int k = tag - parameterOf (LAYER_EASY_ASSIGN);
    const bool exists = hosted >= 0 && hosted < layer->getHostedParameterCount();
    easySliders[(size_t) k]->setValue (exists ? layer->getHostedParameter (hosted) : 0.5, juce::dontSendNotification);
    return true;
}

//==============================================================================
// Buttons

bool VirtualInstrumentUI::pageButtonClicked (juce::Button& button)
{
    if (processor == nullptr || layer == nullptr)
        return false;

    const int rawTag = tagOf (button);
    const int tag = rawTag >= NUM_PARAMETERS ? tagLimit : rawTag;
    const auto state = button.getToggleState() ? 1.0f : 0.0f;

    if (&button == editorButton.get() || &button == iconButton.get())
    {
        if (layer->hostedPlugin != nullptr)
            PluginWindow::toggleFor (layer->hostedPlugin.get());
        return true;
    }

    if (&button == transposeUpButton.get() || &button == transposeDownButton.get())
    {
        const int index = parameterOf (LAYER_TRANSPOSE);
        const float value = juce::jlimit (0.0f, 1.0f, processor->getParameter (index));
        const int step = (int) (value / transposeStep);
        const int next = &button == transposeUpButton.get() ? juce::jmin (step, transposeSteps - 1) + 1
                                                            : juce::jmax (step, 1) - 1;
        processor->setParameterNotifyingHostWithGesture (index, (float) next * transposeStep);
        return true;
    }

    if (&button == onButton.get())
    {
        if (tag > 0)
        {
            processor->setParameterNotifyingHostWithGesture (tag, state);
            // Notes held while the layer goes quiet would hang when it comes back.
            if (state == 0.0f)
                layer->allNotesOffRequest = true;
        }
        return true;
    }

    if (&button == soloButton.get())
    {
        if (tag > 0)
            processor->setParameterNotifyingHostWithGesture (tag, state);
        return true;
    }

    if (&button == layoutMenuButton.get())
    {
        showLayoutMenu();
        return true;
    }

    // The remaining bound switches: pre-fader sends, MIDI filters, EQ, zones.
    if (tag >= 1 && tag <= lastWritableSwitch)
    {
        processor->setParameterNotifyingHostWithGesture (tag, state);
        return true;
    }

    return false;
}

//==============================================================================
// The layout menu

void VirtualInstrumentUI::showLayoutMenu()
{
    if (processor == nullptr || layer == nullptr)
        return;

    const auto instrument = layer->pluginName;
    const auto word = shortWordOf (instrument);
    const LayoutFiles layouts (processor->layoutsFolder);
    const auto listed = layouts.list (word);

    juce::PopupMenu menu;
    menu.addItem (defaultLayoutItem, "Default Layout");
    menu.addItem (saveLayoutItem, "Save Layout");
    menu.addItem (deleteLayoutItem, "Delete Layout");
    menu.addSeparator();
    for (int i = 0; i < listed.size(); ++i)
        menu.addItem (firstLayoutItem + i, listed[i].getFileNameWithoutExtension(), true,
                      listed[i].getFileName() == layer->layoutName);

    juce::Component::SafePointer<VirtualInstrumentUI> alive (this);
    const int chosen = DialogService::get().showPopupMenu (menu, layoutMenuButton.get());

    // The menu is modal: the strip may have gone, or the layer may hold
    // another instrument by now, whose layouts these are not.
    if (alive == nullptr || chosen <= 0 || layer->pluginName != instrument)
        return;

    const auto forgetLayout = [this] {
        layer->layoutName = {};
        layer->layoutFile = juce::File();
    };

    if (chosen == defaultLayoutItem)
    {
        layer->setEasyDefaults();
        forgetLayout();
        layer->refreshUI = true;
    }
    else if (chosen == saveLayoutItem)
    {
        const auto named = SaveChooser::choose ("Please select preset filename to save...",
                                                layouts.defaultSaveTarget (word), LayoutFiles::extensionFor (word),
                                                "Layout");
        if (alive == nullptr)
            return;

        if (named != juce::File())
        {
            juce::StringArray lines;
            layer->getEasyParameters (lines);

            if (LayoutFiles::write (named, lines))
            {
                layer->layoutName = named.getFileName();
                layer->layoutFile = named;
            }
            else
            {
                WarningAlert ("Layout not saved", "Could not save the layout file " + named.getFullPathName()
                                                      + "\n\nThe folder may not be writable.");
            }
        }
    }
    else if (chosen == deleteLayoutItem)
    {
        const bool ok = MessageStringCancel ("Delete Layout   " + layer->layoutName + " ?");

        if (alive == nullptr)
            return;

        if (ok && layer->layoutName.isNotEmpty())
        {
            // The file the layout came from or went to. A name without a
            // file (none of ours) is looked up among the folder's layouts only.
            auto file = layer->layoutFile;
            if (file == juce::File())
                for (const auto& f : listed)
                    if (f.getFileName() == layer->layoutName)
                        file = f;

            if (file != juce::File() && LayoutFiles::remove (file))
            {
                forgetLayout();
                layer->setEasyDefaults();
                layer->refreshUI = true;
            }
        }
    }
    else if (chosen - firstLayoutItem < listed.size())
    {
        // One of the folder's own entries, read from where it was listed.
        const auto& file = listed[chosen - firstLayoutItem];
        juce::StringArray lines;

        if (LayoutFiles::read (file, lines))
        {
            layer->setEasyParameters (lines, lines.size());
            layer->layoutName = file.getFileName();
            layer->layoutFile = file;
        }
    }

    writePage (pageValue (easyPage));
    showInstrumentUI();
}
