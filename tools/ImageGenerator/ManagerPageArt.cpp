#include "ManagerPageArt.h"

#include "ArtStyle.h"
#include "PageArt.h"

namespace
{
    constexpr int margin = 6;     // between a widget and the frame around it (the panes are 16 apart)
    constexpr float corner = 10.0f;

    juce::Rectangle<int> unionOf (ManagerLayout::Kind kind, const ManagerLayout::ImageSizeLookup& size)
    {
        juce::Rectangle<int> area;
        for (const auto& item : ManagerLayout::items())
            if (item.kind == kind)
                area = area.isEmpty() ? ManagerLayout::bounds (item, 1.0f, size)
                                      : area.getUnion (ManagerLayout::bounds (item, 1.0f, size));
        return area;
    }

    // A command caption belongs to the row of the button its slot names.
    juce::Rectangle<int> captionsOf (bool folderRow, const ManagerLayout::ImageSizeLookup& size)
    {
        juce::Rectangle<int> area;
        for (const auto& item : ManagerLayout::items())
        {
            if (item.kind != ManagerLayout::Kind::caption || item.captionOf < 0 || (item.slot >= 13) != folderRow)
                continue;
            const auto r = ManagerLayout::bounds (item, 1.0f, size);
            area = area.isEmpty() ? r : area.getUnion (r);
        }
        return area;
    }
}

ManagerPageArt::ManagerPageArt (const ManagerLayout::ImageSizeLookup& size)
{
    using ManagerLayout::Kind;

    for (const auto& item : ManagerLayout::items())
        placed.push_back (ManagerLayout::bounds (item, 1.0f, size));

    presetWell = unionOf (Kind::presetPane, size).getUnion (unionOf (Kind::categoryPane, size)).expanded (margin);
    banksWell = unionOf (Kind::bankPane, size).expanded (margin);

    // The switch row begins inside the header's lower edge; its band starts
    // below the header and runs down to the wells.
    const int top = PageArt::headerHeight + 2;
    switches = juce::Rectangle<int>::leftTopRightBottom (presetWell.getX(), top, banksWell.getRight(),
                                                         juce::jmin (presetWell.getY(), banksWell.getY()) - margin);

    const auto presetRow = unionOf (Kind::presetCommand, size).getUnion (captionsOf (false, size));
    const auto folderRow = unionOf (Kind::folderCommand, size).getUnion (captionsOf (true, size));
    // The buttons stand close under the wells: the strip starts where they end.
    const int rowTop = juce::jmax (juce::jmin (presetRow.getY(), folderRow.getY()) - margin,
                                   juce::jmax (presetWell.getBottom(), banksWell.getBottom()) + 2);
    const int rowBottom = juce::jmax (presetRow.getBottom(), folderRow.getBottom()) + margin;
    presetCommands = juce::Rectangle<int>::leftTopRightBottom (presetWell.getX(), rowTop, presetWell.getRight(),
                                                               rowBottom);
    folderCommands = juce::Rectangle<int>::leftTopRightBottom (banksWell.getX(), rowTop, banksWell.getRight(),
                                                               rowBottom);
}

void ManagerPageArt::draw (juce::Graphics& g) const
{
    const auto band = switches.toFloat();
    g.setColour (Palette::panelInner);
    g.fillRect (band);
    g.setColour (Palette::engravedDark);
    g.fillRect (band.withHeight (1.0f).withY (band.getBottom() - 1.0f));

    for (const auto& well : { presetWell, banksWell })
    {
        const auto r = well.toFloat();
        g.setColour (Palette::wellEdge);
        g.fillRoundedRectangle (r, corner);
        g.setColour (Palette::well.brighter (0.05f));
        g.fillRoundedRectangle (r.reduced (2.0f), corner - 1.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (r.reduced (corner, 0.0f).withY (r.getY() + 2.0f).withHeight (1.5f));
    }

    for (const auto& row : { presetCommands, folderCommands })
    {
        const auto r = row.toFloat();
        g.setColour (Palette::panelEdge);
        g.fillRoundedRectangle (r, corner);
        g.setGradientFill (juce::ColourGradient (Palette::panel, 0.0f, r.getY(), Palette::panelInner, 0.0f,
                                                 r.getBottom(), false));
        g.fillRoundedRectangle (r.reduced (2.0f), corner - 1.5f);
    }
}
