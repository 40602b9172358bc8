#include "widgets/CBitmap.h"

#include <cstdio>

#include "widgets/BitmapCache.h"
#include "widgets/myBitmaps.h"

namespace
{
juce::String normalisedName (const char* name)
{
    if (name == nullptr)
        return {};

    auto text = juce::String (juce::CharPointer_UTF8 (name)).toLowerCase().replaceCharacter (' ', '_').replaceCharacter ('.', '_');
    return text.retainCharacters ("abcdefghijklmnopqrstuvwxyz_0123456789");
}
} // namespace

int mIdxFromName (const char* name)
{
    const auto wanted = normalisedName (name);
    const auto& names = myBitmaps::names();

    for (int i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
            return i;

    // A missing name is a programming error, not a user's: say which on stderr
    // and carry on with image 0.
    std::fprintf (stderr, "%s Bitmap not found\r\n", name != nullptr ? name : "");
    return 0;
}

juce::Image CBitmap::decode (int index)
{
    const auto* data = myBitmaps::fileData[index];
    const auto size = myBitmaps::fileSize[index];

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

juce::Point<int> CBitmap::scaledSize (int w, int h, float scale)
{
    if (w <= 0 || h <= 0)
        return {};

    const float ratio = (float) h / (float) w;

    if (ratio > 20.0f)
    {
        // Square frames stay square: the height follows the rounded width.
        const int newWidth = (int) (scale * (float) w + 0.5f);
        return { newWidth, (int) (ratio * (float) newWidth) };
    }

    return { (int) ((float) w * scale + 0.5f), (int) ((float) h * scale + 0.5f) };
}

juce::Point<int> CBitmap::scaledStripSize (int w, int h, float scale, int frames)
{
    // A strip has at least one frame; a count below that would divide by zero.
    frames = juce::jmax (1, frames);

    if (w <= 0 || h <= 0)
        return {};

    const int frameHeight = h / frames;
    return { (int) ((float) w * scale + 0.5f), frames * (int) ((float) frameHeight * scale + 0.5f) };
}

juce::Image CBitmap::resized (const juce::Image& source, juce::Point<int> size)
{
    if (! source.isValid() || size.x <= 0 || size.y <= 0)
        return {};

    if (size.x == source.getWidth() && size.y == source.getHeight())
        return source;

    // Not Image::rescaled: for an image without an alpha channel it leaves the
    // new pixels uninitialised, and the filter blends the pixels along the
    // image's edge with them, so an image came out a little different each
    // time it was made, depending on what that memory held before. The new
    // image is cleared first here.
    juce::Image result (source.getFormat(), size.x, size.y, true, *source.getPixelData()->createType());
    {
        juce::Graphics g (result);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (source,
                                juce::AffineTransform::scale ((float) size.x / (float) source.getWidth(),
                                                              (float) size.y / (float) source.getHeight()),
                                false);
    }

    return result;
}

juce::String CBitmap::cacheKey (int index, float scale, int frames)
{
    auto key = juce::String (index) + "@" + juce::String (scale, 6);
    return frames > 0 ? key + "/" + juce::String (frames) : key;
}

bool CBitmap::isReady (const char* name, float scale, int frames)
{
    return BitmapCache::getInstance()->contains (cacheKey (mIdxFromName (name), scale, frames));
}

double CBitmap::storedPixels (int index)
{
    // The PNG's header chunk comes first: width and height, big-endian, at
    // bytes 16 and 20.
    const auto* data = myBitmaps::fileData[index];
    if (data == nullptr || myBitmaps::fileSize[index] < 24)
        return 0.0;

    return (double) juce::ByteOrder::bigEndianInt (data + 16) * (double) juce::ByteOrder::bigEndianInt (data + 20);
}

BitmapCache::Job CBitmap::jobFor (const Request& request)
{
    const int index = mIdxFromName (request.name.toRawUTF8());
    const float scale = request.scale;
    const int frames = request.frames;

    // Decoding and scaling both go with the stored image's size.
    return { cacheKey (index, scale, frames), [index, scale, frames]
    {
        const auto decoded = decode (index);
        const int w = decoded.getWidth(), h = decoded.getHeight();
        return resized (decoded, frames > 0 ? scaledStripSize (w, h, scale, frames) : scaledSize (w, h, scale));
    }, storedPixels (index) };
}

void CBitmap::prefetch (const std::vector<Request>& requests)
{
    std::vector<BitmapCache::Job> jobs;
    jobs.reserve (requests.size());
    for (const auto& request : requests)
        jobs.push_back (jobFor (request));

    BitmapCache::getInstance()->prefetch (jobs);
}

CBitmap::CBitmap (const Request& request)
{
    const auto job = jobFor (request);
    image = BitmapCache::getInstance()->get (job.key, job.make);
}

CBitmap::CBitmap (const char* name, float scale) : CBitmap (Request { juce::CharPointer_UTF8 (name), scale, 0 })
{
}

// A strip has at least one frame.
CBitmap::CBitmap (const char* name, float scale, int frames)
    : CBitmap (Request { juce::CharPointer_UTF8 (name), scale, juce::jmax (1, frames) })
{
}

void CBitmap::draw (juce::Graphics* g, const CRect& r, const CPoint&)
{
    if (g == nullptr || ! isValid())
        return;

    g->drawImage (image,
                  (int) r.left, (int) r.top, (int) (r.right - r.left), (int) (r.bottom - r.top),
                  0, 0, getWidth(), getHeight(),
                  false);
}
