/*
 * Builds one table of the controls, captions and displays of the effect units and the master EQ,
 * each with its parameter, image and place in unscaled units. makeItems writes the entries, with
 * unitX and unitY shifting a single set of coordinates to each unit's place. Callers look an entry
 * up by kind, unit and slot through find, then pass it to bounds to get its rectangle at a given
 * scale. Coordinates stay lists of separate terms until then and are not added up here.
 */
#include "editor/FxLayout.h"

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
            // The terms are kept apart instead of summed. For unit 3 and a left edge of 577 the
            // list is 577, -90, 324, which places the edge at 811; for unit 0 it is 577, -90, or
            // 487.
            std::vector<float> x (terms);
            x.push_back (-unitLeftCorrection);
            // Odd units stand in the right column. Together with unitY this puts units 0 and 1
            // side by side, with 2 and 3 below them.
            if (unit % 2 == 1)
                x.push_back (unitColumnStep);
            return x;
        }

        std::vector<float> unitY (int unit, std::initializer_list<float> terms)
        {
            std::vector<float> y (terms);
            // The whole-number division gives 1 for units 2 and 3 only, so those two move down a
            // row.
            if (unit / 2 == 1)
                y.push_back (unitRowStep);
            return y;
        }

        using LayoutTable::steps;

        // Adds the two fields that the shared builder does not set. Builder is given Entry as its
        // second argument so that its own calls hand back an Entry: that is what allows parameter
        // to follow slot in a chain.
        struct Entry : LayoutTable::Builder<Item, Entry>
        {
            using Builder::Builder;
            Entry& unit (int u) { item.unit = u; return *this; }
            Entry& parameter (int p) { item.parameter = p; return *this; }
        };

        // Kind, unit and slot together are the key that find searches by, so each new entry needs
        // a combination of its own. Where a kind has several entries in a unit, the slot numbers
        // them from 0.
        std::vector<Item> makeItems()
        {
            std::vector<Item> list;

            for (int u = 0; u < numUnits; ++u)
            {
                // The parameters of one sort lie next to each other, one per unit, so adding the
                // unit number selects the right one. The type and output bus entries below rely on
                // the same order.
                list.push_back (Entry (Kind::onSwitch).unit (u).parameter (PARAM_FX_ON + u).image (switchImage).square()
                                    .at (unitX (u, { 577 }), unitY (u, { 108 })));
                list.push_back (Entry (Kind::typeMenu).unit (u).parameter (PARAM_FX_TYPE + u).draws ("readout80_png")
                                    .sizedBy ("readout60_png").imageHigh (100).at (unitX (u, { 570 }), unitY (u, { 160 })));

                // The plug-in's output bus, on the switch's row: its caption
                // reaches under the menu's left end, the menu lies above it.
                list.push_back (Entry (Kind::outputCaption).unit (u).text ("OUTPUT").draws ("label_text_strip_png")
                                    .given (80, 16).at (unitX (u, { 693 }), unitY (u, { 112 })));
                list.push_back (Entry (Kind::outputMenu).unit (u).parameter (PARAM_FX_OUTPUT_BUS + u).image ("readout60_png")
                                    .imageHighLessFour (72).at (unitX (u, { 750 }), unitY (u, { 112 })));

                // Strips, texts and parameters share the index k, so all three must keep the order
                // volume, mix, pan. The parameters are grouped by level first and unit second: the
                // pan of unit 1 is PARAM_FX_VOLUME + 2 * NUM_FX_UNITS + 1.
                const char* const levelStrips[] { volumeStrip, panStrip, panStrip };
                const char* const levelTexts[] { "Vol", "Mix", "Pan" };
                for (int k = 0; k < 3; ++k)
                    list.push_back (Entry (Kind::levelKnob).unit (u).slot (k).parameter (PARAM_FX_VOLUME + NUM_FX_UNITS * k + u)
                                        .draws (levelStrips[k]).sizedBy (volumeStrip).square()
                                        .at (steps (unitX (u, { 683 }), knobStep, k), unitY (u, { 147 })));
                // The captions use the knobs' step, so each stays 9 units right of its knob's left
                // edge and 41 below its top, at 188 in the upper units.
                for (int k = 0; k < 3; ++k)
                    list.push_back (Entry (Kind::levelCaption).unit (u).slot (k).text (levelTexts[k]).given (30, 10)
                                        .at (steps (unitX (u, { 692 }), knobStep, k), unitY (u, { 147, captionBelowKnob })));

                // Two rows of five effect knobs, each with its caption under it.
                for (int p = 1; p <= 10; ++p)
                {
                    // Effect parameters count from 1 and slots from 0. For p = 7 the column is 1,
                    // the top is 273 and the slot is 6.
                    const int column = (p - 1) % 5;
                    const float top = p <= 5 ? 210.0f : 273.0f;
                    list.push_back (Entry (Kind::effectKnob).unit (u).slot (p - 1).parameter (effectParameter (u, p))
                                        .image (volumeStrip).square()
                                        .at (steps (unitX (u, { 579 }), knobStep, column), unitY (u, { top })));
                    // Unlike the level captions, these entries carry no text; only their place and
                    // size are fixed here.
                    list.push_back (Entry (Kind::effectCaption).unit (u).slot (p - 1).given (50, 10)
                                        .at (steps (unitX (u, { 578 }), knobStep, column),
                                             unitY (u, { top, captionBelowKnob })));
                }

                // The gate displays use the same parameters as effect knobs 6 and 7 and lie across
                // the second knob row. A parameter number alone therefore does not identify an
                // entry. At 14 units high, the two displays leave a gap of 2 between them.
                for (int g = 0; g < 2; ++g)
                    list.push_back (Entry (Kind::gateDisplay).unit (u).slot (g).parameter (effectParameter (u, 6 + g))
                                        .given (164, 14)
                                        .at (unitX (u, { 610 }), unitY (u, { g == 0 ? 295.0f : 311.0f })));
            }

            // The master EQ is placed without the units' correction.
            const auto eqY = [] (float v, float step, int k) { return steps ({ v, eqTop }, step, k); };
            // A single item passes step 0 and index 0, which leaves only its own offset and the
            // EQ's origin: 35 + 597 = 632.
            list.push_back (Entry (Kind::eqScreen).unit (masterEq).given (346, 122).at ({ 736 }, eqY (35, 0, 0)));

            const int eq = eqFirstParameter (MASTER_EQ);
            // The position in this array becomes the slot: 0 for the whole EQ, 1 to 3 for the
            // bands, 4 for low-pass and 5 for high-pass. Reordering the rows would make find
            // return a different switch, and numEqSwitches must not exceed their number.
            const struct { int parameter; float x; std::vector<float> y; } switches[] {
                { eq + EQ_SWITCH, 493, eqY (37, 0, 0) },
                { eqBandParameter (MASTER_EQ, 0, EQ_BAND_ON), 545, eqY (37, eqRowStep, 0) },
                { eqBandParameter (MASTER_EQ, 1, EQ_BAND_ON), 545, eqY (37, eqRowStep, 1) },
                { eqBandParameter (MASTER_EQ, 2, EQ_BAND_ON), 545, eqY (37, eqRowStep, 2) },
                { eq + EQ_LOW_PASS_ON, 493, eqY (81, 0, 0) },
                { eq + EQ_HIGH_PASS_ON, 493, eqY (125, 0, 0) },
            };
            for (int i = 0; i < numEqSwitches; ++i)
                list.push_back (Entry (Kind::eqSwitch).unit (masterEq).slot (i).parameter (switches[i].parameter)
                                    .image (switchImage).square().at ({ switches[i].x }, switches[i].y));

            // Each band's knobs wear its colour: frequency and Q the one-sided
            // strip, gain the centred one.
            const char* const bandStrips[3][2] { { "small_knob_vol_green_png", "small_knob_pan_green_png" },
                                                 { "small_knob_vol_blue_png", "small_knob_pan_blue_png" },
                                                 { "small_knob_vol_rose_png", "small_knob_pan_rose_png" } };
            // Frequency, Q and gain must be consecutive parameters, since k is added to the first.
            // For band 1 and k = 2 the slot is 5, the strip is the centred one, and the knob lies
            // at x = 569 + 110 = 679 and y = 23 + 597 + 44 = 664.
            for (int b = 0; b < NUM_EQ_BANDS; ++b)
                for (int k = 0; k < 3; ++k)
                    list.push_back (Entry (Kind::eqKnob).unit (masterEq).slot (3 * b + k)
                                        .parameter (eqBandParameter (MASTER_EQ, b, EQ_BAND_FREQUENCY + k))
                                        .image (bandStrips[b][k == 2 ? 1 : 0]).square()
                                        .at (steps ({ 569 }, eqKnobStep, k), eqY (23, eqRowStep, b)));
            // Slots 9 and 10 continue after the nine band knobs, 0 to 8. The two pass filter knobs
            // are 44 units apart, the same distance as the band rows.
            list.push_back (Entry (Kind::eqKnob).unit (masterEq).slot (9).parameter (eq + EQ_LOW_PASS_FREQUENCY)
                                .image (volumeStrip).square()
                                .at ({ 442 }, eqY (66, 0, 0)));
            list.push_back (Entry (Kind::eqKnob).unit (masterEq).slot (10).parameter (eq + EQ_HIGH_PASS_FREQUENCY)
                                .image (volumeStrip).square()
                                .at ({ 442 }, eqY (110, 0, 0)));

            return list;
        }

        using Table = LayoutTable::Table<Item, makeItems>;
    }

    const std::vector<Item>& items()
    {
        return Table::items();
    }

    const Item& find (Kind kind, int unit, int slot)
    {
        // All three fields must match. An entry built without a slot keeps the default of Item,
        // and that is the value to ask for.
        return Table::find ([&] (const Item& item) { return item.kind == kind && item.unit == unit && item.slot == slot; });
    }

    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize)
    {
        // The caller supplies the lookup for image sizes, so the table can name images without
        // loading them. No rectangle is stored here, which lets one table serve every scale.
        return LayoutTable::placedBounds (item, scale, imageSize);
    }
}
