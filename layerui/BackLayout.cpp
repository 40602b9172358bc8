/*
 * Describes the back panel's widgets as chained entries and answers lookups on them. makeItems is
 * handed to LayoutTable::Table as the source of the list; items and find read that table, and
 * bounds turns one item into a rectangle for a window scale, using image sizes the caller
 * supplies. The panel walks the list to build its controls, so kind and slot decide which of its
 * members each rectangle goes to.
 */
#include "layerui/BackLayout.h"

#include "editor/ViewLayout.h"

namespace BackLayout
{
    namespace
    {
        constexpr float rowStep = 35.0f;   // between the rows of toggles and radios

        // These setters return Entry&, so the fields particular to this panel can be chained among
        // those of the shared builder.
        struct Entry : LayoutTable::Builder<Item, Entry>
        {
            using Builder::Builder;
            Entry& section (Section s) { item.section = s; return *this; }
            Entry& pixelsDown (int pixels) { item.pixelsDown = pixels; return *this; }
        };

        // A toggle, a radio or a button: a square as wide as the switch strip.
        Entry switchEntry (Kind kind, int slot, Section section, std::vector<float> x, std::vector<float> y)
        {
            // Returned by value because the chain works on a temporary Entry.
            return Entry (kind).slot (slot).section (section).image (switchImage).square().at (std::move (x), std::move (y));
        }

        std::vector<Item> makeItems()
        {
            using LayoutTable::steps;
            std::vector<Item> list;
            constexpr float captionHeight = 13.0f;

            list.push_back (Entry (Kind::toPluginView).image (backgroundImage).wholeImage().at ({ 0 }, { 0 }));

            // One caption for each of the loop's four slots. The panel holds its toggles and
            // captions in arrays of four indexed by slot, so a fifth row would need larger arrays
            // there too.
            const char* const blockCaptions[] { "Block free midi controllers layer 1",
                                                "Block free midi controllers layer 2",
                                                "Block free midi controllers layer 3",
                                                "Block free midi controllers layer 4" };
            for (int k = 0; k < 4; ++k)
            {
                // Row 2, for example, gets the terms 470, 35 and 35, a base top of 540.
                list.push_back (switchEntry (Kind::blockToggle, k, Section::controllerBlocking, { 305 },
                                             steps ({ 470 }, rowStep, k)));
                // Three pixels below its toggle at every scale.
                list.push_back (Entry (Kind::blockCaption).slot (k).section (Section::controllerBlocking)
                                    .text (blockCaptions[k]).at ({ 100 }, steps ({ 470 }, rowStep, k)).pixelsDown (3)
                                    .given (200, captionHeight));
            }

            list.push_back (switchEntry (Kind::softClipToggle, 0, Section::output, { 610 }, { 470 }));
            // Here the 3 is a term of the sum and grows with the scale, unlike the pixelsDown of
            // the block captions.
            list.push_back (Entry (Kind::softClipCaption).section (Section::output).text ("Soft Clip Output")
                                .at ({ 500 }, { 470, 3 }).given (100, captionHeight));

            const char* const scaleCaptions[] { "Scale 100%", "Scale 125%", "Scale 150%", "Scale 200%" };
            for (int r = 0; r < 4; ++r)
            {
                list.push_back (switchEntry (Kind::scaleRadio, r, Section::windowSize, { 885 }, steps ({ 470 }, rowStep, r)));
                list.push_back (Entry (Kind::scaleCaption).slot (r).section (Section::windowSize).text (scaleCaptions[r])
                                    .at ({ 800 }, steps ({ 470, 3 }, rowStep, r)).given (70, captionHeight));
            }

            // 610 is 470 + 4 * 35, the row below the four blocking toggles; 645 is the row after
            // it.
            list.push_back (switchEntry (Kind::zmrMenu, 0, Section::controllerMaps, { 305 }, { 610 }));
            list.push_back (Entry (Kind::zmrCaption).section (Section::controllerMaps).text ("ZMR Menu")
                                .at ({ 100 }, { 610, 3 }).given (200, captionHeight));

            list.push_back (switchEntry (Kind::rescanButton, 0, Section::plugIns, { 304 }, { 645 }));
            list.push_back (Entry (Kind::rescanCaption).section (Section::plugIns).text ("Re-scan Plug-Ins")
                                .at ({ 100 }, { 645, 3 }).given (200, captionHeight));
            // The two terms put the left edge at base 350, to the right of the re-scan switch.
            list.push_back (Entry (Kind::statusLine).section (Section::plugIns).text ("").at ({ 100, 250 }, { 645, 3 })
                                .given (500, captionHeight));

            list.push_back (Entry (Kind::versionLine).section (Section::version).at ({ 100 }, { 90 })
                                .given (500, captionHeight));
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

    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize)
    {
        return LayoutTable::placedBounds (item, scale, imageSize, item.pixelsDown);
    }

    float radioScale (int slot)
    {
        // A slot outside 0..3 is clamped, so 7 gives the last scale. The order has to match
        // scaleCaptions, since radio and caption share a slot.
        return ViewLayout::windowScales[(size_t) juce::jlimit (0, 3, slot)];
    }
}
