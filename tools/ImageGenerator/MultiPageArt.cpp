/*
 * Turns the multi-control page's widget layout into painted background: the constructor does all
 * the measuring and draw only paints what it stored. The constructor first merges the widget
 * rectangles of each control into one column, then grows each column into a section and places the
 * separators and captions from the widgets' own positions. Those lists do not change afterwards,
 * so draw can be called repeatedly and gives the same picture. It paints sections first, then
 * separators, then captions, since each layer lies on the one before.
 */
#include "MultiPageArt.h"

#include "widgets/ArtStyle.h"
#include "PageArt.h"

namespace
{
    constexpr int margin = 10;        // between the widgets and their section's edge
    constexpr int titleHeight = 40;   // the band above the fader that carries the number
    constexpr int captionGap = 6;     // between a widget and its caption
    constexpr float corner = 12.0f;
    constexpr float titleFont = 22.0f;
    constexpr float captionFont = 17.0f;

    // The slot counts controls for faders and name fields, but slots across the whole page for the
    // other kinds.
    juce::Rectangle<int> at (MultiLayout::Kind kind, int slot, const MultiLayout::ImageSizeLookup& size)
    {
        return MultiLayout::bounds (MultiLayout::find (kind, slot), 1.0f, size);
    }
}

MultiPageArt::MultiPageArt (const MultiLayout::ImageSizeLookup& size)
{
    using MultiLayout::Kind;

    std::vector<juce::Rectangle<int>> columns ((size_t) MultiLayout::numControls);
    for (const auto& item : MultiLayout::items())
    {
        const auto r = MultiLayout::bounds (item, 1.0f, size);
        placed.push_back (r);
        // A fader or name field already carries its control's index; other items carry a page-wide
        // slot index that must be mapped to its control.
        const int c = item.kind == Kind::fader || item.kind == Kind::nameField ? item.slot
                                                                                 : MultiLayout::controlOf (item.slot);
        auto& column = columns[(size_t) c];
        // An empty rectangle marks a column that has no widget yet.
        column = column.isEmpty() ? r : column.getUnion (r);
    }

    for (int c = 0; c < MultiLayout::numControls; ++c)
    {
        const auto widgetsArea = columns[(size_t) c].expanded (margin);
        // withTop keeps the bottom edge, so the section grows upwards only: widgets from y 300 to
        // 900 give a section from 250 to 910.
        const auto section = widgetsArea.withTop (widgetsArea.getY() - titleHeight);
        sections.push_back (section);

        captions.push_back ({ "MULTI CONTROL " + juce::String (c + 1),
                              section.withHeight (titleHeight).reduced (margin, 0).translated (0, margin / 2),
                              juce::Justification::centredLeft, titleFont });

        // Under the name field, and between one slot's lines and the next
        // slot's knob.
        const auto name = at (Kind::nameField, c, size);
        int above = name.getBottom();
        for (int r = 0; r < MultiLayout::slotsPerControl; ++r)
        {
            // Page-wide slot index: with four slots per control, c = 2 and r = 1 give 9.
            const int k = c * MultiLayout::slotsPerControl + r;
            const auto knob = at (Kind::depthKnob, k, size);
            const auto onSwitch = at (Kind::slotSwitch, k, size);
            const auto lines = at (Kind::menuButton, k, size).getUnion (at (Kind::detailLine, k, size));

            // Halfway between the content above and the higher of knob and switch: 200 above, knob
            // at 230 and switch at 226 give 213.
            const int y = (above + juce::jmin (knob.getY(), onSwitch.getY())) / 2;
            separators.push_back ({ section.getX() + margin, y, section.getWidth() - 2 * margin, 2 });
            // Must follow the separator, which still needs the previous slot's bottom edge.
            above = lines.getBottom();

            // The slot's number and "DEPTH" on the free strip left of the knob.
            const auto left = juce::Rectangle<int>::leftTopRightBottom (section.getX() + margin, knob.getY(),
                                                                        knob.getX() - captionGap, knob.getBottom());
            captions.push_back ({ "SLOT " + juce::String (r + 1), left.withHeight (left.getHeight() / 2),
                                  juce::Justification::centredLeft, captionFont });
            captions.push_back ({ "DEPTH", left.withTrimmedTop (left.getHeight() / 2),
                                  juce::Justification::centredLeft, captionFont });

            // "HOLD" under the switch, down to the target lines.
            const auto hold = juce::Rectangle<int>::leftTopRightBottom (onSwitch.getX() - 2 * captionGap,
                                                                        onSwitch.getBottom() + 2,
                                                                        onSwitch.getRight() + 2 * captionGap,
                                                                        lines.getY() - 2);
            captions.push_back ({ "HOLD", hold, juce::Justification::centred, captionFont });
        }
    }
}

void MultiPageArt::draw (juce::Graphics& g) const
{
    for (const auto& section : sections)
    {
        const auto r = section.toFloat();
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The shadow reaches 2 pixels past the section and sits 3 lower, so it shows most below.
        g.fillRoundedRectangle (r.translated (0.0f, 3.0f).expanded (2.0f), corner + 2.0f);
        g.setColour (Palette::panelEdge);
        g.fillRoundedRectangle (r, corner);
        g.setGradientFill (juce::ColourGradient (Palette::panel, 0.0f, r.getY(), Palette::panelInner, 0.0f,
                                                 r.getBottom(), false));
        // The 2 pixel inset leaves the edge colour visible as a rim.
        g.fillRoundedRectangle (r.reduced (2.0f), corner - 1.5f);

        // The title band with an amber mark under its start.
        const auto band = r.reduced (2.0f).withHeight ((float) titleHeight);
        g.setColour (Palette::panelInner);
        g.fillRect (band.reduced (corner, 4.0f));
        g.setColour (Palette::amber);
        g.fillRect (band.getX() + corner, band.getBottom() - 4.0f, 48.0f, 3.0f);
    }

    for (const auto& line : separators)
    {
        g.setColour (Palette::engravedDark);
        // The separator's 2 pixel height is split into a dark row and a light row beneath it,
        // which makes it look engraved.
        g.fillRect (line.withHeight (1));
        g.setColour (Palette::engravedLight);
        g.fillRect (line.withHeight (1).translated (0, 1));
    }

    for (const auto& caption : captions)
    {
        // The font height also tells titles from slot captions, so a title stored with another
        // height would be drawn dim.
        g.setColour (caption.fontHeight == titleFont ? Palette::textLight : Palette::textDim);
        g.setFont (boldFont (caption.fontHeight));
        g.drawText (caption.text, caption.box, caption.justification, false);
    }
}
