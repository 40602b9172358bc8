/*
 * Checks the table of embedded PNG images and the bitmap class built on it. The first tests read
 * the table's parallel arrays directly and decode entries at full size, comparing them with sizes
 * and frame layouts written down here. Later ones go through CBitmap, which looks a name up,
 * scales the image and shares results through BitmapCache, a singleton that outlives each test;
 * tests that need an image made anew therefore clear it first. Lookup failures are observed
 * through captured stderr, as the returned index alone cannot show them.
 */
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "widgets/BitmapCache.h"
#include "widgets/CBitmap.h"
#include "widgets/myBitmaps.h"

namespace
{

// Decodes straight from the table, without name lookup, scaling or cache. Data that cannot be
// decoded gives an invalid image, so callers check isValid before they read pixels.
juce::Image decodeEntry (int index)
{
    return juce::ImageFileFormat::loadFrom (myBitmaps::fileData[index], (size_t) myBitmaps::fileSize[index]);
}

bool startsWith (const juce::String& name, const char* prefix)
{
    return name.startsWith (prefix);
}

// The pixel sizes the editor's layout is built on, grouped as the art is.
struct SizeGroup
{
    int width;
    int height;
    // Compared as whole names, not as prefixes.
    std::vector<const char*> names;
};

// Built on the first call and then shared by reference. Heights are those of whole strips: 12878
// is 137 frames of 94, and 47996 is 142 frames of 338.
const std::vector<SizeGroup>& namedSizes()
{
    static const std::vector<SizeGroup> groups {
        { 94, 12878, { "small_knob_vol_turquoise_png", "small_knob_vol_blue_png", "small_knob_vol_rose_png", "small_knob_vol_red_png",
                       "small_knob_vol_purple_png", "small_knob_vol_green_png", "small_knob_pan_turquoise_png", "small_knob_pan_blue_png",
                       "small_knob_pan_rose_png", "small_knob_pan_red_png", "small_knob_pan_purple_png", "small_knob_pan_green_png",
                       "big_pan__137_frames_png", "big_volume__137_frames_png", "small_knobs_vol__137_frames_png",
                       "small_knobs_pan__137_frames_png" } },
        { 114, 47996, { "big_fader_142_frames_png", "big_fader_pan_142_frames_png" } },
        { 56, 16072, { "fader_81_frames_png" } },
        { 1300, 282, { "panel_synth_png", "panel_eq_png", "panel_eq_org_png", "panel_midicc_png", "panel_midicc_org_png", "panel_thudra_clean_png" } },
        { 516, 139, { "paneleasy_png" } },
        { 200, 128, { "key_layers_png", "key_fx_png", "key_manager_png", "key_mcp_short_png", "key_edit_png", "key_orig_png", "key_help_png" } },
        { 60, 32, { "readout30_png" } },
        { 64, 32, { "readout30x_png" } },
        { 120, 32, { "readout60_png" } },
        { 156, 32, { "readout80_png" } },
        { 240, 32, { "readout120_png" } },
        { 320, 32, { "readout160_png" } },
        { 240, 62, { "lcdmulti120x31_png" } },
        { 32, 36, { "star_grey_png", "star_grey1_png", "star_grey2_png", "star_black_png", "star_blue_png", "star_yellow_png", "star_creme_png" } },
        { 32, 72, { "switch_star_png", "switch_star_black_png", "switch_star_yellow_png" } },
        { 40, 80, { "switch_png", "switch_small_png" } },
        { 20, 40, { "switch_normal_png", "switch_org_png", "switch_small_orange_png", "small_switch_png", "small_switchold_png",
                    "arrowmidleft_png", "arrowmidright_png" } },
        { 32, 64, { "small_switch2_png" } },
        { 10, 20, { "small_switch_org_png" } },
        { 22, 44, { "arrowbigleft_png", "arrowbigright_png" } },
        { 32, 32, { "menucontrolbutton_png", "menucontrolbuttonpink_png" } },
        { 122, 56, { "tap_button_png", "tap_button_greyed_out_png" } },
        { 1, 82, { "eqbluelinebitmap_png", "eqgreenlinebitmap_png", "eqredlinebitmap_png" } },
        { 52, 38, { "cap_png" } },
        { 52, 188, { "cap__handle_background_png" } },
        { 24, 960, { "label_text_strip_png" } },
        { 22, 720, { "text_strip_a_png" } },
        { 56, 128, { "icons_note1_png" } },
        { 58, 128, { "icons_mute1_png" } },
        { 68, 128, { "icons_user_guide2_png" } },
        { 5, 100, { "vertical_separation_line_panels_png" } },
        { 200, 5, { "horizontal_separation_line_panels_png" } },
        { 109, 109, { "ico_gray_tarvel2_png" } },
    };
    return groups;
}

// Expected size of an image; the page backgrounds and the instrument icons go by
// their name's beginning. Returns false for a name nobody has given a size.
bool expectedSize (const juce::String& name, int& width, int& height)
{
    // Exact names must be tried before the prefixes below: ico_gray_tarvel2_png is 109 pixels
    // square, but the ico_ rule would give it 108.
    for (const auto& group : namedSizes())
        for (const auto* entry : group.names)
            if (name == entry)
            {
                width = group.width;
                height = group.height;
                return true;
            }

    if (startsWith (name, "kaleon_"))
    {
        width = 2220;
        height = 1572;
        return true;
    }

    if (startsWith (name, "ico_"))
    {
        width = height = 108;
        return true;
    }

    // Width and height are left untouched here, so a caller may use them only after a true result.
    return false;
}

std::string imageName (int index)
{
    return myBitmaps::fileNamesList[index];
}

//==============================================================================
TEST (ImageTable, NamesAreUniqueNormalAndInTheSameOrderEverywhere)
{
    // The name list carries a null entry one past the last image, at index numImages. Both this
    // and the array's length are asserted before the loop indexes by numImages.
    ASSERT_EQ (myBitmaps::fileNamesList[myBitmaps::numImages], nullptr);
    ASSERT_EQ (myBitmaps::fileNamesArray.size(), myBitmaps::numImages);

    std::set<std::string> seen;
    for (int i = 0; i < myBitmaps::numImages; ++i)
    {
        const std::string name = myBitmaps::fileNamesList[i];
        SCOPED_TRACE (name);
        EXPECT_TRUE (seen.insert (name).second) << "duplicate name";
        EXPECT_EQ (myBitmaps::fileNamesArray[i], juce::String (name));
        // This is the form that the lookup tests further down reduce a requested name to. The
        // names also serve as GoogleTest case names, which allow only letters, digits and
        // underscores and must be unique.
        EXPECT_EQ (name.find_first_not_of ("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos);
        EXPECT_TRUE (juce::String (name).endsWith ("_png"));
    }

    // Fixed positions at the start, middle and end reveal an insertion or a reordering that the
    // uniqueness checks would let through. Index 0 matters most, since an unknown name falls back
    // to it.
    EXPECT_STREQ (myBitmaps::fileNamesList[0], "kaleon_mcp2_standalone_png");
    EXPECT_STREQ (myBitmaps::fileNamesList[93], "big_volume__137_frames_png");
    EXPECT_STREQ (myBitmaps::fileNamesList[151], "ico_tarvel_png");
}

TEST (ImageTable, EveryNameHasAnExpectedSize)
{
    int backgrounds = 0;
    int icons = 0;
    for (int i = 0; i < myBitmaps::numImages; ++i)
    {
        int w = 0;
        int h = 0;
        // An image added to the table without a size here fails at this line with its name.
        EXPECT_TRUE (expectedSize (imageName (i), w, h)) << imageName (i);
        backgrounds += startsWith (imageName (i), "kaleon_") ? 1 : 0;
        icons += startsWith (imageName (i), "ico_") ? 1 : 0;
    }
    // The icon count includes the one icon that has its own entry in namedSizes. Names that begin
    // with icons_ are not counted, because their fifth letter breaks the ico_ prefix.
    EXPECT_EQ (backgrounds, 9);
    EXPECT_EQ (icons, 64);
}

//==============================================================================
class EmbeddedImage : public ::testing::TestWithParam<int>
{
};

TEST_P (EmbeddedImage, IsACompletePngOfItsListedSize)
{
    const int index = GetParam();
    const auto* data = myBitmaps::fileData[index];
    const auto size = myBitmaps::fileSize[index];

    ASSERT_NE (data, nullptr);
    // The smallest parts of a PNG: 8 bytes of signature, a 25-byte IHDR chunk and a 12-byte IEND
    // chunk. It is asserted, not just expected, because the comparisons below read the first 8 and
    // the last 12 bytes.
    ASSERT_GT (size, 8 + 25 + 12) << "missing or truncated file";

    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_EQ (std::memcmp (data, signature, sizeof (signature)), 0);

    // An IEND chunk: zero length, type, fixed CRC.
    static const unsigned char iend[] = { 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82 };
    // The end marker must be the very last 12 bytes, so a file cut short or followed by padding
    // fails even where a decoder would accept it.
    EXPECT_EQ (std::memcmp (data + size - (int) sizeof (iend), iend, sizeof (iend)), 0);

    int w = 0;
    int h = 0;
    // Asserted because w and h would otherwise stay 0 and the size checks would only add
    // misleading failures.
    ASSERT_TRUE (expectedSize (imageName (index), w, h));
    const auto image = decodeEntry (index);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), w);
    EXPECT_EQ (image.getHeight(), h);
}

// The range excludes its end, so the indices run from 0 to numImages - 1. The image's name becomes
// the case name, which makes a failure readable without the table.
INSTANTIATE_TEST_SUITE_P (AllImages, EmbeddedImage, ::testing::Range (0, myBitmaps::numImages),
                          [] (const ::testing::TestParamInfo<int>& p) { return imageName (p.param); });

//==============================================================================
// Strips: the frame layout the widgets cut them by, and frames that really
// differ (a strip drawn with one frame repeated would not move).
struct StripCase
{
    const char* name;
    int frames;
    int frameWidth;
    // Frames are stacked from top to bottom, so frame i starts at row i * frameHeight.
    int frameHeight;
};

class ImageStrip : public ::testing::TestWithParam<StripCase>
{
};

TEST_P (ImageStrip, HoldsItsFramesAndTheyDiffer)
{
    const auto& c = GetParam();
    const auto image = decodeEntry (mIdxFromName (c.name));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.frameWidth);
    // An exact product, so a missing frame or a stray row at the bottom fails. The frame count
    // comes from the table and not from the name: fader_81_frames_png holds 82 frames, 82 * 196 =
    // 16072.
    EXPECT_EQ (image.getHeight(), c.frames * c.frameHeight);
    EXPECT_EQ (image.getHeight() % c.frameHeight, 0);

