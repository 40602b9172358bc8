#include <gtest/gtest.h>

#include "PageArt.h"
#include "widgets/CBitmap.h"

#include <algorithm>
#include <cmath>

// The header art is drawn once, for the largest window, and shown scaled down;
// the controls are placed at each scale with their own rounding. Checked at the
// smallest and the largest window: no caption, panel edge or divider lands on
// a control, and each caption stays in the section of the control it names.

namespace
{
ViewLayout::ImageSizeLookup sizesAt (float scale)
{
    return [scale] (const char* name) { return CBitmap (name, scale).getBounds().getBottomRight(); };
}

// The art's rectangle as shown at the window scale, every pixel it touches.
juce::Rectangle<int> shown (juce::Rectangle<int> r, float scale)
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor ((float) r.getX() * scale),
                                                     (int) std::floor ((float) r.getY() * scale),
                                                     (int) std::ceil ((float) r.getRight() * scale),
                                                     (int) std::ceil ((float) r.getBottom() * scale));
}

class PageArtPlaces : public ::testing::TestWithParam<float>
{
protected:
    PageArtPlaces() : art (sizesAt (1.0f)) {}

    juce::Rectangle<int> controlAt (int row) const
    {
        return ViewLayout::headerBounds (row, GetParam(), sizesAt (GetParam()));
    }

    // The first control the rectangle, as shown, lands on; -1 for none.
    int controlUnder (juce::Rectangle<int> artRect) const
    {
        const auto r = shown (artRect, GetParam());
        for (int row = 0; row < ViewLayout::numHeaderRows; ++row)
            if (r.intersects (controlAt (row)))
                return row;
        return -1;
    }

    PageArt art;
};

TEST_P (PageArtPlaces, CaptionsSitInTheirControlsSectionAndOnNoControl)
{
    const float scale = GetParam();
    ASSERT_FALSE (art.getCaptions().empty());

    for (const auto& caption : art.getCaptions())
    {
        const int under = controlUnder (caption.box);
        EXPECT_EQ (under, -1) << caption.text << " lies on "
                              << (under >= 0 ? ViewLayout::headerControls()[(size_t) under].member : "");

        ASSERT_GE (caption.section, 0) << caption.text;
        const auto section = shown (art.getSections()[(size_t) caption.section].area, scale);
        EXPECT_TRUE (section.contains (shown (caption.box, scale))) << caption.text;
        if (caption.row < 0)
            continue;

        // The mute key hangs across into the nameplate's column: a control
        // need only reach into its caption's section, but the caption must be
        // close to it.
        EXPECT_TRUE (section.intersects (controlAt (caption.row))) << caption.text;
        const auto control = controlAt (caption.nextTo);
        const auto box = shown (caption.box, scale);
        const int gapX = std::max ({ 0, control.getX() - box.getRight(), box.getX() - control.getRight() });
        const int gapY = std::max ({ 0, control.getY() - box.getBottom(), box.getY() - control.getBottom() });
        EXPECT_LE ((float) std::max (gapX, gapY), 40.0f * scale) << caption.text;
    }
}

TEST_P (PageArtPlaces, PanelEdgesAndDividersCrossNoControl)
{
    for (const auto& panel : art.panels())
    {
        const int top = panel.getY();
        const int bottom = PageArt::headerHeight;
        EXPECT_EQ (controlUnder ({ panel.getX(), top, 2, bottom - top }), -1) << "left edge at " << panel.getX();
        EXPECT_EQ (controlUnder ({ panel.getRight() - 2, top, 2, bottom - top }), -1)
            << "right edge at " << panel.getRight();
        EXPECT_EQ (controlUnder ({ panel.getX(), top, panel.getWidth(), 2 }), -1) << "top edge of panel at " << panel.getX();
    }

    for (const auto& d : art.getDividers())
        EXPECT_EQ (controlUnder ({ d.x - 1, d.top, 2, d.bottom - d.top }), -1) << "divider at " << d.x;
}

TEST (PageArt, CaptionsStayLegibleInTheSmallestWindow)
{
    // Half of it in the smallest window.
    EXPECT_GE (PageArt::captionFontHeight, 20.0f);
    // Held by name: a range over the captions of a temporary would outlive it.
    const PageArt art (sizesAt (1.0f));
    for (const auto& caption : art.getCaptions())
        EXPECT_GE ((float) caption.box.getHeight(), PageArt::captionFontHeight) << caption.text;
}

INSTANTIATE_TEST_SUITE_P (SmallestAndLargestWindow, PageArtPlaces, ::testing::Values (0.5f, 1.0f));
} // namespace
