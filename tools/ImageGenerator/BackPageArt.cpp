/*
 * Works out the back panel's cards from the layout table once, in the constructor, and paints them
 * later in draw, which changes no state. Each section's field is the union of its items'
 * rectangles plus a margin, with a heading strip attached on its left. The header's height follows
 * from the highest field, so the cards have to be complete before it is computed. The size lookup
 * is used just during construction and is not kept.
 */
#include "BackPageArt.h"

#include "widgets/ArtStyle.h"

namespace
{
    constexpr int marginX = 10;        // between the controls and the edge of their field
    constexpr int marginY = 8;         // the rows of the left column are only 30 pixels apart
    constexpr int headingWidth = 170;  // the strip left of a field
    constexpr float corner = 8.0f;

    const juce::Colour fieldTop (0xffd9dde3);     // light enough for the black captions
    const juce::Colour fieldBottom (0xffc4c9d0);

    struct SectionName
    {
        BackLayout::Section section;
        const char* heading;
    };

    // A section gets a card by being listed here, and the cards are stored and painted in this
    // order. Each one needs at least one item in the layout table, since the field is measured
    // from its items.
    const SectionName sectionNames[] {
        { BackLayout::Section::version, "VERSION" },
        { BackLayout::Section::controllerBlocking, "MIDI CONTROLLER BLOCKING" },
        { BackLayout::Section::output, "OUTPUT" },
        { BackLayout::Section::windowSize, "WINDOW SIZE" },
        { BackLayout::Section::controllerMaps, "CONTROLLER MAPS" },
        { BackLayout::Section::plugIns, "PLUG-INS" },
    };
}

BackPageArt::BackPageArt (const BackLayout::ImageSizeLookup& size)
{
    // The skipped kind is the click area that lies under the other controls, so it would overlap
    // each widget in the list.
    for (const auto& item : BackLayout::items())
        if (item.kind != BackLayout::Kind::toPluginView)
            placed.push_back (BackLayout::bounds (item, 1.0f, size));

    for (const auto& name : sectionNames)
    {
        juce::Rectangle<int> area;
        for (const auto& item : BackLayout::items())
        {
            if (item.section != name.section)
                continue;
            const auto r = BackLayout::bounds (item, 1.0f, size);
            area = area.isEmpty() ? r : area.getUnion (r);
        }

        const auto field = area.expanded (marginX, marginY);
        // The strip ends where the field begins: a field at x = 300 has its strip from 130 to 300,
        // with the same top and height.
        const auto strip = juce::Rectangle<int> (field.getX() - headingWidth, field.getY(), headingWidth,
                                                 field.getHeight());
        cards.push_back ({ name.section, name.heading, strip, field });
    }

    // The header ends a little above the highest card.
    int top = 1 << 20;
    // The start value lies far below any page row, so the first card replaces it.
    for (const auto& card : cards)
        top = juce::jmin (top, card.field.getY());
    // A highest field at row 150 puts the header's end at 128; one at row 110 would give 88, and
    // the minimum of 100 applies.
    header = juce::jmax (100, top - 22);
}

void BackPageArt::draw (juce::Graphics& g, juce::Rectangle<int> page) const
{
    const auto w = (float) page.getWidth();
    const auto h = (float) page.getHeight();

    g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f, Palette::backgroundBottom, 0.0f, h,
                                             false));
    g.fillAll();

    // The header band with the product name on the right.
    g.setColour (Palette::header);
    g.fillRect (0, 0, page.getWidth(), header);
    g.setColour (Palette::panelEdge);
    g.fillRect (0, header, page.getWidth(), 2);
    // Centres the name in the header but keeps it 8 pixels from the top: a header of 200 gives 45,
    // one of 100 gives 8.
    const int nameTop = juce::jmax (8, header / 2 - 55);
    g.setColour (Palette::amber);
    g.fillRect (1620, nameTop + 10, 6, 90);
    g.setColour (Palette::textLight);
    g.setFont (boldFont (64.0f));
    g.drawText ("KALEON", 1650, nameTop, 500, 70, juce::Justification::centredLeft, false);
    g.setColour (Palette::textDim);
    g.setFont (boldFont (30.0f));
    g.drawText ("SETTINGS", 1652, nameTop + 66, 540, 40, juce::Justification::centredLeft, false);

    for (const auto& card : cards)
    {
        // One rounded shape behind strip and field, 2 pixels larger on each side, which stays
        // visible as the card's outline.
        const auto whole = card.headingArea.getUnion (card.field).toFloat();
        g.setColour (Palette::panelEdge);
        g.fillRoundedRectangle (whole.expanded (2.0f), corner + 2.0f);

        // The heading strip: dark, with an amber mark and the section's name.
        const auto strip = card.headingArea.toFloat();
        g.setColour (Palette::panel);
        // Made wider by the corner radius so that its rounded right end disappears under the
        // field, which is painted afterwards.
        g.fillRoundedRectangle (strip.withWidth (strip.getWidth() + corner), corner);
        g.setColour (Palette::amber);
        g.fillRect (strip.getX() + 8.0f, strip.getY() + 8.0f, 4.0f, strip.getHeight() - 16.0f);
        g.setColour (Palette::textLight);
        g.setFont (boldFont (19.0f));
        // The text starts 20 pixels into the strip, past the amber mark that ends at 12, and wraps
        // to at most four lines without being squeezed.
        g.drawFittedText (card.heading, card.headingArea.reduced (8, 10).withTrimmedLeft (12),
                          juce::Justification::topLeft, 4, 1.0f);

        // The field under the controls.
        const auto field = card.field.toFloat();
        g.setGradientFill (juce::ColourGradient (fieldTop, 0.0f, field.getY(), fieldBottom, 0.0f, field.getBottom(),
                                                 false));
        g.fillRoundedRectangle (field, corner);
        g.setColour (Palette::panelEdge);
        g.fillRect (field.getX(), field.getY(), 2.0f, field.getHeight());
    }

    // The panel closes on a click anywhere but its controls.
    g.setColour (Palette::textDim);
    g.setFont (boldFont (22.0f));
    g.drawText ("CLICK OUTSIDE THE CONTROLS TO RETURN", juce::Rectangle<float> (0.0f, h - 80.0f, w - 60.0f, 40.0f),
                juce::Justification::centredRight, false);
}