    // A clipped image refers to the strip's own pixels, so cutting a frame copies nothing.
    auto frame = [&] (int i) { return image.getClippedImage ({ 0, i * c.frameHeight, c.frameWidth, c.frameHeight }); };
    // Returns at the first differing pixel, so only equal frames cost a full scan.
    auto same = [&] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < c.frameHeight; ++y)
            for (int x = 0; x < c.frameWidth; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_FALSE (same (frame (0), frame (c.frames - 1)));
    // With 137 frames this is frame 68, the middle one. In a two-frame strip 2 / 2 is 1, the last
    // frame again, so the check repeats the one above.
    EXPECT_FALSE (same (frame (0), frame (c.frames / 2)));
}

// The generator passes the strip's name on as the case name, so a strip can be listed only once.
INSTANTIATE_TEST_SUITE_P (
    Filmstrips, ImageStrip,
    ::testing::Values (StripCase { "big_volume__137_frames_png", 137, 94, 94 }, StripCase { "big_pan__137_frames_png", 137, 94, 94 },
                       StripCase { "small_knobs_vol__137_frames_png", 137, 94, 94 }, StripCase { "small_knobs_pan__137_frames_png", 137, 94, 94 },
                       StripCase { "small_knob_vol_turquoise_png", 137, 94, 94 }, StripCase { "small_knob_pan_purple_png", 137, 94, 94 },
                       StripCase { "big_fader_142_frames_png", 142, 114, 338 }, StripCase { "big_fader_pan_142_frames_png", 142, 114, 338 },
                       StripCase { "fader_81_frames_png", 82, 56, 196 }, StripCase { "label_text_strip_png", 40, 24, 24 },
                       StripCase { "text_strip_a_png", 40, 22, 18 }, StripCase { "switch_png", 2, 40, 40 },
                       StripCase { "switch_small_png", 2, 40, 40 }, StripCase { "small_switch_png", 2, 20, 20 },
                       StripCase { "switch_star_png", 2, 32, 36 }, StripCase { "key_layers_png", 2, 200, 64 },
                       StripCase { "tap_button_png", 2, 122, 28 }, StripCase { "icons_mute1_png", 2, 58, 64 },
                       StripCase { "arrowmidleft_png", 2, 20, 20 }, StripCase { "small_switch_org_png", 2, 10, 10 }),
    [] (const ::testing::TestParamInfo<StripCase>& p) { return std::string (p.param.name); });

