#include "ManagerPageArt.h"

#include "widgets/ArtStyle.h"
#include "PageArt.h"

namespace
{
    constexpr int margin = 6; // between the switch band and the wells under it
}

ManagerPageArt::ManagerPageArt (const ManagerLayout::ImageSizeLookup& size) : frames (1.0f, size)
{
    for (const auto& item : ManagerLayout::items())
        placed.push_back (ManagerLayout::bounds (item, 1.0f, size));

    // The switch row begins inside the header's lower edge; its band starts
    // below the header and runs down to the wells.
    const auto presetWell = frames.listWell();
    const auto banksWell = frames.bankWell();
    const int top = PageArt::headerHeight + 2;
    switches = juce::Rectangle<int>::leftTopRightBottom (presetWell.getX(), top, banksWell.getRight(),
                                                         juce::jmin (presetWell.getY(), banksWell.getY()) - margin);
}

void ManagerPageArt::draw (juce::Graphics& g) const
{
    const auto band = switches.toFloat();
    g.setColour (Palette::panelInner);
    g.fillRect (band);
    g.setColour (Palette::engravedDark);
    g.fillRect (band.withHeight (1.0f).withY (band.getBottom() - 1.0f));

    const float corner = frames.corner();
    for (const auto& well : { frames.listWell(), frames.bankWell() })
    {
        const auto r = well.toFloat();
        g.setColour (Palette::wellEdge);
        g.fillRoundedRectangle (r, corner);
        g.setColour (Palette::well.brighter (0.05f));
        g.fillRoundedRectangle (r.reduced (2.0f), corner - 1.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (r.reduced (corner, 0.0f).withY (r.getY() + 2.0f).withHeight (1.5f));
    }
}
