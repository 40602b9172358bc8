#pragma once

#include <cstdint>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "widgets/BitmapCache.h"

// A widget's place in its parent, in pixels: a widget placed by a CRect gets
// x = left, y = top, width = right - left, height = bottom - top.
struct CRect
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    CRect() = default;
    CRect (std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) : left (l), top (t), right (r), bottom (b) {}
    explicit CRect (juce::Rectangle<int> r) : CRect (r.getX(), r.getY(), r.getRight(), r.getBottom()) {}

    std::int64_t getWidth() const { return right - left; }
    std::int64_t getHeight() const { return bottom - top; }
};

// Passed to CBitmap::draw for the callers' sake; nothing reads it.
struct CPoint
{
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// Index of an embedded image by name. The name is compared in its normal form
// (lower case, spaces and dots as "_", anything else but a-z, 0-9 and "_"
// dropped), so "Key Layers.png" finds "key_layers_png". An unknown name is
// reported on stderr and gives 0.
int mIdxFromName (const char* name);

// One embedded PNG, decoded and resized for the window scale. The scale is that
// of the largest window (1.0); 0.5 halves every image.
//
// JUCE's Image class is final, so a CBitmap holds its image instead of being
// one: pass *bitmap (it converts to juce::Image&) or &bitmap->getImage()
// wherever a widget wants the picture. The image shares its pixels when copied,
// so a widget may also keep its own copy.
class CBitmap
{
public:
    // One image as a window needs it: its name, the scale, and the number of
    // frames of a strip cut into equal frames (0 or less: the plain rule below).
    struct Request
    {
        juce::String name;
        float scale = 1.0f;
        int frames = 0;
    };

    explicit CBitmap (const Request& request);

    // Resize by scale. Strips more than 20 times as tall as wide are taken as
    // square frames stacked vertically, and their frames stay square.
    CBitmap (const char* name, float scale);

    // Resize a strip of `frames` frames stacked vertically so that every frame
    // gets the same whole number of rows.
    CBitmap (const char* name, float scale, int frames);

    virtual ~CBitmap() = default;

    // True when this image at this scale (and frame count, 0 for none) has
    // been made before in this process, so that making it costs nothing.
    static bool isReady (const char* name, float scale, int frames = 0);

    // Makes the requested images not made yet in this process side by side,
    // so that the CBitmaps built for them afterwards find them ready. Returns
    // once all are made; the pixels are those the constructors would make.
    static void prefetch (const std::vector<Request>& requests);

    int idxFromName (const char* name) const { return mIdxFromName (name); }

    // The whole image stretched over r; p is not used.
    virtual void draw (juce::Graphics* g, const CRect& r, const CPoint& p);

    juce::Image& getImage() { return image; }
    const juce::Image& getImage() const { return image; }
    operator juce::Image&() { return image; }
    operator const juce::Image&() const { return image; }

    int getWidth() const { return image.getWidth(); }
    int getHeight() const { return image.getHeight(); }
    juce::Rectangle<int> getBounds() const { return image.getBounds(); }
    bool isValid() const { return image.isValid(); }
    bool isNull() const { return image.isNull(); }

    // The sizes the two constructors give an image of w x h; 0 x 0 stands for
    // "no image". Public so that the rules can be checked without pixels.
    static juce::Point<int> scaledSize (int w, int h, float scale);
    static juce::Point<int> scaledStripSize (int w, int h, float scale, int frames);

private:
    static juce::Image decode (int index);
    static juce::String cacheKey (int index, float scale, int frames);
    static juce::Image resized (const juce::Image& source, juce::Point<int> size);

    // The cache's key for a request and how to make its image: decoded, then
    // resized by the plain or the strip rule.
    static BitmapCache::Job jobFor (const Request& request);

    // The stored image's width times height, read from its header; 0 when
    // there is none.
    static double storedPixels (int index);

    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CBitmap)
};