// A pan knob rests at its middle frame: that frame is left-right symmetric.
TEST (ImageStrip, PanKnobMiddleFrameIsCentred)
{
    for (const char* name : { "big_pan__137_frames_png", "small_knobs_pan__137_frames_png", "small_knob_pan_green_png" })
    {
        SCOPED_TRACE (name);
        const auto image = decodeEntry (mIdxFromName (name));
        ASSERT_TRUE (image.isValid());
        // Frames 0 to 136 have frame 68 in the middle, which starts at row 68 * 94 = 6392.
        const int top = 68 * 94;
        int mismatches = 0;
        // Each pixel of the left half is compared with its mirror image: column 0 with 93, up to
        // column 46 with 47. Only alpha is compared, so shading may differ between the sides.
        // Differences up to 40 are ignored, and fewer than 20 of the 47 * 94 = 4418 pairs may
        // exceed that.
        for (int y = 0; y < 94; ++y)
            for (int x = 0; x < 47; ++x)
                if (std::abs ((int) image.getPixelAt (x, top + y).getAlpha() - (int) image.getPixelAt (93 - x, top + y).getAlpha()) > 40)
                    ++mismatches;
        EXPECT_LT (mismatches, 20);
    }
}

//==============================================================================
struct LookupCase
{
    const char* name;
    int index;
    // Whether a message is expected. It tells a failed lookup from a real hit on the first image,
    // as both return index 0.
    bool reported;
};

class ImageLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P (ImageLookup, NormalisesTheNameAndFallsBackToTheFirstImage)
{
    const auto& c = GetParam();

    // GoogleTest allows one stderr capture at a time, so each start must be paired with its
    // GetCapturedStderr before the next begins.
    testing::internal::CaptureStderr();
    const int found = mIdxFromName (c.name);
    const auto message = testing::internal::GetCapturedStderr();
    EXPECT_EQ (found, c.index);
    // The message repeats the name as it was passed in, before any normalising; a null name is
    // printed as an empty one.
    EXPECT_EQ (message, c.reported ? std::string (c.name != nullptr ? c.name : "") + " Bitmap not found\r\n" : std::string());

    // The member form gives the same answers.
    CBitmap bitmap ("readout30_png", 1.0f);
    // This capture only keeps the expected messages out of the test output; its text is dropped.
    testing::internal::CaptureStderr();
    EXPECT_EQ (bitmap.idxFromName (c.name), c.index);
    testing::internal::GetCapturedStderr();
}

// Upper case is folded, and spaces and dots count as underscores, so "key layers.png" finds
// key_layers_png. A hyphen is not converted, which is why "key-layers_png" is reported and ends at
// index 0.
INSTANTIATE_TEST_SUITE_P (Names, ImageLookup,
                          ::testing::Values (LookupCase { "key_layers_png", 149, false }, LookupCase { "Key_Layers.png", 149, false },
                                             LookupCase { "key layers png", 149, false }, LookupCase { "KEY_LAYERS_PNG", 149, false },
                                             LookupCase { "key layers.png", 149, false }, LookupCase { "key_Layers_png", 149, false },
                                             LookupCase { "kaleon_mcp2_standalone_png", 0, false },
                                             LookupCase { "ico_gray_brusk_kick_ii_png", 116, false },
                                             LookupCase { "ico_brusk_kick_ii_png", 134, false },
                                             LookupCase { "menuControlButton_png", 78, false },
                                             LookupCase { "key-layers_png", 0, true }, LookupCase { "no such image", 0, true },
                                             LookupCase { "", 0, true }, LookupCase { nullptr, 0, true }));

