// The layer header's commands: what choosing an instrument, a program, a bank
// or a MIDI channel does, the program and bank arrows and the
// missing-instrument button.

#include "layerui/VirtualInstrumentUI.h"

#include "editor/OutputMenu.h"

#include "layers/VirtualInstrument.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"
#include "widgets/myBgMenu.h"
#include "widgets/myButton.h"

namespace
{
    constexpr int noPluginId = 1;
    constexpr int firstInstrumentId = 2;

    // Ticks of the layer's timer before a chosen instrument is loaded.
    constexpr int loadDelayTicks = 3;

    // The stored name keeps at most this many bytes; the last name parameter
    // stays 0, so the name always ends inside the layer's block.
    constexpr int storedNameBytes = NAME_SLOTS - 1;

    // The highest value a MIDI data byte can carry: programs and banks past it
    // are sent as the last one rather than as a byte that would read as a
    // status byte.
    constexpr int maxDataByte = 127;

    constexpr const char* makerWebPage = "https://www.velmorane.com";
}

//==============================================================================
bool VirtualInstrumentUI::headerMenuChosen (juce::ComboBox& menu)
{
    if (&menu == pluginMenu.get())
        instrumentChosen (menu.getSelectedId());
    else if (&menu == programMenu.get())
        programChosen (menu.getSelectedId());
    else if (&menu == bankMenu.get())
        bankChosen (menu.getSelectedId());
    else if (&menu == midiChannelMenu.get())
        midiChannelChosen();
    else if (outputMenu != nullptr && &menu == outputMenu.get())
        outputChosen();
    else
        return false;

    return true;
}

void VirtualInstrumentUI::instrumentChosen (int id)
{
    // 0 is the missing warning's text, set with a notification of its own.
    if (id < noPluginId)
        return;

    // The choice is resolved against the list the menu was filled from: a
    // rescan since then may have reordered or shortened the live list. An id
    // the menu never offered changes nothing, not even the defaults.
    const int entry = id - firstInstrumentId;
    if (id != noPluginId && entry >= menuInstruments.size())
        return;

    const bool hasInstance = layer->hostedPlugin != nullptr;
    processor->setInstrumentDefaults (layerIndex);

    // The defaults put the plug-in's layer back on its own output bus; the
    // host shows that routing and records it, so it hears of the change.
    if (processor->multiOutputBuild)
    {
        const int routing = parameterOf (LAYER_OUTPUT_BUS);
        if (auto* hosted = processor->getParameters()[routing])
            hosted->setValueNotifyingHost (processor->getParameter (routing));
    }

    if (id == noPluginId)
    {
        layer->missingPluginName = {};
        layer->pluginMissing = false;
        layer->missingState.forget();

        // A load still counting down would bring an instrument back under an
        // empty stored name: the header would say "no plugin" and a saved
        // preset would lose it.
        if (layer->loadCountdown >= 0)
        {
            layer->loadCountdown = -1;
            layer->loading = false;
        }

        if (hasInstance)
        {
            layer->unloadPluginDelayed();
            processor->setParameter (parameterOf (LAYER_PLUGIN_NAME), 0.0f);
            programMenu->clear (juce::dontSendNotification);
            bankMenu->clear (juce::dontSendNotification);
        }
    }
    else
    {
        const auto description = menuInstruments.getReference (entry);

        if (hasInstance && layer->pluginName == description.name)
        {
            // Nothing is reloaded, but the defaults emptied the stored name
            // and the zone flags, which belong to the loaded instrument: put
            // them back as its load left them, or a saved preset would name
            // no instrument.
            storeInstrumentName (description.name);
            layer->markInstrumentFamily();
            return;
        }

        if (hasInstance)
        {
            layer->unloadPluginDelayed();
            programMenu->clear (juce::dontSendNotification);
            bankMenu->clear (juce::dontSendNotification);
        }

        // The layer's timer loads it once the countdown has run out.
        layer->pendingDescription = description;
        layer->loadCountdown = loadDelayTicks;
        storeInstrumentName (description.name);
    }

    showInstrumentUI();
    processor->guiRebuildRequest = true;
}

