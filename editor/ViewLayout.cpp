/*
 * Works out where the header controls and the layer strips lie at a given window scale. Base
 * values pass through scaled with the factor from layoutFactor, while image sizes come from the
 * caller's lookup and are used as they are. headerBounds picks a row of the header table, whose
 * shape decides how point, size and image make up the rectangle; a hit area calls it again for the
 * row it covers. The table is built once, at the first call of headerControls, and does not change
 * afterwards.
 */
#include "editor/ViewLayout.h"

namespace ViewLayout
{
    float layoutFactor (float scale)
    {
        return scale > 0.0f ? 2.0f * scale : 1.0f;
    }

    int scaled (float base, float s)
    {
        const float product = base * s;
        return (int) ((double) product + 0.5);
    }

    int sumOfTerms (const std::vector<float>& terms, float s)
    {
        int total = 0;
        // The cast in scaled cuts towards zero, so -3 at s = 1 would become int(-2.5) = -2.
        // Scaling the magnitude and then subtracting it gives -3.
        for (float t : terms)
            total += t < 0.0f ? -scaled (-t, s) : scaled (t, s);
        return total;
    }

    int repeated (float origin, float step, int i, float s)
    {
        // This can differ from rounding the sum: origin 105, step 165 and i = 3 at s = 1.25 give
        // 131 + 3 * 206 = 749, while 600 * 1.25 is 750.
        return scaled (origin, s) + i * scaled (step, s);
    }

    float windowScaleFor (double stored)
    {
        // An exact comparison works because the four scales are sums of powers of two, which float
        // and double both hold without rounding. NaN equals none of them and falls through to 0.5.
        for (const float scale : windowScales)
            if (stored == (double) scale)
                return scale;
        return 0.5f;
    }

    const std::array<HeaderControl, numHeaderRows>& headerControls()
    {
        // The rows must stand in the order of HeaderRow: headerBounds indexes the table by it, and
        // the related column names rows by the same numbers.
        static const std::array<HeaderControl, numHeaderRows> table { {
            { "masterVolumeKnob", Shape::knobCentre, "big_volume__137_frames_png", 778, 61, 0, 0, -1, "VOLUME" },
            { "muteButton", Shape::twoFrame, "icons_mute1_png", 795, 75, 0, 0, -1, "MUTE" },
            { "backScreenButton", Shape::fixed, nullptr, 810, 20, 240, 70, -1, nullptr },
            { "helpButton", Shape::twoFrame, "icons_user_guide2_png", 160, 72, 0, 0, -1, "GUIDE" },
            { "auditionButton", Shape::twoFrame, "icons_note1_png", 40, 72, 0, 0, -1, "TEST NOTE" },
            { "origButton", Shape::twoFrame, "key_Orig_png", 490, 60, 0, 0, -1, nullptr },
            { "editButton", Shape::twoFrame, "key_Edit_png", 491, 31, 0, 0, -1, nullptr },
            { "effectsPageButton", Shape::twoFrame, "key_Fx_png", 567, 60, 0, 0, -1, nullptr },
            { "layersPageButton", Shape::twoFrame, "key_Layers_png", 560, 31, 0, 0, -1, nullptr },
            { "managerPageButton", Shape::twoFrame, "key_Manager_png", 643, 31, 0, 0, -1, nullptr },
            { "multiPageButton", Shape::twoFrame, "key_MCP_short_png", 674, 60, 0, 0, -1, nullptr },
            { "statusLabel", Shape::fixed, nullptr, 287, 56, 200, 14, -1, nullptr },
            { "midiMonitorLabel", Shape::fixed, nullptr, 287, 36, 120, 14, -1, nullptr },
            { "bpmBox", Shape::fixed, "readout60_png", 353, 81, 60, 14, -1, nullptr },
            { "cpuLabel", Shape::fixed, nullptr, 421, 81, 70, 14, -1, nullptr },
            { "outputMeter", Shape::fixed, nullptr, 421, 39, 59, 8, -1, "OUTPUT" },
            { "tapButton", Shape::twoFrame, "tap_button_png", 284, 80, 0, 0, -1, nullptr },
            { "bankPrevButton", Shape::arrow, "arrowbigleft_png", 95, 57, 0, 0, -1, nullptr },
            { "bankNextButton", Shape::arrow, "arrowbigright_png", 110, 57, 0, 0, -1, nullptr },
            { "folderMenuButton", Shape::hitBelowLabel, nullptr, 0, 0, 0, 0, bankNameLabel, nullptr },
            { "bankNameLabel", Shape::fixed, nullptr, 125, 54, 150, 18, -1, "BANK" },
            { "presetPrevButton", Shape::arrow, "arrowbigleft_png", 242, 37, 0, 0, -1, nullptr },
            { "presetNextButton", Shape::arrow, "arrowbigright_png", 257, 37, 0, 0, -1, nullptr },
            { "presetMenuButton", Shape::hitBelowLabel, nullptr, 0, 0, 0, 0, presetNameLabel, nullptr },
            { "presetNameLabel", Shape::fixed, nullptr, 87, 33, 150, 18, -1, "PRESET" },
            { "controlMenuButton", Shape::hitAroundPicture, nullptr, 0, 0, 0, 0, controlMenuPicture, "MENU" },
            { "controlMenuPicture", Shape::wholeImage, "menuControlButton_png", 1060, 24, 0, 0, -1, nullptr },
            { "multiOutputLabel", Shape::imageHighLessFour, "readout60_png", 868, 87, 72, 0, -1, nullptr },
        } };
        return table;
    }