//==============================================================================
TEST (CBitmapScaling, SizeRules)
{
    struct Row
    {
        int w, h;
        float scale;
        int frames; // 0: the plain constructor
        int expectedW, expectedH;
    };
    // Sizes round to the nearest pixel with halves going up: 2220 * 0.625 = 1387.5 gives 1388.
    // Strip heights are the rounded frame height times the count, so that frames stay aligned. At
    // 0.625 a 94-pixel frame becomes 58.75, so 59, and 137 * 59 = 8083, where scaling the whole
    // height would give about 8049. A zero width or scale gives an empty size.
    const Row rows[] = {
        { 94, 12878, 0.5f, 0, 47, 6439 },   { 94, 12878, 0.625f, 0, 59, 8083 }, { 94, 12878, 0.75f, 0, 71, 9727 },
        { 94, 12878, 1.0f, 0, 94, 12878 },  { 94, 1880, 0.5f, 0, 47, 940 },     { 94, 1974, 0.5f, 0, 47, 987 },
        { 120, 32, 0.5f, 0, 60, 16 },       { 2220, 1572, 0.625f, 0, 1388, 983 }, { 114, 47996, 0.5f, 142, 57, 23998 },
        { 10, 100, 0.5f, 3, 5, 51 },        { 24, 960, 0.5f, 40, 12, 480 },     { 56, 16072, 0.5f, 82, 28, 8036 },
        { 10, 100, 0.5f, -2, 5, 50 },       { 0, 100, 0.5f, 0, 0, 0 },          { 120, 32, 0.0f, 0, 0, 0 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.w) + "x" + juce::String (r.h) + " at " + juce::String (r.scale) + ", frames " + juce::String (r.frames));
        // Any count other than 0 goes to the strip form, so the row with -2 tests how that form
        // treats a negative count: the result is 5 by 50, simply half of 10 by 100.
        const auto size = r.frames != 0 ? CBitmap::scaledStripSize (r.w, r.h, r.scale, r.frames) : CBitmap::scaledSize (r.w, r.h, r.scale);
        EXPECT_EQ (size.x, r.expectedW);
        EXPECT_EQ (size.y, r.expectedH);
    }
}

TEST (CBitmapScaling, DecodesAndRescalesEmbeddedImages)
{
    struct Row
    {
        const char* name;
        float scale;
        int frames;
        int expectedW, expectedH;
    };
    const Row rows[] = {
        { "big_volume__137_frames_png", 0.5f, 0, 47, 6439 },
        { "big_volume__137_frames_png", 0.625f, 0, 59, 8083 },
        { "big_fader_142_frames_png", 0.5f, 142, 57, 23998 },
        { "label_text_strip_png", 0.5f, 40, 12, 480 },
        { "readout60_png", 0.5f, 0, 60, 16 },
        { "readout60_png", 1.0f, 0, 120, 32 },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // The two constructors are the counterparts of the two size functions above, and the rows
        // repeat sizes from there, so the real images are held to the same arithmetic.
        const auto bitmap = r.frames != 0 ? std::make_unique<CBitmap> (r.name, r.scale, r.frames) : std::make_unique<CBitmap> (r.name, r.scale);
        ASSERT_TRUE (bitmap->isValid());
        EXPECT_EQ (bitmap->getWidth(), r.expectedW);
        EXPECT_EQ (bitmap->getHeight(), r.expectedH);
        EXPECT_EQ (bitmap->getImage().getWidth(), r.expectedW);
    }
}

// An image without an alpha channel is resized onto fresh memory: what that
// memory held before must not show at the edges, so the same image comes out
// however often it is made (once per process, and again after the image
// cache is cleared).
TEST (CBitmapScaling, AnOpaqueImageResizesTheSameWhateverTheMemoryHeldBefore)
{
    const char* const name = "kaleon_ez_edit2_standalone_png";

    // The pixels of one image made anew, taken out before its memory is freed.
    const auto makeAndForget = [name]
    {
        // Without the clear, the constructor could be given the cached image from the previous
        // round, and the comparison would hold without anything being resized.
        BitmapCache::getInstance()->clear();
        const CBitmap bitmap (name, 0.5f);
        // The premise of the test: with an alpha channel a different path might be taken, and the
        // result would say nothing about opaque images.
        EXPECT_FALSE (bitmap.getImage().hasAlphaChannel());

        // The pixels are copied out as plain numbers, so the returned data keeps no reference to
        // the image's memory.
        std::vector<juce::uint32> pixels;
        for (int y = 0; y < bitmap.getHeight(); ++y)
            for (int x = 0; x < bitmap.getWidth(); ++x)
                pixels.push_back (bitmap.getImage().getPixelAt (x, y).getARGB());
        return pixels;
    };

    const auto first = makeAndForget();
    // Half of 2220 by 1572. Asserted so that the filler image below really has the size of the
    // resized one.
    ASSERT_EQ (first.size(), (size_t) 1110 * 786);

    // An allocator need not hand the same block back at once, so a single round could miss the
    // effect.
    for (int i = 0; i < 4; ++i)
    {
        // Freed memory of the resized image's size, full of white.
        {
            // The last argument leaves the memory uncleared, as the fill covers it anyway. The
            // inner block ends before the next image is made, so the white memory is free again by
            // then and may be reused.
            juce::Image junk (juce::Image::RGB, 1110, 786, false);
            juce::Graphics (junk).fillAll (juce::Colours::white);
        }

        const auto again = makeAndForget();
        ASSERT_EQ (again.size(), first.size());

        // Differences are counted and checked once, since a check per pixel could report up to
        // 872460 failures.
        size_t differing = 0;
        for (size_t k = 0; k < first.size(); ++k)
            differing += first[k] != again[k] ? 1 : 0;

        EXPECT_EQ (differing, 0u) << "made again " << (i + 1) << " times";
    }
}

