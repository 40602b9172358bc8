#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's output menus (a layer's header selector and the effects
// page's four unit menus): eight items, one per output bus in bus order,
// item id = bus + 1. A menu shows the bus its routing parameter selects and
// writes bus b back as b / 7, which selects b again.
namespace OutputMenu
{
    // Adds the eight bus names in bus order.
    void addBusItems (juce::ComboBox& menu);

    // Selects the bus that a routing value selects, without notifying anyone.
    void showValue (juce::ComboBox& menu, float value);

    // The routing value of the menu's choice: the selected index limited to
    // 0..7 (no selection counts as bus 0), over 7.
    float chosenValue (const juce::ComboBox& menu);
}
