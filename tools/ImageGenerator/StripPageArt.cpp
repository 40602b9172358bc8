#include "StripPageArt.h"

#include "widgets/ArtStyle.h"
#include "widgets/RaisedPanel.h"

#include "editor/ViewLayout.h"

namespace
{
    using StripLayout::Kind;

    constexpr int margin = 14;     // between the outermost widgets and a section's edge
    constexpr int gap = 8;         // between a caption and the widget it names
    constexpr float corner = 10.0f;
    constexpr float captionFont = 19.0f;
    constexpr float smallFont = 15.0f;
    constexpr float eqColumnFont = 20.0f;
    // A knob's rings are open at the bottom: its drawing ends this far down
    // its square.
    constexpr float knobInkDepth = 0.85f;
    constexpr int panelWidth = 1300, panelHeight = 282;

    juce::Rectangle<int> unionOf (std::initializer_list<juce::Rectangle<int>> rects)
    {
        juce::Rectangle<int> area;
        for (const auto& r : rects)
            area = area.isEmpty() ? r : area.getUnion (r);
        return area;
    }

    juce::Rectangle<int> rightOf (juce::Rectangle<int> widget, int width)
    {
        return { widget.getRight() + gap, widget.getY(), width, widget.getHeight() };
    }

    juce::Rectangle<int> above (juce::Rectangle<int> widget, int height)
    {
        return { widget.getX(), widget.getY() - gap / 2 - height, widget.getWidth(), height };
    }

    juce::Rectangle<int> below (juce::Rectangle<int> widget, int height)
    {
        return { widget.getX(), widget.getBottom() + 2, widget.getWidth(), height };
    }

    // How far a bitmap-font caption reaches at the largest window: its
    // glyphs are 24 pixels wide, packed 17 apart, each cut to 22.
    int glyphCaptionWidth (const char* text)
    {
        const int n = (int) juce::String (text).length();
        return n > 0 ? (n - 1) * 17 + 22 : 0;
    }

    void addSection (StripPageArt::Picture& p, juce::Rectangle<int> area, juce::Rectangle<int> limit)
    {
        p.sections.push_back (area.expanded (margin).getIntersection (limit));
    }

    // The two buttons that choose between the range page and the zone panel,
    // each named over it: the zone panel's switches stand close to their right.
    void addPanelSelector (StripPageArt::Picture& p, juce::Rectangle<int> mainButton, juce::Rectangle<int> zoneButton,
                           juce::Rectangle<int> limit)
    {
        const auto mainCaption = above (mainButton, 22).expanded (22, 0);
        const auto zoneCaption = above (zoneButton, 22).expanded (22, 0);
        p.captions.push_back ({ "MAIN", mainCaption, juce::Justification::centred, smallFont });
        p.captions.push_back ({ "ZONES", zoneCaption, juce::Justification::centred, smallFont });
        addSection (p, unionOf ({ mainButton, zoneButton, mainCaption, zoneCaption }), limit);
    }

    // The page area's frame: a light edge round a panel that darkens downwards.
    void drawFrame (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (Palette::panelEdge);
        g.fillRoundedRectangle (r, corner);
        g.setGradientFill (juce::ColourGradient (Palette::panelInner, 0.0f, r.getY(), Palette::backgroundBottom, 0.0f,
                                                 r.getBottom(), false));
        g.fillRoundedRectangle (r.reduced (2.0f), corner - 1.0f);
    }
}

StripPageArt::StripPageArt (const StripLayout::ImageSizeLookup& imageSizeAtFullScale)
    : size (imageSizeAtFullScale), pages ((size_t) StripLayout::numPages)
{
    buildRangePage();
    buildZonePage();
    buildEqPage();
    buildMidiPage();

    for (int p = 0; p < StripLayout::numPages; ++p)
    {
        if (StripLayout::pagePanelImage (p) == nullptr)
            continue;
        const auto origin = pageArea (p).getPosition();
        for (const auto& item : StripLayout::items())
            if (item.page == p && item.kind != Kind::pagePanel)
                pages[(size_t) p].widgets.push_back (StripLayout::bounds (item, 1.0f, 0, size) - origin);
        // The panel buttons of the zone panel are the range page's.
        if (p == 1)
            for (auto kind : { Kind::instrumentPanelButton, Kind::extraPanelButton })
                pages[1].widgets.push_back (at (kind) - origin);
    }
}

juce::Rectangle<int> StripPageArt::at (Kind kind, int slot) const
{
    return StripLayout::bounds (StripLayout::find (kind, slot), 1.0f, 0, size);
}

juce::Rectangle<int> StripPageArt::pageArea (int pageNumber) const
{
    return at (Kind::pagePanel, pageNumber);
}

