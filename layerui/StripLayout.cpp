/*
 * Turns the design of a layer strip into a table of items and answers questions about it: where an
 * item lies at a window scale, which parameter offset it is bound to, and how zones, EQ band slots
 * and pages map to places on the screen. makeItems writes the entries through chains of builder
 * calls; items, find and bounds read them through the shared LayoutTable templates. The mapping
 * functions after them fix what a slot number means. makeItems uses several of them itself, so the
 * table and the code that makes the controls agree on the numbering.
 */
#include "layerui/StripLayout.h"

#include "editor/ViewLayout.h"
#include "params/ParameterIndex.h"

namespace StripLayout
{
    namespace
    {
        constexpr const char* volumeStrip = "small_knobs_vol__137_frames_png";
        constexpr const char* panStrip = "small_knobs_pan__137_frames_png";
        constexpr const char* bigSwitch = "switch_png";
        constexpr const char* smallSwitch = "switch_small_png";
        constexpr const char* tinySwitch = "small_switch_png";
        constexpr const char* leftArrow = "arrowmidleft_png";
        constexpr const char* rightArrow = "arrowmidright_png";
        constexpr const char* readout30 = "readout30_png";
        constexpr const char* readout30x = "readout30x_png";
        constexpr const char* readout60 = "readout60_png";
        constexpr const char* readout80 = "readout80_png";
        constexpr const char* readout160 = "readout160_png";
        constexpr const char* glyphs = "label_text_strip_png";
        constexpr const char* fader = "fader_81_frames_png";
        constexpr const char* iconImage = "ico_tarvel_png";

        // Trigger-zone panel: two groups of zones side by side, one zone a row.
        constexpr float zoneBoxLeft = 581, zoneBoxTop = 57, zoneRowStep = 20;
        // These are distances between neighbouring boxes, not positions. From key low the chain
        // runs 51 to key high, 61 to velocity low, 51 to velocity high and 125 on to the right
        // group's key low, so changing one of them moves the boxes to its right as well.
        constexpr float lowToHigh = 51, keyToVelocity = 61, groupStep = 125;
        constexpr float zoneCaptionLeft = 540, zoneCaptionTop = 59, zoneSwitchLeft = 517, zoneSwitchTop = 55;
        // Captions and switches of the right group shift by this single step: 540 + 293 = 833 and
        // 517 + 293 = 810. The boxes shift by their own chain, 51 + 61 + 51 + 125 = 288, so moving
        // the right group means changing both.
        constexpr float rightColumnStep = 293;

        // Indexed by zone number, not by screen slot: 0 to 3 stand on the left, 4 to 7 on the
        // right, 8 and 9 on the bottom row.
        const char* const zoneCaptions[numZones] { "GRV1", "GRV2", "GRV3", "GRV4", "BR1", "BR2", "BR3", "BR4", "AUD", "LP" };

        // Rows of a zone and whether it is in the right group.
        int zoneRow (int zone) { return zone < 8 ? zone % 4 : 4; }
        bool zoneRight (int zone) { return zone < 8 ? zone >= 4 : zone == 9; }

        using LayoutTable::steps;

        // Entry hands itself to the builder as a template argument so that the shared setters
        // return an Entry and not the base. That lets a chain go on from at() to layerCorrected(),
        // and it is why the setters added here return *this as well.
        struct Entry : LayoutTable::Builder<Item, Entry>
        {
            using Builder::Builder;
            Entry& page (int p) { item.page = p; return *this; }
            Entry& offset (int o) { item.offset = o; return *this; }
            Entry& layerCorrected() { item.layerCorrected = true; return *this; }
            Entry& multiOutputOnly() { item.multiOutputOnly = true; return *this; }
        };

        // Gives the x coordinate as a list of terms instead of a sum, because each term is scaled
        // and rounded by itself. field must be 0 to 3, the length of the chain. For a left zone,
        // field 2 gives 581, 51 and 61, which is 693 in base units.
        std::vector<float> zoneBoxX (int zone, int field)
        {
            // key low, key high, velocity low, velocity high
            const float chain[] { zoneBoxLeft, lowToHigh, keyToVelocity, lowToHigh };
            std::vector<float> x;
            for (int f = 0; f <= field; ++f)
                x.push_back (chain[f]);
            if (zoneRight (zone))
            {
                // The right group starts from the left group's velocity low box.
                std::vector<float> right { zoneBoxLeft, lowToHigh, keyToVelocity, lowToHigh, groupStep };
                // Starts at 1 because the group's origin, 581 + 51 + 61 + 51 + 125 = 869, is
                // already in the list. Field 0 adds nothing to it, and field 2 adds 51 and 61,
                // which makes 981.
                for (int f = 1; f <= field; ++f)
                    right.push_back (chain[f]);
                x = right;
            }
            return x;
        }