void VirtualInstrumentUI::storeInstrumentName (const juce::String& name)
{
    for (int i = 0; i < NAME_SLOTS; ++i)
        processor->setParameter (parameterOf (LAYER_PLUGIN_NAME + i), 0.0f);

    // One byte a parameter. A byte of a multi-byte character cannot be
    // stored (the parameter would clamp it to 0), so the name ends there.
    const auto utf8 = name.toStdString();
    for (size_t i = 0; i < utf8.size() && i < (size_t) storedNameBytes; ++i)
    {
        const auto byte = (unsigned char) utf8[i];
        if (byte > 127)
            break;
        processor->setParameter (parameterOf (LAYER_PLUGIN_NAME + (int) i), (float) byte / 256.0f);
    }
}

void VirtualInstrumentUI::programChosen (int id)
{
    if (id <= 0 || layer->hostedPlugin == nullptr)
        return;

    resetSlotsOnEasyValues (true);

    if (isBankFolderInstrument (findCatalogueRow (layer->pluginName)))
        layer->setMidiProgram (id - 1);
    else
        layer->hostedPlugin->setCurrentProgram (id - 1);
}

void VirtualInstrumentUI::bankChosen (int id)
{
    // Sent whatever the layer holds: controller 32 on channel 1, the bank's
    // position from 0.
    if (id > 0)
        layer->queueMidiMessage (juce::MidiMessage::controllerEvent (1, 0x20, juce::jmin (id - 1, maxDataByte)));
}

void VirtualInstrumentUI::midiChannelChosen()
{
    const int tag = midiChannelMenu->getComponentID().getIntValue();
    if (tag < 1 || tag == NO_TARGET)
        return;

    // "Omni" is 0 and channel n is n / 16.
    const int items = midiChannelMenu->getNumItems();
    const float value = items < 2 ? 0.0f
                                  : (float) midiChannelMenu->getSelectedItemIndex() / (float) (items - 1);
    processor->setParameterNotifyingHost (tag, juce::jmax (0.0f, value));
}

void VirtualInstrumentUI::outputChosen()
{
    const int index = parameterOf (LAYER_OUTPUT_BUS);
    const float value = OutputMenu::chosenValue (*outputMenu);
    processor->setParameter (index, value);
    processor->setParameterNotifyingHost (index, value);
}

void VirtualInstrumentUI::resetSlotsOnEasyValues (bool faders)
{
    const int first = parameterOf (LAYER_EASY_VALUE);
    const int last = first + NUM_EASY_CONTROLS - 1;

    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
    {
        const int target = processor->multiControlTarget[(size_t) k];
        if (target < first || target > last)
            continue;

        // The depth first: at 0.5 the fader no longer moves the slot's target.
        processor->setParameter (PARAM_MULTI_DEPTH + k, 0.5f);
        if (faders)
            processor->setParameter (PARAM_MULTI_FADER + k / 4, 0.0f);
    }
}

void VirtualInstrumentUI::stepMenu (juce::ComboBox& menu, int step)
{
    const int n = menu.getNumItems();
    if (n == 0)
        return;

    const int c = menu.getSelectedItemIndex();
    const int index = step > 0 ? (c + 1) % n : (c < 1 ? n - 1 : c - 1);
    menu.setSelectedId (menu.getItemId (index), juce::sendNotificationAsync);
}

//==============================================================================
bool VirtualInstrumentUI::headerButtonClicked (juce::Button& button)
{
    if (&button == missingPluginButton.get())
    {
        DialogService::get().openWebPage (juce::URL (makerWebPage));
        return true;
    }

    const bool arrow = &button == nextProgramButton.get() || &button == prevProgramButton.get()
                       || &button == nextBankButton.get() || &button == prevBankButton.get();
    if (! arrow)
        return false;

    if (layer->hostedPlugin == nullptr)
        return true;

    // The menus' own handlers do the work once the selection has changed.
    if (&button == nextProgramButton.get() && programMenu->getNumItems() > 0)
    {
        resetSlotsOnEasyValues (true);
        stepMenu (*programMenu, 1);
    }
    else if (&button == prevProgramButton.get() && programMenu->getNumItems() > 0)
    {
        resetSlotsOnEasyValues (false);
        stepMenu (*programMenu, -1);
    }
    else if (&button == nextBankButton.get())
    {
        stepMenu (*bankMenu, 1);
    }
    else if (&button == prevBankButton.get())
    {
        stepMenu (*bankMenu, -1);
    }

    return true;
}