TEST (CBitmapScaling, UnknownNameGivesTheFirstImage)
{
    testing::internal::CaptureStderr();
    CBitmap bitmap ("no_such_png", 0.5f);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "no_such_png Bitmap not found\r\n");
    // The fallback is scaled like any other image: the first entry is 2220 by 1572, so half scale
    // gives 1110 by 786.
    EXPECT_EQ (bitmap.getWidth(), 1110);
    EXPECT_EQ (bitmap.getHeight(), 786);
}

TEST (CBitmapDrawing, StretchesTheWholeImageOverTheRectangle)
{
    CBitmap star ("star_yellow_png", 1.0f);
    ASSERT_EQ (star.getWidth(), 32);

    // Drawn at twice its size at (10, 20): the star's centre lands at (42, 56).
    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    {
        // The inner block destroys the Graphics before the canvas is read, so that all drawing has
        // reached the pixels.
        juce::Graphics g (canvas);
        // The rectangle is given by its edges, so it is 64 by 72, exactly twice the 32 by 36 star.
        star.draw (&g, CRect (10, 20, 74, 92), CPoint());
    }
    // At double size, source pixel (16, 19) covers the canvas from (10 + 2 * 16, 20 + 2 * 19) =
    // (42, 58). Full opacity is asserted because a translucent pixel would be blended with the
    // canvas and need not come out equal.
    const auto centre = star.getImage().getPixelAt (16, 19);
    ASSERT_EQ (centre.getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (42, 58), centre);
    EXPECT_EQ (canvas.getPixelAt (5, 5).getAlpha(), 0) << "nothing outside the rectangle";
    EXPECT_EQ (canvas.getPixelAt (80, 95).getAlpha(), 0);

    // An image that could not be made draws nothing.
    CBitmap nothing ("star_yellow_png", 0.0f);
    // Scale 0 gives a size of 0 by 0, so there is no image to hold.
    EXPECT_FALSE (nothing.isValid());
    juce::Image untouched (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (untouched);
        nothing.draw (&g, CRect (0, 0, 10, 10), CPoint());
    }
    EXPECT_EQ (untouched.getPixelAt (5, 5).getAlpha(), 0);
}

} // namespace

namespace imageTableCacheTest
{
// Equal pixel data pointers mean that two bitmaps share one image in memory, which is how a cache
// hit is told from a second decode. The name, the scale and the frame count all take part in
// telling images apart, and leaving the count out differs from giving 142.
TEST (ImageCache, DecodesEachImageOncePerScaleAndFrameCount)
{
    CBitmap first ("big_fader_142_frames_png", 0.5f, 142);
    CBitmap again ("Big Fader 142 Frames.png", 0.5f, 142); // another spelling of the same name
    CBitmap otherScale ("big_fader_142_frames_png", 1.0f, 142);
    CBitmap otherCount ("big_fader_142_frames_png", 0.5f);

    EXPECT_EQ (first.getImage().getPixelData(), again.getImage().getPixelData());
    EXPECT_NE (first.getImage().getPixelData(), otherScale.getImage().getPixelData());
    EXPECT_NE (first.getImage().getPixelData(), otherCount.getImage().getPixelData());

    // After a clear the next one decodes afresh and looks the same.
    BitmapCache::getInstance()->clear();
    CBitmap fresh ("big_fader_142_frames_png", 0.5f, 142);
    // The first bitmap still holds a reference to its pixels after the clear, so that memory
    // cannot be reused and a different address proves a new decode.
    EXPECT_NE (first.getImage().getPixelData(), fresh.getImage().getPixelData());
    EXPECT_EQ (fresh.getImage().getBounds(), first.getImage().getBounds());
    // At half scale a frame is 169 rows high, so row 300 samples the second frame.
    EXPECT_EQ (fresh.getImage().getPixelAt (10, 300), first.getImage().getPixelAt (10, 300));
}
} // namespace imageTableCacheTest
