/*
 * Translates between a menu's selected row and a routing value by way of the bus number, leaving
 * the arithmetic to OutputBuses.
 */
#include "editor/OutputMenu.h"

#include "plugin/OutputBuses.h"

namespace OutputMenu
{
    void addBusItems (juce::ComboBox& menu)
    {
        for (int b = 0; b < kNumOutputBuses; ++b)
            menu.addItem (kKaleonOutputBusNames[b], b + 1);
    }

    void showValue (juce::ComboBox& menu, float value)
    {
        const int bus = OutputBuses::busOfValue (value);
        // Id 0 clears the selection, so a bus beyond the menu's items shows none.
        menu.setSelectedId (bus < menu.getNumItems() ? menu.getItemId (bus) : 0, juce::dontSendNotification);
    }

    float chosenValue (const juce::ComboBox& menu)
    {
        return OutputBuses::valueOfBus (juce::jlimit (0, kNumOutputBuses - 1, menu.getSelectedItemIndex()));
    }
}