juce::Rectangle<int> StripPageArt::pageFrame() const
{
    // As high as the header's frame, as wide as the page backgrounds.
    const auto stripSize = StripLayout::stripSize (1.0f);
    const auto panel = pageArea (0);
    return { panel.getX(), 4, panelWidth, stripSize.y - 8 };
}

juce::Rectangle<int> StripPageArt::pageLimit (int pageNumber) const
{
    return (pageFrame() - pageArea (pageNumber).getPosition()).reduced (4).getIntersection ({ 0, 0, panelWidth, panelHeight });
}

//==============================================================================
void StripPageArt::buildRangePage()
{
    auto& p = pages[0];
    const auto origin = pageArea (0).getPosition();
    const auto limit = pageLimit (0);
    const auto local = [&] (Kind kind, int slot = 0) { return at (kind, slot) - origin; };

    // Which panel the instrument tab shows: this page or the trigger zones.
    addPanelSelector (p, at (Kind::instrumentPanelButton) - origin, at (Kind::extraPanelButton) - origin, limit);

    // The key and velocity ranges: the widgets caption themselves; each box
    // says which end of the range it holds.
    const auto caption = [&] (Kind kind) {
        const auto r = local (kind);
        return r.withWidth (glyphCaptionWidth (StripLayout::find (kind).text));
    };
    juce::Rectangle<int> ranges;
    for (auto [label, box] : { std::pair { Kind::keyRangeLabel, Kind::keyRangeBox },
                               std::pair { Kind::velocityRangeLabel, Kind::velocityRangeBox } })
    {
        ranges = ranges.isEmpty() ? caption (label) : ranges.getUnion (caption (label));
        for (int i = 0; i < 2; ++i)
        {
            const auto endCaption = below (local (box, i), 20);
            p.captions.push_back ({ i == 0 ? "LOW" : "HIGH", endCaption, juce::Justification::centred, smallFont });
            ranges = ranges.getUnion (endCaption);
        }
    }
    addSection (p, ranges, limit);

    const auto transpose = local (Kind::transposeBox);
    const auto semitones = below (transpose, 20);
    p.captions.push_back ({ "SEMITONES", semitones, juce::Justification::centred, smallFont });
    addSection (p, unionOf ({ caption (Kind::transposeLabel), transpose, semitones }), limit);
}

void StripPageArt::buildZonePage()
{
    auto& p = pages[1];
    const auto origin = pageArea (1).getPosition();
    const auto limit = pageLimit (1);
    const auto local = [&] (Kind kind, int slot = 0) { return at (kind, slot) - origin; };

    addPanelSelector (p, at (Kind::instrumentPanelButton) - origin, at (Kind::extraPanelButton) - origin, limit);

    // Each group of zones: column headings over its switches and its key and
    // velocity boxes. Box i of a group's first row: key low of zone 0 or 4.
    for (int group = 0; group < 2; ++group)
    {
        const int firstZone = 4 * group;
        const auto box = [&] (int field) {
            const int i = field < 2 ? 2 * firstZone + field : 16 + 2 * firstZone + field - 2;
            return local (Kind::zoneBox, i);
        };
        const auto onSwitch = local (Kind::zoneSwitch, firstZone);
        const int headingHeight = 22;
        p.captions.push_back ({ "ON", above (onSwitch, headingHeight).expanded (6, 0), juce::Justification::centred,
                                smallFont });
        p.captions.push_back ({ "KEY", above (box (0).getUnion (box (1)), headingHeight), juce::Justification::centred,
                                smallFont });
        p.captions.push_back ({ "VELOCITY", above (box (2).getUnion (box (3)), headingHeight),
                                juce::Justification::centred, smallFont });

        juce::Rectangle<int> area = above (onSwitch, headingHeight);
        const int lastZone = group == 0 ? 8 : 9;
        for (int z : { firstZone, firstZone + 3, lastZone })
            area = area.getUnion (local (Kind::zoneSwitch, z));
        area = area.getUnion (box (3).withY (local (Kind::zoneSwitch, lastZone).getY()));
        addSection (p, area, limit);
    }
}

