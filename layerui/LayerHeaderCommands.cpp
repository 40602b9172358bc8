// The layer header's commands: what choosing an instrument, a program, a bank
// or a MIDI channel does, the program and bank arrows and the
// missing-instrument button.

#include "layerui/VirtualInstrumentUI.h"

bool VirtualInstrumentUI::headerMenuChosen (juce::ComboBox&)
{
    return false;
}

bool VirtualInstrumentUI::headerButtonClicked (juce::Button&)
{
    return false;
}
