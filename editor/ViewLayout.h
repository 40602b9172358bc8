#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

// Where the main view's controls sit, as data: the view places its widgets
// from these tables and the image generator draws the page art around the
// same rectangles, so a caption always sits at its control, at every scale.
//
// Positions are base values in the units of the smallest window (scale 0.5).
// The layout factor s is twice the window scale; a base value b becomes
// int(b * s + 0.5), each coordinate and size rounded by itself.
namespace ViewLayout
{
    // 2 x scale, or 1 when the scale is not above 0.
    float layoutFactor (float scale);

    // int(b * s + 0.5): the product in single precision, 0.5 added in double.
    int scaled (float base, float s);

    // The i-th of a row of like controls: the origin and the step are each
    // rounded by themselves, so repeated controls never drift apart.
    int repeated (float origin, float step, int i, float s);

    // A coordinate written as a sum of base terms (an origin and the steps of
    // a row of like widgets): each term rounded by itself, then added. A
    // negative term is subtracted the same way.
    int sumOfTerms (const std::vector<float>& terms, float s);

    // The first item of a page's layout table that matches.
    template <typename Item, typename Match>
    const Item& findItem (const std::vector<Item>& items, Match matches)
    {
        for (const auto& item : items)
            if (matches (item))
                return item;
        jassertfalse;
        return items.front();
    }

    // The four window sizes the editor offers: 100 %, 125 %, 150 % and 200 %.
    constexpr std::array<float, 4> windowScales { 0.5f, 0.625f, 0.75f, 1.0f };

    // The scale the editor opens at for a stored value: the value itself when
    // it is one of the four, otherwise 0.5. Anything else would scale every
    // image by it, and a stray 10 asks for gigabytes of pixels.
    float windowScaleFor (double stored);

    // How a header control takes its size from its image.
    enum class Shape
    {
        knobCentre,    // a square frame of the strip's width, centred on the point
        twoFrame,      // image width x half its height, top-left at the point
        arrow,         // a square of the image's width, top-left at the point
        wholeImage,    // the whole image, top-left at the point
        fixed,         // the rectangle as given
        hitBelowLabel, // the related label's rectangle, 1 pixel lower and 5 taller
        hitAroundPicture, // the related picture grown by 2 s left and up, 4 s wider and taller
        imageHighLessFour // w base units wide, the image's height less 4 pixels high
    };

    // The header strip shared by the four front pages, in order of creation.
    enum HeaderRow
    {
        masterVolumeKnob, muteButton, backScreenButton, helpButton, auditionButton, origButton, editButton,
        effectsPageButton, layersPageButton, managerPageButton, multiPageButton, statusLabel, midiMonitorLabel,
        bpmBox, cpuLabel, outputMeter, tapButton, bankPrevButton, bankNextButton, folderMenuButton, bankNameLabel,
        presetPrevButton, presetNextButton, presetMenuButton, presetNameLabel, controlMenuButton,
        controlMenuPicture,
        multiOutputLabel, // the multi-output plug-in's "MULTI", over the back panel's button
        numHeaderRows
    };

    struct HeaderControl
    {
        const char* member;  // the view's member it places
        Shape shape;
        const char* image;   // the image it is drawn with or sized by; nullptr for none
        float x, y, w, h;    // base units; w and h only for fixed rectangles
        int related;         // the row a hit area covers, else -1
        const char* caption; // what the panel art writes beside it, nullptr for nothing
    };

    const std::array<HeaderControl, numHeaderRows>& headerControls();

    // An image's size as the view holds it at the window scale.
    using ImageSizeLookup = std::function<juce::Point<int> (const char* imageName)>;

    // A header control's bounds at the window scale.
    juce::Rectangle<int> headerBounds (int row, float scale, const ImageSizeLookup& imageSize);

    // The four layer strips lie below the header, one above the other.
    juce::Rectangle<int> layerStripBounds (int layer, float scale);
}
