#pragma once

#include "editor/LayoutTable.h"

// Where a layer strip's controls sit, as data: the strip builds its header and
// its five layer pages from this table, and the image generator draws the page
// panels and the header art around the same rectangles.
//
// Positions are relative to the strip, in base units (the window at scale
// 0.5). A coordinate is a sum of base terms, each scaled and rounded by itself:
// a row of like controls is its origin plus one term per step, so neighbours
// stay the same whole number of pixels apart at every scale.
namespace StripLayout
{
    constexpr int numPages = 5;
    constexpr int numZones = 10;
    constexpr int numZoneBoxes = 40;
    constexpr int numEasyControls = 12;
    constexpr int numMidiFilters = 8;
    constexpr int numPageTabs = 4;
    constexpr int noPage = -1; // the header, shown on every page

    // The strip's size in base units; its place is the main view's.
    constexpr float stripWidth = 1110, stripHeight = 165;

    enum class Kind
    {
        // header and mixer
        instrumentIcon,   // slot 0: where every colour and gray icon picture lies
        iconButton,       // slot 0: "toEditorIcon"; slot 1: "missingPluginIcon"
        pluginMenu,
        prevProgramButton,
        nextProgramButton,
        programMenu,
        prevBankButton,
        nextBankButton,
        bankMenu,
        volumeKnob,
        panKnob,
        sendKnob,         // slot 0..3
        sendPreButton,    // slot 0..3
        onButton,
        soloButton,
        editorButton,
        midiChannelMenu,
        outputMenu,       // the multi-output plug-in's only: the layer's output bus
        pageTab,          // slot 0..3: instrument, Easy, EQ, MIDI
        instrumentPanelButton,
        extraPanelButton,

        pagePanel,        // slot = page (0, 1, 3, 4): the page's background picture

        // page 0: ranges and transpose
        keyRangeLabel,
        keyRangeBox,      // slot 0 low, 1 high
        velocityRangeLabel,
        velocityRangeBox, // slot 0 low, 1 high
        transposeLabel,
        transposeBox,
        transposeDownButton,
        transposeUpButton,

        // page 1: trigger zones
        zoneBox,          // slot = index into the strip's zoneRangeBoxes
        zoneLabel,        // slot = screen order: left, right of each row
        zoneSwitch,       // slot = zone

        // page 2: Easy controls
        easySlider,       // slot 0..11
        easyMenu,         // slot 0..11
        layoutMenuButton,

        // page 3: EQ
        eqScreen,
        eqOnButton,
        eqLowPassOnButton,
        eqLowPassKnob,
        eqHighPassOnButton,
        eqHighPassKnob,
        eqBandOnButton,   // slot = band
        eqBandKnob,       // slot 3 b + 0 frequency, + 1 bandwidth, + 2 gain

        // page 4: MIDI filters
        midiFilterButton, // slot 0..7
        userCCMenu        // slot 0, 1
    };

    // An item: its kind, slot, text (a caption's) and placement, which names
    // the image it draws with and the one its size follows by its rule.
    struct Item : LayoutTable::ItemBase<Kind>
    {
        int page = noPage;            // noPage for the header
        int offset = -1;              // the bound layer offset, -1 for none
        bool layerCorrected = false;  // the layer correction moves its top
        bool multiOutputOnly = false; // only the multi-output plug-in's strips have it
    };

    // Every control of the strip: the header in order of creation, then the
    // page panels and the pages' controls.
    const std::vector<Item>& items();

    const Item& find (Kind kind, int slot = 0);

    // The small adjustment, in pixels, of the header menus' tops that the
    // strips of the lower layers get at the middle window sizes.
    int layerCorrection (float scale, int layerIndex);

    // An item's bounds at the window scale; imageSize gives an image's size as
    // the strip holds it at that scale.
    using ImageSizeLookup = LayoutTable::ImageSizeLookup;
    juce::Rectangle<int> bounds (const Item& item, float scale, int layerIndex, const ImageSizeLookup& imageSize);

    // The strip's own size at the window scale.
    juce::Point<int> stripSize (float scale);

    // Where zone box i of the strip's zoneRangeBoxes belongs: its zone
    // (0..9), its field (0 key low, 1 key high, 2 velocity low, 3 velocity
    // high) and its layer offset.
    struct ZoneBox
    {
        int zone, field, offset;
    };
    ZoneBox zoneBox (int index);

    // The caption of zone z and the screen slot of its caption.
    const char* zoneCaption (int zone);
    int zoneLabelSlot (int zone);

    // The layer offset of EQ band knob slot k, and its knob image.
    int eqBandKnobOffset (int slot);
    const char* eqBandKnobImage (int slot);

    // The page background of a page, nullptr for the Easy page (none).
    const char* pagePanelImage (int page);

    // The tab that a page lights.
    int tabOfPage (int page);

    // The header's right edge in base units: left of it lies everything a
    // strip shows away from the layers page.
    constexpr float headerRight = 438;
}
