/*
 * Builds the page's table of widget placements and answers look-ups in it. makeItems describes
 * each widget as a chain of Entry calls, and the shared LayoutTable code serves that list: it
 * finds an item by kind and slot and works out its rectangle. Coordinates here are unscaled, since
 * the scale comes in with bounds.
 */
#include "editor/MultiLayout.h"

namespace MultiLayout
{
    namespace
    {
        struct Entry : LayoutTable::Builder<Item, Entry>
        {
            using Builder::Builder;
        };

        std::vector<Item> makeItems()
        {
            using LayoutTable::steps;
            std::vector<Item> list;

            for (int c = 0; c < numControls; ++c)
                list.push_back (Entry (Kind::fader).slot (c).image ("big_fader_142_frames_png").frame (142)
                                    .at (steps ({ 505 }, columnStep, c), { 151 }));

            for (int c = 0; c < numControls; ++c)
                list.push_back (Entry (Kind::nameField).slot (c).at (steps ({ 470 }, columnStep, c), { 318 }).given (120, 18));

            for (int k = 0; k < numSlots; ++k)
            {
                // Slot 6 gives c = 6 / 4 = 1 and r = 6 % 4 = 2, so at scale 1 its knob sits at x =
                // 504 + 158 = 662, y = 362 + 2 * 99 = 560.
                const int c = controlOf (k), r = rowOf (k);
                const auto x = [c] (float origin) { return steps ({ origin }, columnStep, c); };
                const auto y = [r] (float origin) { return steps ({ origin }, rowStep, r); };

                list.push_back (Entry (Kind::depthKnob).slot (k).image ("big_volume__137_frames_png").square()
                                    .at (x (504), y (362)));
                list.push_back (Entry (Kind::menuButton).slot (k).at (x (468), y (413)).given (120, 31));
                // The two lines span y 413 to 427 and 429 to 443, inside the button's 413 to 444,
                // so moving one means moving all three.
                list.push_back (Entry (Kind::targetLine).slot (k).at (x (468), y (413)).given (120, 14));
                list.push_back (Entry (Kind::detailLine).slot (k).at (x (468), y (429)).given (120, 14));
                list.push_back (Entry (Kind::slotSwitch).slot (k).image ("switch_png").square().at (x (566), y (370)));
            }

            return list;
        }

        using Table = LayoutTable::Table<Item, makeItems>;
    }

    const std::vector<Item>& items()
    {
        return Table::items();
    }

    const Item& find (Kind kind, int slot)
    {
        return Table::find (kind, slot);
    }

    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize)
    {
        return LayoutTable::placedBounds (item, scale, imageSize);
    }
}
