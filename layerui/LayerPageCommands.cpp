// The layer pages' commands: bound controls writing their parameters inside
// the host's change gestures, the editor buttons, the transpose arrows, the
// Easy assignment and user-controller menus and the layout menu.

#include "layerui/VirtualInstrumentUI.h"

void VirtualInstrumentUI::sliderValueChanged (juce::Slider*) {}

void VirtualInstrumentUI::sliderDragStarted (juce::Slider*) {}

void VirtualInstrumentUI::sliderDragEnded (juce::Slider*) {}

bool VirtualInstrumentUI::pageMenuChosen (juce::ComboBox&)
{
    return false;
}

bool VirtualInstrumentUI::pageButtonClicked (juce::Button&)
{
    return false;
}

void VirtualInstrumentUI::showLayoutMenu() {}
