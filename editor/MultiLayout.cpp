#include "editor/MultiLayout.h"

#include "editor/ViewLayout.h"

namespace MultiLayout
{
    namespace
    {
        // The origin followed by `count` copies of the step.
        std::vector<float> stepped (float origin, float step, int count)
        {
            std::vector<float> terms { origin };
            for (int i = 0; i < count; ++i)
                terms.push_back (step);
            return terms;
        }

        std::vector<Item> makeItems()
        {
            std::vector<Item> list;

            for (int c = 0; c < numControls; ++c)
                list.push_back ({ Kind::fader, c, Shape::stripFrame, "big_fader_142_frames_png", 142,
                                  stepped (505, columnStep, c), { 151 }, 0, 0 });

            for (int c = 0; c < numControls; ++c)
                list.push_back ({ Kind::nameField, c, Shape::fixed, nullptr, 0, stepped (470, columnStep, c), { 318 },
                                  120, 18 });

            for (int k = 0; k < numSlots; ++k)
            {
                const int c = controlOf (k), r = rowOf (k);
                const auto x = [c] (float origin) { return stepped (origin, columnStep, c); };
                const auto y = [r] (float origin) { return stepped (origin, rowStep, r); };

                list.push_back ({ Kind::depthKnob, k, Shape::squareOfWidth, "big_volume__137_frames_png", 0, x (504),
                                  y (362), 0, 0 });
                list.push_back ({ Kind::menuButton, k, Shape::fixed, nullptr, 0, x (468), y (413), 120, 31 });
                list.push_back ({ Kind::targetLine, k, Shape::fixed, nullptr, 0, x (468), y (413), 120, 14 });
                list.push_back ({ Kind::detailLine, k, Shape::fixed, nullptr, 0, x (468), y (429), 120, 14 });
                list.push_back ({ Kind::slotSwitch, k, Shape::squareOfWidth, "switch_png", 0, x (566), y (370), 0, 0 });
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

        switch (item.shape)
        {
            case Shape::stripFrame:
            {
                const auto size = imageSize (item.image);
                return { x, y, size.x, item.frames > 0 ? size.y / item.frames : size.y };
            }
            case Shape::squareOfWidth:
            {
                const int side = imageSize (item.image).x;
                return { x, y, side, side };
            }
            case Shape::fixed:
                break;
        }

        return { x, y, ViewLayout::scaled (item.w, s), ViewLayout::scaled (item.h, s) };
    }
}
