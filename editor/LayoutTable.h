#pragma once

#include "editor/ViewLayout.h"

#include <utility>
#include <vector>

// What the pages' layout tables share: an entry's placement (base terms and a
// rule for its size), the one way a placement becomes a rectangle, the table
// built once with its lookup, and a builder that fills an entry by the names
// of its fields.
//
// A table is a list of entries in the order the page creates its widgets;
// each page adds its own kinds and fields to the entry and keeps its own
// bounds(), which may move a top by a few pixels that do not scale.
namespace LayoutTable
{
    using ImageSizeLookup = ViewLayout::ImageSizeLookup;

    // How an entry takes its size.
    enum class Size
    {
        given,             // w x h base units
        square,            // as wide and as high as sizeImage is wide (knobs, switches, arrows)
        wholeImage,        // sizeImage as it is (pictures, readouts)
        imageHigh,         // w base units by the height of sizeImage
        imageHighLessFour, // w base units by the height of sizeImage less 4 pixels
        frame,             // sizeImage's width by its height over frames (all of it when frames is 0)
        imagePlusTwo       // sizeImage plus two pixels each way, not scaled (click areas around a picture)
    };

    struct Placement
    {
        std::vector<float> x, y;         // base terms, each rounded, then summed; a negative one is subtracted
        float w = 0, h = 0;              // base size, where the rule uses it
        const char* image = nullptr;     // the image the widget draws with, else nullptr
        const char* sizeImage = nullptr; // the image that gives the size, else nullptr
        Size size = Size::given;
        int frames = 0;                  // for Size::frame
    };

    // What every page's item has: what it is, which of its kind, its fixed
    // text, and where it sits.
    template <typename KindType>
    struct ItemBase : Placement
    {
        using Kind = KindType;

        Kind kind {};
        int slot = 0;
        const char* text = nullptr; // a caption's or a button's text, else nullptr
    };

    // A placement's bounds at the window scale, its top moved down by extraY
    // pixels after scaling. imageSize gives an image's size as the view holds
    // it at that scale; it is asked only when the rule needs an image.
    juce::Rectangle<int> placedBounds (const Placement& placement, float scale, const ImageSizeLookup& imageSize,
                                       int extraY = 0);

    // The terms followed by `count` copies of the step: the count-th of a row
    // of like widgets, each step rounded by itself.
    std::vector<float> steps (std::vector<float> terms, float step, int count);

    // A page's table, made by `make` on first use and kept.
    template <typename Item, std::vector<Item> (*make)()>
    struct Table
    {
        static const std::vector<Item>& items()
        {
            static const std::vector<Item> list = make();
            return list;
        }

        // The first item that matches.
        template <typename Match>
        static const Item& find (Match matches)
        {
            return ViewLayout::findItem (items(), matches);
        }

        // The first item of this kind and slot.
        static const Item& find (typename Item::Kind kind, int slot)
        {
            return find ([&] (const Item& item) { return item.kind == kind && item.slot == slot; });
        }
    };

    // Fills an entry field by field. Self is the page's own builder, which
    // derives from this one and adds setters for the page's extra fields.
    template <typename Item, typename Self>
    class Builder
    {
    public:
        explicit Builder (typename Item::Kind kind) { item.kind = kind; }

        Self& slot (int s) { item.slot = s; return self(); }
        Self& text (const char* t) { item.text = t; return self(); }

        // The base terms of the left and the top edge.
        Self& at (std::vector<float> x, std::vector<float> y)
        {
            item.x = std::move (x);
            item.y = std::move (y);
            return self();
        }

        // The image it draws with and takes its size from.
        Self& image (const char* name) { item.image = item.sizeImage = name; return self(); }
        // The image it draws with only.
        Self& draws (const char* name) { item.image = name; return self(); }
        // The image it takes its size from only.
        Self& sizedBy (const char* name) { item.sizeImage = name; return self(); }

        Self& given (float w, float h) { return rule (Size::given, w, h); }
        Self& square() { return rule (Size::square); }
        Self& wholeImage() { return rule (Size::wholeImage); }
        Self& imageHigh (float w) { return rule (Size::imageHigh, w); }
        Self& imageHighLessFour (float w) { return rule (Size::imageHighLessFour, w); }
        Self& imagePlusTwo() { return rule (Size::imagePlusTwo); }
        Self& frame (int frames)
        {
            item.frames = frames;
            return rule (Size::frame);
        }

        operator Item() const { return item; }

    protected:
        Item item;

        Self& self() { return static_cast<Self&> (*this); }

    private:
        Self& rule (Size size, float w = 0, float h = 0)
        {
            item.size = size;
            item.w = w;
            item.h = h;
            return self();
        }
    };
}
