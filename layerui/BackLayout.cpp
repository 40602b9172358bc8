#include "layerui/BackLayout.h"

#include "editor/ViewLayout.h"

namespace BackLayout
{
    namespace
    {
        constexpr float rowStep = 35.0f;   // between the rows of toggles and radios

        // origin plus `rows` row steps
        std::vector<float> rowAt (float origin, int rows, std::initializer_list<float> extra = {})
        {
            std::vector<float> terms { origin };
            terms.insert (terms.end(), extra);
            for (int i = 0; i < rows; ++i)
                terms.push_back (rowStep);
            return terms;
        }

        std::vector<Item> makeItems()
        {
            std::vector<Item> list;
            const auto add = [&list] (Kind kind, int slot, Section section, const char* text, const char* image,
                                      std::vector<float> x, std::vector<float> y, int pixelsDown, float w, float h) {
                list.push_back ({ kind, slot, section, text, image, std::move (x), std::move (y), pixelsDown, w, h });
            };
            constexpr float captionHeight = 13.0f;

            add (Kind::toPluginView, 0, Section::none, nullptr, backgroundImage, { 0 }, { 0 }, 0, 0, 0);

            const char* const blockCaptions[] { "Block free midi controllers layer 1",
                                                "Block free midi controllers layer 2",
                                                "Block free midi controllers layer 3",
                                                "Block free midi controllers layer 4" };
            for (int k = 0; k < 4; ++k)
            {
                add (Kind::blockToggle, k, Section::controllerBlocking, nullptr, switchImage, { 305 }, rowAt (470, k),
                     0, 0, 0);
                // Three pixels below its toggle at every scale.
                add (Kind::blockCaption, k, Section::controllerBlocking, blockCaptions[k], nullptr, { 100 },
                     rowAt (470, k), 3, 200, captionHeight);
            }

            add (Kind::softClipToggle, 0, Section::output, nullptr, switchImage, { 610 }, { 470 }, 0, 0, 0);
            add (Kind::softClipCaption, 0, Section::output, "Soft Clip Output", nullptr, { 500 }, { 470, 3 }, 0, 100,
                 captionHeight);

            const char* const scaleCaptions[] { "Scale 100%", "Scale 125%", "Scale 150%", "Scale 200%" };
            for (int r = 0; r < 4; ++r)
            {
                add (Kind::scaleRadio, r, Section::windowSize, nullptr, switchImage, { 885 }, rowAt (470, r), 0, 0, 0);
                add (Kind::scaleCaption, r, Section::windowSize, scaleCaptions[r], nullptr, { 800 },
                     rowAt (470, r, { 3 }), 0, 70, captionHeight);
            }

            add (Kind::zmrMenu, 0, Section::controllerMaps, nullptr, switchImage, { 305 }, { 610 }, 0, 0, 0);
            add (Kind::zmrCaption, 0, Section::controllerMaps, "ZMR Menu", nullptr, { 100 }, { 610, 3 }, 0, 200,
                 captionHeight);

            add (Kind::rescanButton, 0, Section::plugIns, nullptr, switchImage, { 304 }, { 645 }, 0, 0, 0);
            add (Kind::rescanCaption, 0, Section::plugIns, "Re-scan Plug-Ins", nullptr, { 100 }, { 645, 3 }, 0, 200,
                 captionHeight);
            add (Kind::statusLine, 0, Section::plugIns, "", nullptr, { 100, 250 }, { 645, 3 }, 0, 500, captionHeight);

            add (Kind::versionLine, 0, Section::version, nullptr, nullptr, { 100 }, { 90 }, 0, 500, captionHeight);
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
        const int y = ViewLayout::sumOfTerms (item.y, s) + item.pixelsDown;

        if (item.kind == Kind::toPluginView)
        {
            const auto size = imageSize ? imageSize (backgroundImage) : juce::Point<int>();
            return { x, y, size.x, size.y };
        }

        if (item.image != nullptr && item.w == 0.0f)
        {
            const int side = imageSize ? imageSize (item.image).x : 0;
            return { x, y, side, side };
        }

        return { x, y, ViewLayout::scaled (item.w, s), ViewLayout::scaled (item.h, s) };
    }

    float radioScale (int slot)
    {
        return ViewLayout::windowScales[(size_t) juce::jlimit (0, 3, slot)];
    }
}
