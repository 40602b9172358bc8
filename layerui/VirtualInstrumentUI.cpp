#include "layerui/VirtualInstrumentUI.h"

#include "editor/ViewLayout.h"
#include "layers/VirtualInstrument.h"
#include "processor/PluginProcessor.h"

VirtualInstrumentUI::VirtualInstrumentUI (VirtualInstrument* layerToShow, PluginProcessor* owner)
    : layer (layerToShow), processor (owner)
{
    if (processor != nullptr)
    {
        layerIndex = juce::jmax (0, processor->getLayerIndex (layer));
        if (processor->settings != nullptr)
            scale = ViewLayout::windowScaleFor (processor->settings->getDoubleValue ("scale"));
    }

    const auto bounds = ViewLayout::layerStripBounds (layerIndex, scale);
    setSize (bounds.getWidth(), bounds.getHeight());
}

VirtualInstrumentUI::~VirtualInstrumentUI() = default;

void VirtualInstrumentUI::showInstrumentUI()
{
    instrumentName = layer != nullptr && layer->hostedPlugin != nullptr ? layer->hostedPlugin->getName()
                                                                        : juce::String ("no instrument");
    repaint();
}

void VirtualInstrumentUI::paint (juce::Graphics& g)
{
    const float s = ViewLayout::layoutFactor (scale);
    auto area = getLocalBounds().reduced (ViewLayout::scaled (6, s), ViewLayout::scaled (3, s));

    // Away from the layers page a strip shows its header only, the left part
    // with the instrument and the mixer: the effects and multi-control pages
    // lie to its right.
    const int page = processor != nullptr ? (int) (processor->currentView * 10.0f) : 0;
    const bool layersPage = page == 0 || page >= 4;
    if (! layersPage)
        area = area.withWidth (ViewLayout::scaled (430, s));

    g.setColour (juce::Colour (0xFF1A1A1C));
    g.fillRoundedRectangle (area.toFloat(), 4.0f * s);
    g.setColour (juce::Colour (0xFF3A3A3E));
    g.drawRoundedRectangle (area.toFloat(), 4.0f * s, 1.0f);

    g.setColour (juce::Colour (0xFF969696));
    g.setFont (juce::Font ((float) ViewLayout::scaled (13, s), juce::Font::bold));
    g.drawText ("LAYER " + juce::String (layerIndex + 1) + "   " + instrumentName,
                area.reduced (ViewLayout::scaled (10, s), 0).withHeight (ViewLayout::scaled (24, s)),
                juce::Justification::centredLeft, true);
}
