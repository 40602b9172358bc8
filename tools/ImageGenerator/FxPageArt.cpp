#include "FxPageArt.h"

#include "widgets/ArtStyle.h"
#include "PageArt.h"

namespace
{
    constexpr int margin = 12;       // between the outermost widgets and a frame's edge
    constexpr int gap = 6;           // between a caption and the widget it names
    constexpr float corner = 12.0f;
    constexpr int captionHeight = 28;

    using FxLayout::Kind;

    juce::Rectangle<int> at (Kind kind, int unit, int slot, const FxLayout::ImageSizeLookup& size)
    {
        return FxLayout::bounds (FxLayout::find (kind, unit, slot), 1.0f, size);
    }

    juce::Rectangle<int> unionOfUnit (int unit, const FxLayout::ImageSizeLookup& size)
    {
        juce::Rectangle<int> area;
        // The frames are the same on both deliverables' pages: the plug-in's
        // output menus fit inside a unit's frame as its other widgets make it.
        for (const auto& item : FxLayout::items())
            if (item.unit == unit && ! FxLayout::isMultiOutputOnly (item.kind))
            {
                const auto r = FxLayout::bounds (item, 1.0f, size);
                area = area.isEmpty() ? r : area.getUnion (r);
            }
        return area;
    }
}

FxPageArt::FxPageArt (const FxLayout::ImageSizeLookup& size)
{
    for (const auto& item : FxLayout::items())
        placed.push_back (FxLayout::bounds (item, 1.0f, size));

    // The top units' switches begin at the header's lower edge: their frames
    // start just below it.
    const int lowestTop = PageArt::headerHeight + 2;

    for (int u = 0; u < FxLayout::numUnits; ++u)
    {
        auto frame = unionOfUnit (u, size).expanded (margin);
        units[(size_t) u] = frame.withTop (juce::jmax (frame.getY(), lowestTop));

        // The unit's name beside its switch, up to its first level knob.
        const auto onSwitch = at (Kind::onSwitch, u, 0, size);
        const auto volume = at (Kind::levelKnob, u, 0, size);
        captions.push_back ({ "EFFECT " + juce::String (u + 1),
                              juce::Rectangle<int>::leftTopRightBottom (onSwitch.getRight() + 2 * gap, onSwitch.getY(),
                                                                        volume.getX() - gap, onSwitch.getBottom()),
                              juce::Justification::centredLeft });

        // "TYPE" over the menu.
        const auto menu = at (Kind::typeMenu, u, 0, size);
        captions.push_back ({ "TYPE", { menu.getX(), menu.getY() - gap - captionHeight, menu.getWidth(), captionHeight },
                              juce::Justification::centred });

        // Between the level row (knobs and their captions) and the effect knobs.
        int levelBottom = 0;
        for (int k = 0; k < 3; ++k)
            levelBottom = juce::jmax (levelBottom, at (Kind::levelCaption, u, k, size).getBottom(),
                                      at (Kind::levelKnob, u, k, size).getBottom());
        const int effectsTop = at (Kind::effectKnob, u, 0, size).getY();
        const auto& f = units[(size_t) u];
        separators.push_back ({ f.getX() + margin, (levelBottom + effectsTop) / 2 - 1, f.getWidth() - 2 * margin, 2 });
    }

    // The master EQ: its widgets and, above the band knobs, a row of headings.
    const int masterEq = FxLayout::masterEq;
    const auto band1 = [&] (int k) { return at (Kind::eqKnob, masterEq, k, size); };
    const int headingTop = band1 (0).getY() - gap - captionHeight;
    eq = unionOfUnit (masterEq, size).expanded (margin).withTop (headingTop - margin / 2);

    const auto lowPassKnob = at (Kind::eqKnob, masterEq, 9, size);
    const auto bandSwitch = at (Kind::eqSwitch, masterEq, 1, size);
    captions.push_back ({ "MASTER EQ",
                          juce::Rectangle<int>::leftTopRightBottom (lowPassKnob.getX(), headingTop,
                                                                    bandSwitch.getRight(), headingTop + captionHeight),
                          juce::Justification::centredLeft });
    const char* const columns[] { "FREQ", "Q", "GAIN" };
    for (int k = 0; k < 3; ++k)
        captions.push_back ({ columns[k], band1 (k).withY (headingTop).withHeight (captionHeight),
                              juce::Justification::centred });

    // The names of the EQ's own switch and the pass filters' switches, between
    // them and the band switches.
    const struct { int slot; const char* text; } switchNames[] { { 0, "ON" }, { 4, "LP" }, { 5, "HP" } };
    for (const auto& s : switchNames)
    {
        const auto r = at (Kind::eqSwitch, masterEq, s.slot, size);
        captions.push_back ({ s.text,
                              juce::Rectangle<int>::leftTopRightBottom (r.getRight() + gap, r.getY(),
                                                                        bandSwitch.getX() - gap / 2, r.getBottom()),
                              juce::Justification::centredLeft });
    }

    const auto screen = at (Kind::eqScreen, masterEq, 0, size);
    screenWell = screen.expanded (4);

    // Between the band knobs and the curve.
    const int gainRight = at (Kind::eqKnob, masterEq, 2, size).getRight();
    separators.push_back ({ (gainRight + screenWell.getX()) / 2 - 1, eq.getY() + margin, 2, eq.getHeight() - 2 * margin });
}

void FxPageArt::draw (juce::Graphics& g) const
{
    std::vector<juce::Rectangle<int>> frames (units.begin(), units.end());
    frames.push_back (eq);

    for (const auto& frame : frames)
    {
        const auto r = frame.toFloat();
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (r.translated (0.0f, 3.0f).expanded (2.0f, 0.0f), corner + 2.0f);
        g.setColour (Palette::panelEdge);
        g.fillRoundedRectangle (r, corner);
        g.setGradientFill (juce::ColourGradient (Palette::panel, 0.0f, r.getY(), Palette::panelInner, 0.0f,
                                                 r.getBottom(), false));
        g.fillRoundedRectangle (r.reduced (2.0f), corner - 1.5f);
    }

    for (const auto& line : separators)
    {
        const bool across = line.getWidth() > line.getHeight();
        g.setColour (Palette::engravedDark);
        g.fillRect (across ? line.withHeight (1) : line.withWidth (1));
        g.setColour (Palette::engravedLight);
        g.fillRect (across ? line.withTrimmedTop (1) : line.withTrimmedLeft (1));
    }

    const auto well = screenWell.toFloat();
    g.setColour (Palette::wellEdge);
    g.fillRoundedRectangle (well, 6.0f);
    g.setColour (Palette::well);
    g.fillRoundedRectangle (well.reduced (1.5f), 5.0f);

    g.setFont (boldFont (captionFontHeight));
    for (const auto& caption : captions)
    {
        g.setColour (caption.text.startsWith ("EFFECT") || caption.text == "MASTER EQ" ? Palette::textLight.withAlpha (0.7f)
                                                                                       : Palette::textDim);
        g.drawFittedText (caption.text, caption.box, caption.justification, 1, 0.8f);
    }
}
