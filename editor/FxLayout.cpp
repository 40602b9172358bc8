#include "editor/FxLayout.h"

#include "editor/ViewLayout.h"
#include "params/ParameterIndex.h"


namespace FxLayout
{
    namespace
    {
        constexpr const char* switchImage = "switch_png";
        constexpr const char* volumeStrip = "small_knobs_vol__137_frames_png";
        constexpr const char* panStrip = "small_knobs_pan__137_frames_png";

        constexpr float unitLeftCorrection = 90; // every unit position below is given this far right
        constexpr float unitColumnStep = 324, unitRowStep = 256;
        constexpr float knobStep = 52;           // between the knobs of a row
        constexpr float captionBelowKnob = 41;
        constexpr float eqTop = 597;             // the master EQ's vertical origin
        constexpr float eqKnobStep = 55, eqRowStep = 44;

        // A unit's horizontal terms: its column's shift and the correction come
        // with every left edge.
        std::vector<float> unitX (int unit, std::initializer_list<float> terms)
        {
            std::vector<float> x (terms);
            x.push_back (-unitLeftCorrection);
            if (unit % 2 == 1)
                x.push_back (unitColumnStep);
            return x;
        }

        std::vector<float> unitY (int unit, std::initializer_list<float> terms)
        {
            std::vector<float> y (terms);
            if (unit / 2 == 1)
                y.push_back (unitRowStep);
            return y;
        }

        // k steps of a row, each its own term.
        std::vector<float> steps (std::vector<float> terms, float step, int k)
        {
            for (int i = 0; i < k; ++i)
                terms.push_back (step);
            return terms;
        }

