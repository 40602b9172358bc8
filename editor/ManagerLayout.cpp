/*
 * Lists the manager page's widgets in base units and answers lookups and bounds from that one
 * list. The list is filled on the first call to items or find and then kept, so references into it
 * stay valid. Rows of like widgets get their left edges from an origin and a list of steps, with a
 * caption row stepping separately from its switches. The order of the entries is the page's
 * creation order, and a lookup takes the first match, so a kind and slot pair must not repeat.
 */
#include "editor/ManagerLayout.h"

namespace ManagerLayout
{
    namespace
    {
        // The shared setters return Entry& instead of the base, so captionOf can follow them in a
        // chain. The finished entry converts to an Item when it is pushed onto the list.
        struct Entry : LayoutTable::Builder<Item, Entry>
        {
            using Builder::Builder;
            Entry& captionOf (int button) { item.captionOf = button; return *this; }
        };

        // The origin and the first `index` of the steps.
        std::vector<float> row (float origin, std::initializer_list<float> steps, int index)
        {
            // Index 0 leaves just the origin, and an index past the last step adds them all. With
            // origin 94 and steps 184, 90, 196, 169, index 2 gives the terms 94, 184, 90, which is
            // 368 base units.
            std::vector<float> terms { origin };
            int i = 0;
            for (float step : steps)
                if (i++ < index)
                    terms.push_back (step);
            return terms;
        }

        // A switch: its image's width by half its height.
        Entry switchEntry (Kind kind, int slot, const char* image, std::vector<float> x, std::vector<float> y)
        {
            return Entry (kind).slot (slot).image (image).frame (2).at (std::move (x), std::move (y));
        }

        std::vector<Item> makeItems()
        {
            std::vector<Item> list;

            // The switch row: PRESETS, order by date, FIND, SEARCH CATEGORY, SET CATEGORY.
            const std::initializer_list<float> switchSteps { 184, 90, 196, 169 };
            // The row position of each mode. The order toggle holds position 1, so mode 1 moves on
            // to position 2 and mode 3 lands at 94 + 184 + 90 + 196 + 169 = 733.
            const int modeAt[] { 0, 2, 3, 4 };
            list.push_back (switchEntry (Kind::modeSwitch, 0, "switch_png", row (94, switchSteps, modeAt[0]), { 102 }));
            list.push_back (switchEntry (Kind::orderToggle, 0, "switch_png", row (94, switchSteps, 1), { 102 }));
            for (int mode = 1; mode < 4; ++mode)
                list.push_back (
                    switchEntry (Kind::modeSwitch, mode, "switch_png", row (94, switchSteps, modeAt[mode]), { 102 }));
            list.push_back (switchEntry (Kind::starToggle, 0, "switch_star_png", { 120 }, { 105 }));

            const char* const switchCaptions[] { "PRESETS", "Order By date", "FIND", "SEARCH CATEGORY", "SET CATEGORY",
                                                 "BANK FOLDERS" };
            // Five captions belong to the switch row. The sixth has no switch and lands at 29 +
            // 130 + 170 + 100 + 195 + 240 = 864, above the bank pane.
            for (int i = 0; i < 6; ++i)
                list.push_back (Entry (Kind::caption).slot (i).text (switchCaptions[i])
                                    .at (row (29, { 130, 170, 100, 195, 240 }, i), { 116 }).given (60, 16));

            list.push_back (Entry (Kind::heading).slot (0).text ("TYPE").at ({ 32 }, { 140 }).given (258, 18));
            list.push_back (Entry (Kind::heading).slot (1).text ("TEMPO/FEEL/PLAY MODE").at ({ 32, 263 }, { 140 })
                                .given (258, 18));
            list.push_back (Entry (Kind::heading).slot (2).text ("TIMBRE").at ({ 535 }, { 140 }).given (230, 18));

            list.push_back (Entry (Kind::clearButton).text ("CLEAR CATEGORY").at ({ 350 }, { 320 }).given (150, 18));
            list.push_back (Entry (Kind::searchButton).text ("SEARCH").at ({ 440 }, { 141 }).given (100, 18));
            list.push_back (Entry (Kind::searchCaption).text ("Search For: ").at ({ 30 }, { 142 }).given (100, 18));
            // Ends at 135 + 300 = 435, five base units short of the search button.
            list.push_back (Entry (Kind::searchField).at ({ 135 }, { 141 }).given (300, 18));

            list.push_back (Entry (Kind::separator).slot (0).at ({ 293 }, { 137 }).given (5, 180));
            list.push_back (Entry (Kind::separator).slot (1).at ({ 293, 265 }, { 137 }).given (5, 180));
            list.push_back (Entry (Kind::separator).slot (2).at ({ 30 }, { 315 }).given (734, 3));
            // The 24 is a term of its own, so the gap to the line above is the same rounded step
            // whatever 315 rounds to.
            list.push_back (Entry (Kind::separator).slot (3).at ({ 30 }, { 315, 24 }).given (734, 3));
            list.push_back (Entry (Kind::separator).slot (4).at ({ 30 }, { 160 }).given (734, 3));

            list.push_back (Entry (Kind::bankPane).at ({ 770 }, { 140 }).given (307, 597));
            // The preset and category panes share one rectangle, so a change to one must be made
            // to the other to keep them aligned.
            list.push_back (Entry (Kind::presetPane).at ({ 30 }, { 138 }).given (732, 597));
            list.push_back (Entry (Kind::categoryPane).at ({ 30 }, { 138 }).given (732, 597));

            const char* const presetCommands[] { "NEW", "RENAME", "DELETE", "COPY", "PASTE", "LOAD", "SAVE" };
            for (int i = 0; i < 7; ++i)
            {
                list.push_back (switchEntry (Kind::presetCommand, i, "switch_png",
                                             row (66, { 100, 90, 90, 90, 90, 90 }, i), { 740 }));
                // Slots 0 to 5 belong to the captions above, so these take 6 to 12, and captionOf
                // keeps the button's own slot.
                list.push_back (Entry (Kind::caption).slot (6 + i).text (presetCommands[i]).captionOf (i)
                                    .at (row (35, { 75, 90, 108, 83, 97, 90 }, i), { 744 }).given (60, 18));
            }

            for (int i = 0; i < 3; ++i)
            {
                list.push_back (switchEntry (Kind::folderCommand, i, "switch_png", row (810, { 115, 90 }, i), { 740 }));
                // Reuses the first three command words. Here captionOf repeats 0 to 2, so only the
                // slot, 13 to 15, tells these captions from the preset row's.
                list.push_back (Entry (Kind::caption).slot (13 + i).text (presetCommands[i]).captionOf (i)
                                    .at (row (780, { 90, 90 }, i), { 744 }).given (60, 18));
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