    juce::Rectangle<int> headerBounds (int row, float scale, const ImageSizeLookup& imageSize)
    {
        if (row < 0 || row >= numHeaderRows)
            return {};

        const auto& c = headerControls()[(size_t) row];
        const float s = layoutFactor (scale);
        const juce::Point<int> at (scaled (c.x, s), scaled (c.y, s));
        // A row without an image, or a call with an empty lookup, goes on with a size of 0 x 0.
        const auto image = c.image != nullptr && imageSize ? imageSize (c.image) : juce::Point<int>();

        switch (c.shape)
        {
            case Shape::knobCentre:
                // The image's width is the side of one frame, so its height plays no part. The
                // half is a whole number: a width of 65 starts 32 pixels left of the point.
                return { at.x - image.x / 2, at.y - image.x / 2, image.x, image.x };
            case Shape::twoFrame:
                return { at.x, at.y, image.x, image.y / 2 };
            case Shape::arrow:
                return { at.x, at.y, image.x, image.x };
            case Shape::wholeImage:
                return { at.x, at.y, image.x, image.y };
            case Shape::fixed:
                return { at.x, at.y, scaled (c.w, s), scaled (c.h, s) };
            case Shape::imageHighLessFour:
                return { at.x, at.y, scaled (c.w, s), image.y - 4 };
            // The call for the related row ends after one step, because the rows the table relates
            // to are fixed or wholeImage. A hit area related to itself would never return.
            case Shape::hitBelowLabel:
            {
                // The offsets are pixels, not base units: they stay at every scale.
                const auto label = headerBounds (c.related, scale, imageSize);
                return { label.getX(), label.getY() + 1, label.getWidth(), label.getHeight() + 5 };
            }
            case Shape::hitAroundPicture:
            {
                const auto picture = headerBounds (c.related, scale, imageSize);
                // Margin and growth are rounded separately, so the border can be uneven: at s =
                // 1.25 they are 3 and 5, which leaves 3 pixels on the left and 2 on the right.
                const int margin = scaled (2, s);
                const int grow = scaled (4, s);
                return { picture.getX() - margin, picture.getY() - margin, picture.getWidth() + grow,
                         picture.getHeight() + grow };
            }
        }

        return {};
    }

    juce::Rectangle<int> layerStripBounds (int layer, float scale)
    {
        const float s = layoutFactor (scale);
        // The step and the height are the same rounded number, so each strip ends where the next
        // begins. At s = 1 layer 1 starts at 105 + 165 = 270.
        return { 0, repeated (105, 165, layer, s), scaled (1110, s), scaled (165, s) };
    }
}
