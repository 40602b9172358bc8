/*
 * Computes the rectangles framing the manager page's lists and command rows, and draws the command
 * strips. The constructor derives all of them once from the layout table, so a new window scale
 * needs a new object. Wells are grown from the pane bounds; strips take their width from the wells
 * and their height from the buttons with their captions.
 */
#include "editor/ManagerPageFrames.h"

#include "widgets/RaisedPanel.h"

namespace
{
    // Between a widget and the frame around it at the largest window (the panes are 16 apart there).
    constexpr float margin = 6.0f;

    // Smallest rectangle around all items of one kind; it stays empty if the layout has none.
    juce::Rectangle<int> unionOf (ManagerLayout::Kind kind, float scale, const ManagerLayout::ImageSizeLookup& size)
    {
        juce::Rectangle<int> area;
        for (const auto& item : ManagerLayout::items())
            if (item.kind == kind)
                area = area.isEmpty() ? ManagerLayout::bounds (item, scale, size)
                                      : area.getUnion (ManagerLayout::bounds (item, scale, size));
        return area;
    }

    // A command caption belongs to the row of the button its slot names.
    juce::Rectangle<int> captionsOf (bool folderRow, float scale, const ManagerLayout::ImageSizeLookup& size)
    {
        juce::Rectangle<int> area;
        for (const auto& item : ManagerLayout::items())
        {
            // Captions from slot 13 on are the folder row's. With folderRow false, slot 14 is
            // skipped and slot 8 is kept; a negative captionOf marks a caption that belongs to no
            // button.
            if (item.kind != ManagerLayout::Kind::caption || item.captionOf < 0 || (item.slot >= 13) != folderRow)
                continue;
            const auto r = ManagerLayout::bounds (item, scale, size);
            area = area.isEmpty() ? r : area.getUnion (r);
        }
        return area;
    }
}

ManagerPageFrames::ManagerPageFrames (float windowScale, const ManagerLayout::ImageSizeLookup& size)
    : scale (windowScale)
{
    using ManagerLayout::Kind;
    const int m = juce::roundToInt (margin * scale);

    // The preset and category panes share a well, since each mode shows only one of them.
    presetWell = unionOf (Kind::presetPane, scale, size).getUnion (unionOf (Kind::categoryPane, scale, size)).expanded (m);
    banksWell = unionOf (Kind::bankPane, scale, size).expanded (m);

    const auto presetRow = unionOf (Kind::presetCommand, scale, size).getUnion (captionsOf (false, scale, size));
    const auto folderRow = unionOf (Kind::folderCommand, scale, size).getUnion (captionsOf (true, scale, size));
    // The buttons stand close under the wells: the strip starts where they end.
    const int rowTop = juce::jmax (juce::jmin (presetRow.getY(), folderRow.getY()) - m,
                                   juce::jmax (presetWell.getBottom(), banksWell.getBottom())
                                       + juce::roundToInt (2.0f * scale));
    // Both strips share top and bottom, so they line up even if their rows differ. At scale 1,
    // with rows starting at 500 and wells ending at 498, the top is max(494, 500) = 500.
    const int rowBottom = juce::jmax (presetRow.getBottom(), folderRow.getBottom()) + m;
    presetCommands = juce::Rectangle<int>::leftTopRightBottom (presetWell.getX(), rowTop, presetWell.getRight(), rowBottom);
    folderCommands = juce::Rectangle<int>::leftTopRightBottom (banksWell.getX(), rowTop, banksWell.getRight(), rowBottom);
}

void ManagerPageFrames::drawCommandPanel (juce::Graphics& g, juce::Rectangle<int> panel) const
{
    RaisedPanel::draw (g, panel.toFloat(), corner(), scale, false);
}