        // An item is looked up by kind and slot, so a pair must not occur twice. An entry without
        // a page call belongs to the header, and one without an offset call keeps -1 and must not
        // be used to bind a control.
        std::vector<Item> makeItems()
        {
            std::vector<Item> list;

            // Header and mixer.
            list.push_back (Entry (Kind::instrumentIcon).sizedBy (iconImage).wholeImage().at ({ 364 }, { 24 }));
            // Both click areas start one unit above and left of the icon at 364, 24 and take its
            // size plus two, so they frame the picture. They can share one place because one is
            // shown with a loaded instrument's icon and the other with a missing instrument's.
            list.push_back (Entry (Kind::iconButton).slot (0).sizedBy (iconImage).imagePlusTwo().at ({ 363 }, { 23 }));
            list.push_back (Entry (Kind::iconButton).slot (1).sizedBy (iconImage).imagePlusTwo().at ({ 363 }, { 23 }));
            list.push_back (Entry (Kind::pluginMenu).image (readout80).imageHigh (150).at ({ 156 }, { 11 }).layerCorrected());
            list.push_back (Entry (Kind::prevProgramButton).image (leftArrow).square().at ({ 316 }, { 37 }).layerCorrected());
            list.push_back (Entry (Kind::nextProgramButton).image (rightArrow).square().at ({ 327 }, { 37 }).layerCorrected());
            list.push_back (Entry (Kind::programMenu).draws (readout80).sizedBy (readout160).wholeImage()
                                .at ({ 146 }, { 34 }).layerCorrected());
            list.push_back (Entry (Kind::prevBankButton).image (leftArrow).square().at ({ 146 }, { 60 }).layerCorrected());
            list.push_back (Entry (Kind::nextBankButton).image (rightArrow).square().at ({ 157 }, { 60 }).layerCorrected());
            list.push_back (Entry (Kind::bankMenu).draws (readout80).sizedBy (readout160).wholeImage()
                                .at ({ 168 }, { 57 }).layerCorrected());
            list.push_back (Entry (Kind::volumeKnob).offset (LAYER_VOLUME).image (volumeStrip).square().at ({ 380 }, { 111 }));
            list.push_back (Entry (Kind::panKnob).offset (LAYER_PAN).image (panStrip).square().at ({ 326 }, { 111 }));
            // The slot picks both the parameter and the place: send 2 is LAYER_FX_SEND + 2 at 89 +
            // 57 + 57 = 203. The pre buttons use the same step, which keeps each one beside its
            // knob.
            for (int k = 0; k < 4; ++k)
                list.push_back (Entry (Kind::sendKnob).slot (k).offset (LAYER_FX_SEND + k).image (volumeStrip).square()
                                    .at (steps ({ 89 }, 57, k), { 111 }));
            for (int k = 0; k < 4; ++k)
                list.push_back (Entry (Kind::sendPreButton).slot (k).offset (LAYER_FX_SEND_PRE + k).image (tinySwitch)
                                    .square().at (steps ({ 116 }, 57, k), { 107 }));
            list.push_back (Entry (Kind::onButton).offset (LAYER_ON).image (bigSwitch).square().at ({ 43 }, { 16 }));
            list.push_back (Entry (Kind::soloButton).offset (LAYER_SOLO).image (bigSwitch).square().at ({ 43 }, { 59 }));
            list.push_back (Entry (Kind::editorButton).image (bigSwitch).square().at ({ 43 }, { 104 }));
            list.push_back (Entry (Kind::midiChannelMenu).offset (LAYER_MIDI_CHANNEL).image (readout60).wholeImage()
                                .at ({ 146 }, { 80 }).layerCorrected());
            // In the plug-in the channel menu's row goes on with the output
            // selector: wider than its picture, which it stretches.
            list.push_back (Entry (Kind::outputMenu).offset (LAYER_OUTPUT_BUS).image (readout60).imageHigh (72)
                                .at ({ 265 }, { 80 }).layerCorrected().multiOutputOnly());

            // The MIDI page's controls are made right after the channel menu.
            for (int i = 0; i < numMidiFilters; ++i)
                list.push_back (Entry (Kind::midiFilterButton).slot (i).page (4).offset (LAYER_MIDI_FILTER + i)
                                    .image (smallSwitch).square().at ({ i < 4 ? 680.0f : 910.0f }, steps ({ 51 }, 23, i % 4)));
            // No offset is given, so these items are bound to no parameter and the strip has to
            // select their entries itself. They stand at 99 and 122, the same 23 apart as the rows
            // of filter buttons.
            for (int i = 0; i < 2; ++i)
                list.push_back (Entry (Kind::userCCMenu).slot (i).page (4).image (readout80).imageHigh (104)
                                    .at ({ 800 }, { i == 0 ? 99.0f : 122.0f }));

            // The tabs choose the instrument, Easy, EQ and MIDI pages; the
            // instrument tab stands left of the zone panel's first column.
            const float tabX[numPageTabs] { 746, 568, 821, 997 };
            // The tabs all carry the one offset LAYER_PAGE, so a tab's light cannot be read from
            // its parameter as plain on or off. The strip lights the one that tabOfPage names.
            for (int k = 0; k < numPageTabs; ++k)
                list.push_back (Entry (Kind::pageTab).slot (k).offset (LAYER_PAGE).image (bigSwitch).square()
                                    .at ({ tabX[k] }, { 3 }));
            list.push_back (Entry (Kind::instrumentPanelButton).page (0).offset (LAYER_ZONE_MODE).image (smallSwitch)
                                .square().at ({ 463 }, { 60 }));
            list.push_back (Entry (Kind::extraPanelButton).page (0).offset (LAYER_ZONE_MODE).image (smallSwitch)
                                .square().at ({ 463 }, { 105 }));

            // The page backgrounds; the Easy page has none.
            const float panelTop[numPages] { 24, 26, 0, 25, 25 };
            // Page 2 is left out because pagePanelImage gives nullptr for it, so its 0 in panelTop
            // is not read. As a result the table has no pagePanel item with slot 2, and find must
            // not be asked for one.
            for (int page : { 0, 1, 3, 4 })
                list.push_back (Entry (Kind::pagePanel).slot (page).page (page).image (pagePanelImage (page)).wholeImage()
                                    .at ({ 438 }, { panelTop[page] }));

            // Page 1: the trigger zones.
            for (int i = 0; i < numZoneBoxes; ++i)
            {
                // Box 21, for example, is zone 2, field 3: its x is 581 + 51 + 61 + 51 = 744 and
                // its y is 57 + 20 + 20 = 97.
                const auto box = zoneBox (i);
                list.push_back (Entry (Kind::zoneBox).slot (i).page (1).offset (box.offset).image (readout30).imageHigh (44)
                                    .at (zoneBoxX (box.zone, box.field),
                                         steps ({ zoneBoxTop }, zoneRowStep, zoneRow (box.zone))));
            }
            for (int k = 0; k < numZones; ++k)
            {
                // k runs in screen order, so it has to be turned into a zone. Slot 5 is row 2 on
                // the right, hence zone 6 with the caption BR3; slot 9 is row 4 on the right,
                // hence zone 9. zoneLabelSlot is the inverse, and the two must change together.
                const int row = k / 2;
                const bool right = k % 2 == 1;
                const int zone = row < 4 ? row + (right ? 4 : 0) : 8 + (right ? 1 : 0);
                list.push_back (Entry (Kind::zoneLabel).slot (k).page (1).text (zoneCaptions[zone]).draws (glyphs)
                                    .given (40, 16)
                                    .at (right ? std::vector<float> { zoneCaptionLeft, rightColumnStep }
                                               : std::vector<float> { zoneCaptionLeft },
                                         steps ({ zoneCaptionTop }, zoneRowStep, row)));
            }
            for (int z = 0; z < numZones; ++z)
            {
                // The switches of zones 8 and 9 have a block of their own: zone 9 is
                // LAYER_ZONE_ENABLE_HIGH + 1. The slot is the zone here, unlike that of the
                // captions.
                const int offset = z < 8 ? LAYER_ZONE_ENABLE + z : LAYER_ZONE_ENABLE_HIGH + z - 8;
                list.push_back (Entry (Kind::zoneSwitch).slot (z).page (1).offset (offset).image (smallSwitch).square()
                                    .at (zoneRight (z) ? std::vector<float> { zoneSwitchLeft, rightColumnStep }
                                                       : std::vector<float> { zoneSwitchLeft },
                                         steps ({ zoneSwitchTop }, zoneRowStep, zoneRow (z))));
            }

            // Page 0: ranges and transpose.
            list.push_back (Entry (Kind::keyRangeLabel).page (0).text ("KEYBOARD RANGE").draws (glyphs).given (150, 16)
                                .at ({ 620 }, { 53 }));
            list.push_back (Entry (Kind::keyRangeBox).slot (0).page (0).offset (LAYER_KEY_RANGE).image (readout30)
                                .wholeImage().at ({ 640 }, { 72 }));
            list.push_back (Entry (Kind::keyRangeBox).slot (1).page (0).offset (LAYER_KEY_RANGE + 1).image (readout30)
                                .wholeImage().at ({ 680 }, { 72 }));
            list.push_back (Entry (Kind::velocityRangeLabel).page (0).text ("VELOCITY RANGE").draws (glyphs)
                                .given (150, 16).at ({ 620 }, { 100 }));
            list.push_back (Entry (Kind::velocityRangeBox).slot (0).page (0).offset (LAYER_VELOCITY_RANGE)
                                .image (readout30).wholeImage().at ({ 640 }, { 120 }));
            list.push_back (Entry (Kind::velocityRangeBox).slot (1).page (0).offset (LAYER_VELOCITY_RANGE + 1)
                                .image (readout30).wholeImage().at ({ 680 }, { 120 }));
            list.push_back (Entry (Kind::transposeLabel).page (0).text ("TRANSPOSE").draws (glyphs).given (150, 16)
                                .at ({ 945 }, { 70 }));
            list.push_back (Entry (Kind::transposeBox).page (0).offset (LAYER_TRANSPOSE).image (readout60).wholeImage()
                                .at ({ 945 }, { 90 }));
            list.push_back (Entry (Kind::transposeDownButton).page (0).image (leftArrow).square().at ({ 982 }, { 93 }));
            list.push_back (Entry (Kind::transposeUpButton).page (0).image (rightArrow).square().at ({ 993 }, { 93 }));

            // Page 2: Easy controls.
            for (int k = 0; k < numEasyControls; ++k)
                list.push_back (Entry (Kind::easySlider).slot (k).page (2).offset (LAYER_EASY_VALUE + k).image (fader)
                                    .frame (82).at (steps ({ 460 }, 53, k), { 32 }));
            // Each assignment menu belongs to the slider above it. Both rows step by 53, and a
            // menu starts 13 to the left of its slider (447 against 460); changing one step alone
            // would let the columns drift apart.
            for (int k = 0; k < numEasyControls; ++k)
                list.push_back (Entry (Kind::easyMenu).slot (k).page (2).offset (LAYER_EASY_ASSIGN + k).draws (readout30x)
                                    .given (52, 36).at (steps ({ 447 }, 53, k), { 125 }));
            list.push_back (Entry (Kind::layoutMenuButton).page (2).given (80, 20).at ({ 480 }, { 1 }));

            // Page 3: the layer's EQ.
            list.push_back (Entry (Kind::eqScreen).page (3).given (346, 122).at ({ 736 }, { 35 }));
            list.push_back (Entry (Kind::eqOnButton).page (3).offset (LAYER_EQ + EQ_SWITCH).image (smallSwitch).square()
                                .at ({ 493 }, { 36 }));
            list.push_back (Entry (Kind::eqLowPassOnButton).page (3).offset (LAYER_EQ + EQ_LOW_PASS_ON)
                                .image (smallSwitch).square().at ({ 492 }, { 81 }));
            list.push_back (Entry (Kind::eqLowPassKnob).page (3).offset (LAYER_EQ + EQ_LOW_PASS_FREQUENCY)
                                .image (volumeStrip).square().at ({ 442 }, { 65 }));
            list.push_back (Entry (Kind::eqHighPassOnButton).page (3).offset (LAYER_EQ + EQ_HIGH_PASS_ON)
                                .image (smallSwitch).square().at ({ 492 }, { 125 }));
            list.push_back (Entry (Kind::eqHighPassKnob).page (3).offset (LAYER_EQ + EQ_HIGH_PASS_FREQUENCY)
                                .image (volumeStrip).square().at ({ 442 }, { 109 }));
            for (int b = 0; b < NUM_EQ_BANDS; ++b)
                list.push_back (Entry (Kind::eqBandOnButton).slot (b).page (3).offset (LAYER_EQ + eqBandOffset (b, EQ_BAND_ON))
                                    .image (smallSwitch).square().at ({ 545 }, steps ({ 36 }, 44, b)));
            // Slots run band by band with three knobs each. Slot 7 is band 2, column 1, at 569 +
            // 55 = 624 and 22 + 44 + 44 = 110. eqBandKnobOffset and eqBandKnobImage split the slot
            // in the same way.
            for (int k = 0; k < 3 * NUM_EQ_BANDS; ++k)
                list.push_back (Entry (Kind::eqBandKnob).slot (k).page (3).offset (eqBandKnobOffset (k))
                                    .image (eqBandKnobImage (k)).square()
                                    .at (steps ({ 569 }, 55, k % 3), steps ({ 22 }, 44, k / 3)));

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

    // Gives whole pixels, cut toward zero, with opposite signs at the two scales. Layer 3 gets
    // (int) 1.875 = 1 at 0.625 and -(int) 2.25 = -2 at 0.75, while layers 0 and 1 get 0 at both.
    // The exact comparison works because 0.625 and 0.75 are exact in binary; a scale merely close
    // to them gets no correction.
    int layerCorrection (float scale, int layerIndex)
    {
        if (scale == 0.625f)
            return (int) (0.625f * (float) layerIndex);
        if (scale == 0.75f)
            return -(int) (0.75f * (float) layerIndex);
        return 0;
    }

    juce::Rectangle<int> bounds (const Item& item, float scale, int layerIndex, const ImageSizeLookup& imageSize)
    {
        return LayoutTable::placedBounds (item, scale, imageSize,
                                          item.layerCorrected ? layerCorrection (scale, layerIndex) : 0);
    }

    juce::Point<int> stripSize (float scale)
    {
        const float s = ViewLayout::layoutFactor (scale);
        return { ViewLayout::scaled (stripWidth, s), ViewLayout::scaled (stripHeight, s) };
    }

    // index must be 0 to 39. Sixteen key boxes come first, then sixteen velocity boxes, then four
    // boxes each for zones 8 and 9. Index 37 has j = 5, so it is zone 9, key high, at
    // LAYER_ZONE_KEY_RANGE_HIGH + 3; index 38 is that zone's velocity low, at
    // LAYER_ZONE_VELOCITY_RANGE_HIGH + 2.
    ZoneBox zoneBox (int index)
    {
        if (index < 16)
            return { index / 2, index % 2, LAYER_ZONE_KEY_RANGE + index };
        // The offset goes on counting from LAYER_ZONE_KEY_RANGE, so the velocity ranges have to
        // follow the sixteen key range parameters without a gap.
        if (index < 32)
            return { (index - 16) / 2, 2 + index % 2, LAYER_ZONE_KEY_RANGE + index };

        // Zones 8 and 9 keep their parameters in a later part of the block:
        // key ranges 150..153, velocity ranges 154..157.
        const int j = index - 32;
        const int zone = 8 + j / 4;
        const int field = j % 4;
        const int offset = field < 2 ? LAYER_ZONE_KEY_RANGE_HIGH + 2 * (zone - 8) + field
                                     : LAYER_ZONE_VELOCITY_RANGE_HIGH + 2 * (zone - 8) + field - 2;
        return { zone, field, offset };
    }

    const char* zoneCaption (int zone) { return zoneCaptions[zone]; }

    // Zone 6 gives 2 * 2 + 1 = 5 and zone 8 gives 2 * 4 + 0 = 8.
    int zoneLabelSlot (int zone)
    {
        return 2 * zoneRow (zone) + (zoneRight (zone) ? 1 : 0);
    }

    // Relies on frequency, bandwidth and gain having consecutive field numbers. Slot 5 is band 1
    // with + 2, its gain.
    int eqBandKnobOffset (int slot) { return LAYER_EQ + eqBandOffset (slot / 3, EQ_BAND_FREQUENCY + slot % 3); }

    // slot must be 0 to 8, as the array is read without a check. The row is the band's colour and
    // the second column is for the gain knob: slots 3 and 4 share the blue vol image, slot 5 takes
    // the blue pan one.
    const char* eqBandKnobImage (int slot)
    {
        static const char* const images[3][2] { { "small_knob_vol_green_png", "small_knob_pan_green_png" },
                                                { "small_knob_vol_blue_png", "small_knob_pan_blue_png" },
                                                { "small_knob_vol_rose_png", "small_knob_pan_rose_png" } };
        return images[slot / 3][slot % 3 == 2 ? 1 : 0];
    }

    // nullptr is a normal answer, given for page 2 and for numbers outside the pages, so callers
    // with an arbitrary page have to test for it.
    const char* pagePanelImage (int page)
    {
        switch (page)
        {
            case 0:  return "panel_synth_png";
            case 1:  return "panel_thudra_clean_png";
            case 3:  return "panel_eq_png";
            case 4:  return "panel_midicc_png";
            default: return nullptr;
        }
    }

    // Pages 0 and 1 share tab 0, and pages 2, 3 and 4 give tabs 1, 2 and 3. Other numbers give -1,
    // which must be tested before the result is used as an index.
    int tabOfPage (int page)
    {
        if (page == 0 || page == 1)
            return 0;
        return page >= 2 && page <= 4 ? page - 1 : -1;
    }
}
