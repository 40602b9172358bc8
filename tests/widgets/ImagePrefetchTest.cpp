#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "editor/SubhostView.h"
#include "support/ProcessorFixture.h"
#include "widgets/BitmapCache.h"
#include "widgets/CBitmap.h"

namespace imagePrefetchTest
{

// The requests of both editors (the app's and the multi-output plug-in's
// backgrounds and tap key) at one window scale.
std::vector<CBitmap::Request> bothEditorsImages (float scale)
{
    auto requests = SubhostView::editorImageRequests (false, scale, true);
    const auto multi = SubhostView::editorImageRequests (true, scale, true);
    requests.insert (requests.end(), multi.begin(), multi.end());
    return requests;
}

// The first row where two images' pixel bytes differ, -1 when none does;
// images of different sizes or formats differ at row 0.
int firstDifferingRow (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return 0;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (da.width * da.pixelStride);

    for (int y = 0; y < da.height; ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), rowBytes) != 0)
            return y;

    return -1;
}

class ImagePrefetch : public ::testing::TestWithParam<float>
{
protected:
    ~ImagePrefetch() override { BitmapCache::getInstance()->clear(); }
};

// Made side by side, every image the editor asks for has exactly the pixels
// it has when made by itself on one thread.
TEST_P (ImagePrefetch, EditorImagesHaveThePixelsOfImagesMadeOneByOne)
{
    const float scale = GetParam();
    const auto requests = bothEditorsImages (scale);
    ASSERT_GT (requests.size(), 100u);

    auto* cache = BitmapCache::getInstance();
    cache->clear();
    std::vector<juce::Image> oneByOne;
    for (const auto& request : requests)
        oneByOne.push_back (CBitmap (request).getImage());

    cache->clear();
    CBitmap::prefetch (requests);

    for (size_t i = 0; i < requests.size(); ++i)
    {
        const auto& request = requests[i];
        SCOPED_TRACE (request.name + " at " + juce::String (request.scale) + ", frames " + juce::String (request.frames));
        ASSERT_TRUE (CBitmap::isReady (request.name.toRawUTF8(), request.scale, request.frames));

        const auto prefetched = CBitmap (request).getImage();
        ASSERT_TRUE (prefetched.isValid());
        EXPECT_NE (prefetched.getPixelData(), oneByOne[i].getPixelData()) << "not made anew";
        EXPECT_EQ (firstDifferingRow (prefetched, oneByOne[i]), -1);
    }
}

INSTANTIATE_TEST_SUITE_P (WindowScales, ImagePrefetch, ::testing::Values (0.5f, 1.0f),
                          [] (const ::testing::TestParamInfo<float>& p) { return p.param == 0.5f ? "Half" : "Full"; });

//==============================================================================
// A key asked for by several threads at once is made by one of them; the
// others wait for it and get the same image.
TEST (ImageCacheConcurrency, AKeyAskedForByManyThreadsAtOnceIsMadeOnce)
{
    auto* cache = BitmapCache::getInstance();
    const juce::String key ("image-prefetch-test/shared");
    constexpr int threads = 6;

    std::atomic<int> asking { 0 }, makes { 0 };
    const auto make = [&]
    {
        ++makes;
        // Stay in the making until every thread has asked, and a little
        // longer, so that the others ask while the key is being made.
        while (asking.load() < threads)
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        return juce::Image (juce::Image::ARGB, 4, 4, true);
    };

    std::vector<juce::Image> got ((size_t) threads);
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t)
        askers.emplace_back ([&, t]
        {
            ++asking;
            got[(size_t) t] = cache->get (key, make);
        });
    for (auto& asker : askers)
        asker.join();

    EXPECT_EQ (makes.load(), 1);
    for (const auto& image : got)
        EXPECT_EQ (image.getPixelData(), got[0].getPixelData());
    ASSERT_TRUE (cache->contains (key));
    cache->clear();
}

// A prefetch makes each missing key once, however often it is listed, and
// leaves a kept key alone.
TEST (ImageCacheConcurrency, PrefetchMakesEachMissingKeyOnce)
{
    auto* cache = BitmapCache::getInstance();
    cache->clear();

    std::map<juce::String, std::atomic<int>> makes;
    const auto job = [&makes] (const char* key)
    {
        makes[key];
        return BitmapCache::Job { key, [&makes, key]
        {
            ++makes.at (key);
            return juce::Image (juce::Image::RGB, 2, 2, true);
        } };
    };

    const auto kept = cache->get ("kept", job ("kept").make);
    makes.at ("kept") = 0;

    cache->prefetch ({ job ("a"), job ("b"), job ("a"), job ("kept"), job ("c"), job ("b"), job ("a") });

    EXPECT_EQ (makes.at ("a").load(), 1);
    EXPECT_EQ (makes.at ("b").load(), 1);
    EXPECT_EQ (makes.at ("c").load(), 1);
    EXPECT_EQ (makes.at ("kept").load(), 0);
    EXPECT_EQ (cache->size(), 4u);
    EXPECT_EQ (cache->get ("kept", {}).getPixelData(), kept.getPixelData());
    cache->clear();
}

//==============================================================================
// The list is the editor's whole need: after it is made, building the editor
// makes no image of its own.
class EditorImageList : public ProcessorFixture
{
protected:
    ~EditorImageList() override { BitmapCache::getInstance()->clear(); }
};

TEST_F (EditorImageList, BuildingTheEditorAfterThePrefetchMakesNoImage)
{
    for (const float scale : { 0.5f, 1.0f })
    {
        SCOPED_TRACE (scale);
        processor.setScale (scale);
        auto* cache = BitmapCache::getInstance();
        cache->clear();
        CBitmap::prefetch (SubhostView::editorImageRequests (processor.multiOutputBuild, scale, true));
        const auto prefetched = cache->size();

        const auto view = std::make_unique<SubhostView> (&processor);
        EXPECT_EQ (cache->size(), prefetched);
    }
}

} // namespace imagePrefetchTest
