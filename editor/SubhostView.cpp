#include "editor/SubhostView.h"

#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"
#include "widgets/CBitmap.h"
#include "widgets/myLookAndFeel.h"

SubhostView::SubhostView (PluginProcessor* owner)
    : processor (owner)
{
    const float scale = processor != nullptr ? processor->getParameter (PARAM_SCALE) : 0.5f;
    firstPageBackground = std::make_unique<CBitmap> (firstPageBackgroundName(), scale);
    setBounds (getX(), getY(), firstPageBackground->getWidth(), firstPageBackground->getHeight());
    setOpaque (true);

    // Text follows the window scale: the GUI factor is twice the scale.
    myLookAndFeel::setGlobalFontHeight ((float) myLookAndFeel::fontHeightForGuiFactor (2.0f * scale));
}

SubhostView::~SubhostView() = default;

const char* SubhostView::firstPageBackgroundName()
{
    return "kaleon_ez_edit2_standalone_png";
}

void SubhostView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    firstPageBackground->draw (&g, CRect (0, 0, getWidth(), getHeight()), CPoint());
}