        std::vector<Item> makeItems()
        {
            std::vector<Item> list;

            for (int u = 0; u < numUnits; ++u)
            {
                list.push_back ({ Kind::onSwitch, u, 0, 1200 + u, nullptr, switchImage, switchImage,
                                  unitX (u, { 577 }), unitY (u, { 108 }), 0, 0, Size::imageWidthSquare });
                list.push_back ({ Kind::typeMenu, u, 0, 1204 + u, nullptr, "readout80_png", "readout60_png",
                                  unitX (u, { 570 }), unitY (u, { 160 }), 100, 0, Size::imageHigh });

                // The plug-in's output bus, on the switch's row: its caption
                // reaches under the menu's left end, the menu lies above it.
                list.push_back ({ Kind::outputCaption, u, 0, -1, "OUTPUT", "label_text_strip_png", nullptr,
                                  unitX (u, { 693 }), unitY (u, { 112 }), 80, 16, Size::given });
                list.push_back ({ Kind::outputMenu, u, 0, PARAM_FX_OUTPUT_BUS + u, nullptr, "readout60_png",
                                  "readout60_png", unitX (u, { 750 }), unitY (u, { 112 }), 72, 0,
                                  Size::imageHighLessFour });

                const char* const levelStrips[] { volumeStrip, panStrip, panStrip };
                const char* const levelTexts[] { "Vol", "Mix", "Pan" };
                for (int k = 0; k < 3; ++k)
                    list.push_back ({ Kind::levelKnob, u, k, 1208 + 4 * k + u, nullptr, levelStrips[k], volumeStrip,
                                      steps (unitX (u, { 683 }), knobStep, k), unitY (u, { 147 }), 0, 0,
                                      Size::imageWidthSquare });
                for (int k = 0; k < 3; ++k)
                    list.push_back ({ Kind::levelCaption, u, k, -1, levelTexts[k], nullptr, nullptr,
                                      steps (unitX (u, { 692 }), knobStep, k), unitY (u, { 147, captionBelowKnob }),
                                      30, 10, Size::given });

                // Two rows of five effect knobs, each with its caption under it.
                for (int p = 1; p <= 10; ++p)
                {
                    const int column = (p - 1) % 5;
                    const float top = p <= 5 ? 210.0f : 273.0f;
                    list.push_back ({ Kind::effectKnob, u, p - 1, effectParameter (u, p), nullptr, volumeStrip,
                                      volumeStrip, steps (unitX (u, { 579 }), knobStep, column), unitY (u, { top }), 0,
                                      0, Size::imageWidthSquare });
                    list.push_back ({ Kind::effectCaption, u, p - 1, -1, nullptr, nullptr, nullptr,
                                      steps (unitX (u, { 578 }), knobStep, column), unitY (u, { top, captionBelowKnob }),
                                      50, 10, Size::given });
                }

                for (int g = 0; g < 2; ++g)
                    list.push_back ({ Kind::gateDisplay, u, g, 1240 + 4 * g + u, nullptr, nullptr, nullptr,
                                      unitX (u, { 610 }), unitY (u, { g == 0 ? 295.0f : 311.0f }), 164, 14,
                                      Size::given });
            }

            // The master EQ is placed without the units' correction.
            const auto eqY = [] (float v, float step, int k) { return steps ({ v, eqTop }, step, k); };
            list.push_back ({ Kind::eqScreen, masterEq, 0, -1, nullptr, nullptr, nullptr, { 736 }, eqY (35, 0, 0), 346,
                              122, Size::given });

            const struct { int parameter; float x; std::vector<float> y; } switches[] {
                { 1300, 493, eqY (37, 0, 0) },         { 1301, 545, eqY (37, eqRowStep, 0) },
                { 1305, 545, eqY (37, eqRowStep, 1) }, { 1309, 545, eqY (37, eqRowStep, 2) },
                { 1313, 493, eqY (81, 0, 0) },         { 1315, 493, eqY (125, 0, 0) },
            };
            for (int i = 0; i < numEqSwitches; ++i)
                list.push_back ({ Kind::eqSwitch, masterEq, i, switches[i].parameter, nullptr, switchImage, switchImage,
                                  { switches[i].x }, switches[i].y, 0, 0, Size::imageWidthSquare });

            // Each band's knobs wear its colour: frequency and Q the one-sided
            // strip, gain the centred one.
            const char* const bandStrips[3][2] { { "small_knob_vol_green_png", "small_knob_pan_green_png" },
                                                 { "small_knob_vol_blue_png", "small_knob_pan_blue_png" },
                                                 { "small_knob_vol_rose_png", "small_knob_pan_rose_png" } };
            for (int b = 0; b < 3; ++b)
                for (int k = 0; k < 3; ++k)
                {
                    const char* strip = bandStrips[b][k == 2 ? 1 : 0];
                    list.push_back ({ Kind::eqKnob, masterEq, 3 * b + k, 1302 + 4 * b + k, nullptr, strip, strip,
                                      steps ({ 569 }, eqKnobStep, k), eqY (23, eqRowStep, b), 0, 0,
                                      Size::imageWidthSquare });
                }
            list.push_back ({ Kind::eqKnob, masterEq, 9, 1314, nullptr, volumeStrip, volumeStrip, { 442 },
                              eqY (66, 0, 0), 0, 0, Size::imageWidthSquare });
            list.push_back ({ Kind::eqKnob, masterEq, 10, 1316, nullptr, volumeStrip, volumeStrip, { 442 },
                              eqY (110, 0, 0), 0, 0, Size::imageWidthSquare });

            return list;
        }
    }

    const std::vector<Item>& items()
    {
        static const auto list = makeItems();
        return list;
    }

    const Item& find (Kind kind, int unit, int slot)
    {
        return ViewLayout::findItem (items(), [&] (const Item& item)
                                     { return item.kind == kind && item.unit == unit && item.slot == slot; });
    }

    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize)
    {
        const float s = ViewLayout::layoutFactor (scale);
        const int x = ViewLayout::sumOfTerms (item.x, s);
        const int y = ViewLayout::sumOfTerms (item.y, s);
        const auto image = item.sizeImage != nullptr && imageSize ? imageSize (item.sizeImage) : juce::Point<int>();

        switch (item.size)
        {
            case Size::imageWidthSquare: return { x, y, image.x, image.x };
            case Size::imageHigh:        return { x, y, ViewLayout::scaled (item.w, s), image.y };
            case Size::imageHighLessFour: return { x, y, ViewLayout::scaled (item.w, s), image.y - 4 };
            case Size::given:            break;
        }

        return { x, y, ViewLayout::scaled (item.w, s), ViewLayout::scaled (item.h, s) };
    }
}