void StripPageArt::buildEqPage()
{
    auto& p = pages[3];
    const auto origin = pageArea (3).getPosition();
    const auto local = [&] (Kind kind, int slot = 0) { return at (kind, slot) - origin; };

    // The EQ's own switch and the pass filters' switches, named between them
    // and the band switches.
    const auto bandSwitch = local (Kind::eqBandOnButton, 0);
    const struct { Kind kind; const char* text; } switches[] { { Kind::eqOnButton, "ON" },
                                                               { Kind::eqLowPassOnButton, "LP" },
                                                               { Kind::eqHighPassOnButton, "HP" } };
    for (const auto& s : switches)
    {
        const auto r = local (s.kind);
        p.captions.push_back ({ s.text,
                                juce::Rectangle<int>::leftTopRightBottom (r.getRight() + gap / 2, r.getY(),
                                                                          bandSwitch.getX() - 2, r.getBottom()),
                                juce::Justification::centredLeft, captionFont, Caption::Tone::light });
    }

    // What each column sets, under the last band's knobs. The knobs fill the
    // page's height, so the names stand in the open foot of the last row's
    // rings, where the rings leave room, and the page's frame holds them.
    const char* const columns[] { "FREQ", "Q", "GAIN" };
    for (int k = 0; k < 3; ++k)
    {
        const auto knob = local (Kind::eqBandKnob, 6 + k);
        const int top = knob.getY() + juce::roundToInt ((float) knob.getHeight() * knobInkDepth);
        p.captions.push_back ({ columns[k], { knob.getX() - gap, top, knob.getWidth() + 2 * gap, 22 },
                                juce::Justification::centred, eqColumnFont, Caption::Tone::light });
    }

    // The controls stand straight on the page, with no field of their own:
    // the first band's knobs reach above this background's top, and only the
    // strip's page frame, which runs up round the tab row, holds them.
    const auto screen = local (Kind::eqScreen);
    p.wells.push_back (screen.expanded (4));
    const int gainRight = local (Kind::eqBandKnob, 2).getRight();
    p.separators.push_back ({ (gainRight + screen.getX()) / 2, 16, 2, panelHeight - 32 });
}

void StripPageArt::buildMidiPage()
{
    auto& p = pages[4];
    const auto origin = pageArea (4).getPosition();
    const auto limit = pageLimit (4);
    const auto local = [&] (Kind kind, int slot = 0) { return at (kind, slot) - origin; };

    const char* const names[StripLayout::numMidiFilters] { "PROGRAM CHANGE", "BANK SELECT", "PITCH WHEEL", "MOD WHEEL",
                                                           "AFTERTOUCH",     "SUSTAIN",     "USER CC 1",   "USER CC 2" };
    const auto menu1 = local (Kind::userCCMenu, 0);
    const auto column2 = local (Kind::midiFilterButton, 4);
    juce::Rectangle<int> area;
    for (int i = 0; i < StripLayout::numMidiFilters; ++i)
    {
        const auto button = local (Kind::midiFilterButton, i);
        // The first column's names end before the controller menus.
        const int right = i < 4 ? menu1.getX() - gap : panelWidth - 24;
        const auto caption = juce::Rectangle<int>::leftTopRightBottom (button.getRight() + gap, button.getY(), right,
                                                                       button.getBottom());
        p.captions.push_back ({ names[i], caption, juce::Justification::centredLeft, smallFont });
        area = unionOf ({ area.isEmpty() ? button : area, button, caption });
    }

    const auto first = local (Kind::midiFilterButton, 0);
    const auto heading = juce::Rectangle<int> (first.getX(), first.getY() - gap / 2 - 24, column2.getX() - first.getX(), 24);
    p.captions.push_back ({ "BLOCK", heading, juce::Justification::centredLeft, captionFont });

    const auto menus = menu1.getUnion (local (Kind::userCCMenu, 1));
    const auto menuHeading = above (menu1, 22);
    p.captions.push_back ({ "CONTROLLERS", menuHeading, juce::Justification::centred, smallFont });
    addSection (p, unionOf ({ area, heading, menus, menuHeading }), limit);

    // The empty left end names the page.
    p.captions.push_back ({ "MIDI", { 40, 40, first.getX() - 80, 60 }, juce::Justification::centredLeft, 34.0f,
                            Caption::Tone::title });
}

