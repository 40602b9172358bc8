#include "editor/ManagerLayout.h"

#include "editor/ViewLayout.h"

namespace ManagerLayout
{
    namespace
    {
        std::vector<float> row (float origin, std::initializer_list<float> steps, int index)
        {
            std::vector<float> terms { origin };
            int i = 0;
            for (float step : steps)
                if (i++ < index)
                    terms.push_back (step);
            return terms;
        }

        std::vector<Item> makeItems()
        {
            std::vector<Item> list;
            const auto add = [&list] (Kind kind, int slot, const char* text, const char* image, std::vector<float> x,
                                      std::vector<float> y, float w, float h) {
                list.push_back ({ kind, slot, text, image, std::move (x), std::move (y), w, h });
            };

            // The switch row: PRESETS, order by date, FIND, SEARCH CATEGORY, SET CATEGORY.
            const std::initializer_list<float> switchSteps { 184, 90, 196, 169 };
            const int modeAt[] { 0, 2, 3, 4 };
            add (Kind::modeSwitch, 0, nullptr, "switch_png", row (94, switchSteps, modeAt[0]), { 102 }, 0, 0);
            add (Kind::orderToggle, 0, nullptr, "switch_png", row (94, switchSteps, 1), { 102 }, 0, 0);
            for (int mode = 1; mode < 4; ++mode)
                add (Kind::modeSwitch, mode, nullptr, "switch_png", row (94, switchSteps, modeAt[mode]), { 102 }, 0, 0);
            add (Kind::starToggle, 0, nullptr, "switch_star_png", { 120 }, { 105 }, 0, 0);

            const char* const switchCaptions[] { "PRESETS", "Order By date", "FIND", "SEARCH CATEGORY", "SET CATEGORY",
                                                 "BANK FOLDERS" };
            for (int i = 0; i < 6; ++i)
                add (Kind::caption, i, switchCaptions[i], nullptr, row (29, { 130, 170, 100, 195, 240 }, i), { 116 },
                     60, 16);

            add (Kind::heading, 0, "TYPE", nullptr, { 32 }, { 140 }, 258, 18);
            add (Kind::heading, 1, "TEMPO/FEEL/PLAY MODE", nullptr, { 32, 263 }, { 140 }, 258, 18);
            add (Kind::heading, 2, "TIMBRE", nullptr, { 535 }, { 140 }, 230, 18);

            add (Kind::clearButton, 0, "CLEAR CATEGORY", nullptr, { 350 }, { 320 }, 150, 18);
            add (Kind::searchButton, 0, "SEARCH", nullptr, { 440 }, { 141 }, 100, 18);
            add (Kind::searchCaption, 0, "Search For: ", nullptr, { 30 }, { 142 }, 100, 18);
            add (Kind::searchField, 0, nullptr, nullptr, { 135 }, { 141 }, 300, 18);

            add (Kind::separator, 0, nullptr, nullptr, { 293 }, { 137 }, 5, 180);
            add (Kind::separator, 1, nullptr, nullptr, { 293, 265 }, { 137 }, 5, 180);
            add (Kind::separator, 2, nullptr, nullptr, { 30 }, { 315 }, 734, 3);
            add (Kind::separator, 3, nullptr, nullptr, { 30 }, { 315, 24 }, 734, 3);
            add (Kind::separator, 4, nullptr, nullptr, { 30 }, { 160 }, 734, 3);

            add (Kind::bankPane, 0, nullptr, nullptr, { 770 }, { 140 }, 307, 597);
            add (Kind::presetPane, 0, nullptr, nullptr, { 30 }, { 138 }, 732, 597);
            add (Kind::categoryPane, 0, nullptr, nullptr, { 30 }, { 138 }, 732, 597);

            const char* const presetCommands[] { "NEW", "RENAME", "DELETE", "COPY", "PASTE", "LOAD", "SAVE" };
            for (int i = 0; i < 7; ++i)
            {
                add (Kind::presetCommand, i, nullptr, "switch_png", row (66, { 100, 90, 90, 90, 90, 90 }, i), { 740 },
                     0, 0);
                add (Kind::caption, 6 + i, presetCommands[i], nullptr, row (35, { 75, 90, 108, 83, 97, 90 }, i),
                     { 744 }, 60, 18);
                list.back().captionOf = i;
            }

            for (int i = 0; i < 3; ++i)
            {
                add (Kind::folderCommand, i, nullptr, "switch_png", row (810, { 115, 90 }, i), { 740 }, 0, 0);
                add (Kind::caption, 13 + i, presetCommands[i], nullptr, row (780, { 90, 90 }, i), { 744 }, 60, 18);
                list.back().captionOf = i;
            }

            return list;
        }
    }

    const std::vector<Item>& items()
    {
        static const auto list = makeItems();
        return list;
    }

    const Item& find (Kind kind, int slot)
    {
        return ViewLayout::findItem (items(), [&] (const Item& item) { return item.kind == kind && item.slot == slot; });
    }

    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize)
    {
        const float s = ViewLayout::layoutFactor (scale);
        const int x = ViewLayout::sumOfTerms (item.x, s);
        const int y = ViewLayout::sumOfTerms (item.y, s);

        if (item.image != nullptr && item.w == 0.0f)
        {
            const auto size = imageSize (item.image);
            return { x, y, size.x, size.y / 2 };
        }

        return { x, y, ViewLayout::scaled (item.w, s), ViewLayout::scaled (item.h, s) };
    }
}
