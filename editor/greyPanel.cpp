/*
 * Fills the component's whole area with one opaque colour.
 */
#include "editor/greyPanel.h"

void greyPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF353638));
}