//==============================================================================
StripPageArt::Picture StripPageArt::header (bool layersPage) const
{
    Picture p;
    const auto stripSize = StripLayout::stripSize (1.0f);
    const int headerRight = ViewLayout::scaled (StripLayout::headerRight, 2.0f);

    p.sections.push_back ({ 8, 4, headerRight - 12, stripSize.y - 8 });

    // The layer's switches, named to their right.
    const struct { Kind kind; const char* text; } switches[] { { Kind::onButton, "ON" },
                                                               { Kind::soloButton, "SOLO" },
                                                               { Kind::editorButton, "EDIT" } };
    const int menuLeft = at (Kind::programMenu).getX();
    for (const auto& s : switches)
    {
        const auto r = at (s.kind);
        p.captions.push_back ({ s.text, juce::Rectangle<int>::leftTopRightBottom (r.getRight() + gap, r.getY(),
                                                                                  menuLeft - gap, r.getBottom()),
                                juce::Justification::centredLeft, captionFont });
    }

    // The knobs, named over their tops; a send's name stops at its pre-fader switch.
    for (int k = 0; k < 4; ++k)
    {
        const auto knob = at (Kind::sendKnob, k);
        const auto pre = at (Kind::sendPreButton, k);
        p.captions.push_back ({ "FX" + juce::String (k + 1),
                                juce::Rectangle<int>::leftTopRightBottom (knob.getX(), knob.getY() - 24, pre.getX() - 2,
                                                                          knob.getY() - 2),
                                juce::Justification::centredRight, smallFont });
    }
    for (auto [kind, text] : { std::pair { Kind::panKnob, "PAN" }, std::pair { Kind::volumeKnob, "VOLUME" } })
    {
        const auto knob = at (kind);
        p.captions.push_back ({ text, { knob.getX() - 10, knob.getY() - 24, knob.getWidth() + 20, 22 },
                                juce::Justification::centred, smallFont });
    }

    const auto channel = at (Kind::midiChannelMenu);
    // It stops where the plug-in's output selector begins.
    const auto channelCaption = rightOf (channel, 120).withRight (at (Kind::outputMenu).getX() - gap);
    p.captions.push_back ({ "MIDI CH", channelCaption, juce::Justification::centredLeft, smallFont });

    // The icon sits in a recess.
    p.wells.push_back (at (Kind::instrumentIcon).expanded (4));

    if (layersPage)
    {
        const char* const tabNames[StripLayout::numPageTabs] { "MAIN", "EASY", "EQ", "MIDI" };
        for (int k = 0; k < StripLayout::numPageTabs; ++k)
            p.captions.push_back ({ tabNames[k], rightOf (at (Kind::pageTab, k), 90), juce::Justification::centredLeft,
                                    captionFont });
    }

    for (const auto& item : StripLayout::items())
        if (item.page == StripLayout::noPage && (layersPage || item.kind != Kind::pageTab))
            p.widgets.push_back (StripLayout::bounds (item, 1.0f, 0, size));
    return p;
}

//==============================================================================
void StripPageArt::drawPicture (juce::Graphics& g, const Picture& p)
{
    for (const auto& section : p.sections)
        RaisedPanel::draw (g, section.toFloat(), juce::jmin (corner, (float) section.getHeight() / 3.0f), 1.0f, true);

    for (const auto& well : p.wells)
    {
        g.setColour (Palette::wellEdge);
        g.fillRoundedRectangle (well.toFloat(), 6.0f);
        g.setColour (Palette::well);
        g.fillRoundedRectangle (well.toFloat().reduced (1.5f), 5.0f);
    }

    for (const auto& line : p.separators)
    {
        const bool across = line.getWidth() > line.getHeight();
        g.setColour (Palette::engravedDark);
        g.fillRect (across ? line.withHeight (1) : line.withWidth (1));
        g.setColour (Palette::engravedLight);
        g.fillRect (across ? line.withTrimmedTop (1) : line.withTrimmedLeft (1));
    }

    for (const auto& caption : p.captions)
    {
        g.setFont (boldFont (caption.fontHeight));
        g.setColour (caption.tone == Caption::Tone::title ? Palette::textLight.withAlpha (0.35f)
                     : caption.tone == Caption::Tone::light ? Palette::textLight
                                                            : Palette::textDim);
        g.drawFittedText (caption.text, caption.box, caption.justification, 1, 0.8f);
    }
}

void StripPageArt::drawPage (juce::Graphics& g, int pageNumber) const
{
    // The part of the strip's page frame that the background covers, pixel
    // for pixel as the layers page draws it behind: no seam where it begins.
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, panelWidth, panelHeight);
        g.setOrigin (-pageArea (pageNumber).getPosition());
        drawFrame (g, pageFrame().toFloat());
    }

    drawPicture (g, pages[(size_t) pageNumber]);
}

void StripPageArt::drawHeaders (juce::Graphics& g, bool layersPage) const
{
    const auto picture = header (layersPage);
    for (int layer = 0; layer < 4; ++layer)
    {
        const auto strip = ViewLayout::layerStripBounds (layer, 1.0f);
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (strip.getPosition());
        // The page area's frame round the tab row and the layer page under
        // it, whose backgrounds continue it; the Easy page, which has none,
        // stands on it as it is.
        if (layersPage)
            drawFrame (g, pageFrame().toFloat());
        drawPicture (g, picture);

        // The layer's number, left of its switches.
        const auto on = at (Kind::onButton);
        g.setFont (boldFont (40.0f));
        g.setColour (Palette::amber.withAlpha (0.8f));
        g.drawText (juce::String (layer + 1), juce::Rectangle<int> (14, on.getBottom() + 30, on.getX() - 20, 60),
                    juce::Justification::centred, false);
    }
}
