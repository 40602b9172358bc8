/*
 * Paints the optional shadow, the edge and the inner gradient back to front, with the insets
 * scaled by unit.
 */
#include "widgets/RaisedPanel.h"

#include "widgets/ArtStyle.h"

void RaisedPanel::draw (juce::Graphics& g, juce::Rectangle<float> r, float corner, float unit, bool withShadow)
{
    if (withShadow)
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRoundedRectangle (r.translated (0.0f, 2.0f * unit), corner + unit);
    }
    g.setColour (Palette::panelEdge);
    g.fillRoundedRectangle (r, corner);
    g.setGradientFill (juce::ColourGradient (Palette::panel, 0.0f, r.getY(), Palette::panelInner, 0.0f, r.getBottom(),
                                             false));
    // With corner 8 and unit 0.5 the inset is 1 and the radius 7.25; jmax keeps small corners from
    // going negative.
    g.fillRoundedRectangle (r.reduced (2.0f * unit), juce::jmax (0.0f, corner - 1.5f * unit));
}
