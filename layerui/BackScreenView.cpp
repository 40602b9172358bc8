#include "layerui/BackScreenView.h"

#include "editor/ViewLayout.h"
#include "processor/PluginProcessor.h"

BackScreenView::BackScreenView (PluginProcessor* owner) : processor (owner)
{
    setName ("Back Panel View");

    float scale = 0.5f;
    if (processor != nullptr && processor->settings != nullptr)
        scale = ViewLayout::windowScaleFor (processor->settings->getDoubleValue ("scale"));
    const float s = ViewLayout::layoutFactor (scale);
    setBounds (0, 0, ViewLayout::scaled (1110, s), ViewLayout::scaled (786, s));
}

BackScreenView::~BackScreenView() = default;

void BackScreenView::updateView()
{
    repaint();
}

void BackScreenView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF111112));
    g.setColour (juce::Colour (0xFF969696));
    g.setFont (juce::Font ((float) getHeight() / 30.0f, juce::Font::bold));
    g.drawText ("BACK PANEL - click to return", getLocalBounds(), juce::Justification::centred, true);
}

void BackScreenView::mouseUp (const juce::MouseEvent&)
{
    sendChangeMessage();
}
