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
        constexpr float lowToHigh = 51, keyToVelocity = 61, groupStep = 125;
        constexpr float zoneCaptionLeft = 540, zoneCaptionTop = 59, zoneSwitchLeft = 517, zoneSwitchTop = 55;
        constexpr float rightColumnStep = 293;

        const char* const zoneCaptions[numZones] { "GRV1", "GRV2", "GRV3", "GRV4", "BR1", "BR2", "BR3", "BR4", "AUD", "LP" };

        // Rows of a zone and whether it is in the right group.
        int zoneRow (int zone) { return zone < 8 ? zone % 4 : 4; }
        bool zoneRight (int zone) { return zone < 8 ? zone >= 4 : zone == 9; }

        std::vector<float> steps (std::vector<float> terms, float step, int k)
        {
            for (int i = 0; i < k; ++i)
                terms.push_back (step);
            return terms;
        }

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
                for (int f = 1; f <= field; ++f)
                    right.push_back (chain[f]);
                x = right;
            }
            return x;
        }

        std::vector<Item> makeItems()
        {
            std::vector<Item> list;
            const auto add = [&list] (Kind kind, int slot, int page, int offset, const char* text, const char* image,
                                      const char* sizeImage, std::vector<float> x, std::vector<float> y, float w,
                                      float h, Size size) {
                list.push_back ({ kind, slot, page, offset, text, image, sizeImage, std::move (x), std::move (y), w, h,
                                  size });
            };
            const auto header = [&] (Kind kind, int slot, int offset, const char* image, const char* sizeImage,
                                     float x, float y, float w, Size size, bool corrected = false) {
                add (kind, slot, noPage, offset, nullptr, image, sizeImage, { x }, { y }, w, 0, size);
                list.back().layerCorrected = corrected;
            };

            // Header and mixer.
            header (Kind::instrumentIcon, 0, -1, nullptr, iconImage, 364, 24, 0, Size::wholeImage);
            header (Kind::iconButton, 0, -1, nullptr, iconImage, 363, 23, 0, Size::imagePlusTwo);
            header (Kind::iconButton, 1, -1, nullptr, iconImage, 363, 23, 0, Size::imagePlusTwo);
            header (Kind::pluginMenu, 0, -1, readout80, readout80, 156, 11, 150, Size::imageHigh, true);
            header (Kind::prevProgramButton, 0, -1, leftArrow, leftArrow, 316, 37, 0, Size::square, true);
            header (Kind::nextProgramButton, 0, -1, rightArrow, rightArrow, 327, 37, 0, Size::square, true);
            header (Kind::programMenu, 0, -1, readout80, readout160, 146, 34, 0, Size::wholeImage, true);
            header (Kind::prevBankButton, 0, -1, leftArrow, leftArrow, 146, 60, 0, Size::square, true);
            header (Kind::nextBankButton, 0, -1, rightArrow, rightArrow, 157, 60, 0, Size::square, true);
            header (Kind::bankMenu, 0, -1, readout80, readout160, 168, 57, 0, Size::wholeImage, true);
            header (Kind::volumeKnob, 0, LAYER_VOLUME, volumeStrip, volumeStrip, 380, 111, 0, Size::square);
            header (Kind::panKnob, 0, LAYER_PAN, panStrip, panStrip, 326, 111, 0, Size::square);
            for (int k = 0; k < 4; ++k)
                add (Kind::sendKnob, k, noPage, LAYER_FX_SEND + k, nullptr, volumeStrip, volumeStrip, steps ({ 89 }, 57, k),
                     { 111 }, 0, 0, Size::square);
            for (int k = 0; k < 4; ++k)
                add (Kind::sendPreButton, k, noPage, LAYER_FX_SEND_PRE + k, nullptr, tinySwitch, tinySwitch,
                     steps ({ 116 }, 57, k), { 107 }, 0, 0, Size::square);
            header (Kind::onButton, 0, LAYER_ON, bigSwitch, bigSwitch, 43, 16, 0, Size::square);
            header (Kind::soloButton, 0, LAYER_SOLO, bigSwitch, bigSwitch, 43, 59, 0, Size::square);
            header (Kind::editorButton, 0, -1, bigSwitch, bigSwitch, 43, 104, 0, Size::square);
            header (Kind::midiChannelMenu, 0, LAYER_MIDI_CHANNEL, readout60, readout60, 146, 80, 0, Size::wholeImage, true);
            // In the plug-in the channel menu's row goes on with the output
            // selector: wider than its picture, which it stretches.
            header (Kind::outputMenu, 0, LAYER_OUTPUT_BUS, readout60, readout60, 265, 80, 72, Size::imageHigh, true);
            list.back().multiOutputOnly = true;

            // The MIDI page's controls are made right after the channel menu.
            for (int i = 0; i < numMidiFilters; ++i)
                add (Kind::midiFilterButton, i, 4, LAYER_MIDI_FILTER + i, nullptr, smallSwitch, smallSwitch,
                     { i < 4 ? 680.0f : 910.0f }, steps ({ 51 }, 23, i % 4), 0, 0, Size::square);
            for (int i = 0; i < 2; ++i)
                add (Kind::userCCMenu, i, 4, -1, nullptr, readout80, readout80, { 800 }, { i == 0 ? 99.0f : 122.0f },
                     104, 0, Size::imageHigh);

            // The tabs choose the instrument, Easy, EQ and MIDI pages; the
            // instrument tab stands left of the zone panel's first column.
            const float tabX[numPageTabs] { 746, 568, 821, 997 };
            for (int k = 0; k < numPageTabs; ++k)
                header (Kind::pageTab, k, LAYER_PAGE, bigSwitch, bigSwitch, tabX[k], 3, 0, Size::square);
            add (Kind::instrumentPanelButton, 0, 0, LAYER_ZONE_MODE, nullptr, smallSwitch, smallSwitch, { 463 }, { 60 },
                 0, 0, Size::square);
            add (Kind::extraPanelButton, 0, 0, LAYER_ZONE_MODE, nullptr, smallSwitch, smallSwitch, { 463 }, { 105 }, 0,
                 0, Size::square);

            // The page backgrounds; the Easy page has none.
            const float panelTop[numPages] { 24, 26, 0, 25, 25 };
            for (int page : { 0, 1, 3, 4 })
                add (Kind::pagePanel, page, page, -1, nullptr, pagePanelImage (page), pagePanelImage (page), { 438 },
                     { panelTop[page] }, 0, 0, Size::wholeImage);

            // Page 1: the trigger zones.
            for (int i = 0; i < numZoneBoxes; ++i)
            {
                const auto box = zoneBox (i);
                add (Kind::zoneBox, i, 1, box.offset, nullptr, readout30, readout30, zoneBoxX (box.zone, box.field),
                     steps ({ zoneBoxTop }, zoneRowStep, zoneRow (box.zone)), 44, 0, Size::imageHigh);
            }
            for (int k = 0; k < numZones; ++k)
            {
                const int row = k / 2;
                const bool right = k % 2 == 1;
                const int zone = row < 4 ? row + (right ? 4 : 0) : 8 + (right ? 1 : 0);
                add (Kind::zoneLabel, k, 1, -1, zoneCaptions[zone], glyphs, nullptr,
                     right ? std::vector<float> { zoneCaptionLeft, rightColumnStep } : std::vector<float> { zoneCaptionLeft },
                     steps ({ zoneCaptionTop }, zoneRowStep, row), 40, 16, Size::given);
            }
            for (int z = 0; z < numZones; ++z)
            {
                const int offset = z < 8 ? LAYER_ZONE_ENABLE + z : LAYER_ZONE_ENABLE_HIGH + z - 8;
                add (Kind::zoneSwitch, z, 1, offset, nullptr, smallSwitch, smallSwitch,
                     zoneRight (z) ? std::vector<float> { zoneSwitchLeft, rightColumnStep } : std::vector<float> { zoneSwitchLeft },
                     steps ({ zoneSwitchTop }, zoneRowStep, zoneRow (z)), 0, 0, Size::square);
            }

            // Page 0: ranges and transpose.
            add (Kind::keyRangeLabel, 0, 0, -1, "KEYBOARD RANGE", glyphs, nullptr, { 620 }, { 53 }, 150, 16, Size::given);
            add (Kind::keyRangeBox, 0, 0, LAYER_KEY_RANGE, nullptr, readout30, readout30, { 640 }, { 72 }, 0, 0, Size::wholeImage);
            add (Kind::keyRangeBox, 1, 0, LAYER_KEY_RANGE + 1, nullptr, readout30, readout30, { 680 }, { 72 }, 0, 0, Size::wholeImage);
            add (Kind::velocityRangeLabel, 0, 0, -1, "VELOCITY RANGE", glyphs, nullptr, { 620 }, { 100 }, 150, 16, Size::given);
            add (Kind::velocityRangeBox, 0, 0, LAYER_VELOCITY_RANGE, nullptr, readout30, readout30, { 640 }, { 120 }, 0, 0, Size::wholeImage);
            add (Kind::velocityRangeBox, 1, 0, LAYER_VELOCITY_RANGE + 1, nullptr, readout30, readout30, { 680 }, { 120 }, 0, 0, Size::wholeImage);
            add (Kind::transposeLabel, 0, 0, -1, "TRANSPOSE", glyphs, nullptr, { 945 }, { 70 }, 150, 16, Size::given);
            add (Kind::transposeBox, 0, 0, LAYER_TRANSPOSE, nullptr, readout60, readout60, { 945 }, { 90 }, 0, 0, Size::wholeImage);
            add (Kind::transposeDownButton, 0, 0, -1, nullptr, leftArrow, leftArrow, { 982 }, { 93 }, 0, 0, Size::square);
            add (Kind::transposeUpButton, 0, 0, -1, nullptr, rightArrow, rightArrow, { 993 }, { 93 }, 0, 0, Size::square);

            // Page 2: Easy controls.
            for (int k = 0; k < numEasyControls; ++k)
            {
                add (Kind::easySlider, k, 2, LAYER_EASY_VALUE + k, nullptr, fader, fader, steps ({ 460 }, 53, k), { 32 },
                     0, 0, Size::frame);
                list.back().frames = 82;
            }
            for (int k = 0; k < numEasyControls; ++k)
                add (Kind::easyMenu, k, 2, LAYER_EASY_ASSIGN + k, nullptr, readout30x, nullptr, steps ({ 447 }, 53, k),
                     { 125 }, 52, 36, Size::given);
            add (Kind::layoutMenuButton, 0, 2, -1, nullptr, nullptr, nullptr, { 480 }, { 1 }, 80, 20, Size::given);

            // Page 3: the layer's EQ.
            add (Kind::eqScreen, 0, 3, -1, nullptr, nullptr, nullptr, { 736 }, { 35 }, 346, 122, Size::given);
            add (Kind::eqOnButton, 0, 3, LAYER_EQ, nullptr, smallSwitch, smallSwitch, { 493 }, { 36 }, 0, 0, Size::square);
            add (Kind::eqLowPassOnButton, 0, 3, LAYER_EQ + 13, nullptr, smallSwitch, smallSwitch, { 492 }, { 81 }, 0, 0, Size::square);
            add (Kind::eqLowPassKnob, 0, 3, LAYER_EQ + 14, nullptr, volumeStrip, volumeStrip, { 442 }, { 65 }, 0, 0, Size::square);
            add (Kind::eqHighPassOnButton, 0, 3, LAYER_EQ + 15, nullptr, smallSwitch, smallSwitch, { 492 }, { 125 }, 0, 0, Size::square);
            add (Kind::eqHighPassKnob, 0, 3, LAYER_EQ + 16, nullptr, volumeStrip, volumeStrip, { 442 }, { 109 }, 0, 0, Size::square);
            for (int b = 0; b < 3; ++b)
                add (Kind::eqBandOnButton, b, 3, LAYER_EQ + 1 + 4 * b, nullptr, smallSwitch, smallSwitch, { 545 },
                     steps ({ 36 }, 44, b), 0, 0, Size::square);
            for (int k = 0; k < 9; ++k)
                add (Kind::eqBandKnob, k, 3, eqBandKnobOffset (k), nullptr, eqBandKnobImage (k), eqBandKnobImage (k),
                     steps ({ 569 }, 55, k % 3), steps ({ 22 }, 44, k / 3), 0, 0, Size::square);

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
        const float s = ViewLayout::layoutFactor (scale);
        const int x = ViewLayout::sumOfTerms (item.x, s);
        const int y = ViewLayout::sumOfTerms (item.y, s) + (item.layerCorrected ? layerCorrection (scale, layerIndex) : 0);
        const auto image = item.sizeImage != nullptr && imageSize ? imageSize (item.sizeImage) : juce::Point<int>();

        switch (item.size)
        {
            case Size::square:       return { x, y, image.x, image.x };
            case Size::wholeImage:   return { x, y, image.x, image.y };
            case Size::imageHigh:    return { x, y, ViewLayout::scaled (item.w, s), image.y };
            case Size::frame:        return { x, y, image.x, item.frames > 0 ? image.y / item.frames : image.y };
            case Size::imagePlusTwo: return { x, y, image.x + 2, image.y + 2 };
            case Size::given:        break;
        }
        return { x, y, ViewLayout::scaled (item.w, s), ViewLayout::scaled (item.h, s) };
    }

    juce::Point<int> stripSize (float scale)
    {
        const float s = ViewLayout::layoutFactor (scale);
        return { ViewLayout::scaled (stripWidth, s), ViewLayout::scaled (stripHeight, s) };
    }

    ZoneBox zoneBox (int index)
    {
        if (index < 16)
            return { index / 2, index % 2, LAYER_ZONE_KEY_RANGE + index };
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

    int zoneLabelSlot (int zone)
    {
        return 2 * zoneRow (zone) + (zoneRight (zone) ? 1 : 0);
    }

    int eqBandKnobOffset (int slot) { return LAYER_EQ + 2 + 4 * (slot / 3) + slot % 3; }

    const char* eqBandKnobImage (int slot)
    {
        static const char* const images[3][2] { { "small_knob_vol_green_png", "small_knob_pan_green_png" },
                                                { "small_knob_vol_blue_png", "small_knob_pan_blue_png" },
                                                { "small_knob_vol_rose_png", "small_knob_pan_rose_png" } };
        return images[slot / 3][slot % 3 == 2 ? 1 : 0];
    }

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

    int tabOfPage (int page)
    {
        if (page == 0 || page == 1)
            return 0;
        return page >= 2 && page <= 4 ? page - 1 : -1;
    }
}
