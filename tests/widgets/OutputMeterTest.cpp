/*
 * Feeds peak levels to a stereo level meter and checks the bar lengths it computes and the pixels
 * it paints. Each row sets both levels, calls the timer callback by hand to turn them into bars,
 * then takes a snapshot and compares single pixels per channel. A last test checks the state of a
 * new meter.
 */
#include <gtest/gtest.h>

#include "widgets/meterHorizontal.h"

#include <limits>

// The output level meter: each channel's bar and clip mark, checked on
// rendered pixels.

namespace
{

struct MeterLevels
{
    const char* what;
    // Linear peaks, where 1.0 is full scale, not decibels.
    float left, right;
    int barLeft, barRight; // for a meter 120 pixels wide
};

// Must stay in the namespace of MeterLevels, where GoogleTest looks it up; failures then show the
// description instead of raw bytes.
void PrintTo (const MeterLevels& row, std::ostream* os) { *os << row.what; }

class OutputMeter : public ::testing::TestWithParam<MeterLevels>
{
protected:
    static constexpr int width = 120;
    // Placed away from the origin, so painting that mixes up parent and local coordinates shows
    // up. The size is 120 x 10.
    meterHorizontal meter { CRect (10, 20, 10 + width, 30) };

    // One channel's row on the rendered meter: the start mark, the bar's last
    // pixel, the first pixel past it and the clip mark at the right end.
    static void expectRow (const juce::Image& image, int y, int bar)
    {
        const juce::Colour barColour (0xFFC38A00), clip (0xFFC30000), ground (0xFF111112);
        // The last two pixels are the clip mark, so a bar of 118 already lights it.
        const bool clipped = bar >= width - 2;

        EXPECT_EQ (image.getPixelAt (0, y), barColour);
        // A bar of 0 still shows the start mark, so it is treated as one pixel long; 107 ends at
        // pixel 106.
        const int lastBar = juce::jmax (bar, 1) - 1;
        // A bar of 120 would end under the clip mark, which is checked separately below.
        if (lastBar < width - 2)
        {
            EXPECT_EQ (image.getPixelAt (lastBar, y), barColour);
        }
        if (! clipped)
        {
            EXPECT_EQ (image.getPixelAt (juce::jmax (bar, 1), y), ground);
        }
        EXPECT_EQ (image.getPixelAt (width - 2, y), clipped ? clip : ground);
        EXPECT_EQ (image.getPixelAt (width - 1, y), clipped ? clip : ground);
    }
};

TEST_P (OutputMeter, EachChannelFollowsItsOwnLevel)
{
    const auto& row = GetParam();
    // 120 pixels less the 2 of the clip mark, spread over 70 dB: about 1.69 pixels per dB.
    ASSERT_FLOAT_EQ (meter.pixelsPerDb, 118.0f / 70.0f);

    meter.levelLeft = row.left;
    meter.levelRight = row.right;
    // Called directly, so the test needs no running message loop.
    meter.timerCallback();
    EXPECT_EQ (meter.barLeft, row.barLeft);
    EXPECT_EQ (meter.barRight, row.barRight);

    const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), false, 1.0f);
    ASSERT_EQ (image.getWidth(), width);
    const juce::Colour ground (0xFF111112);

    for (int y : { 0, 2 })
    {
        SCOPED_TRACE (juce::String ("left row, y ") + juce::String (y));
        expectRow (image, y, row.barLeft);
    }
    for (int y : { 5, 7 })
    {
        SCOPED_TRACE (juce::String ("right row, y ") + juce::String (y));
        expectRow (image, y, row.barRight);
    }
    // Between and below the rows only the ground shows.
    for (int y : { 3, 4, 8, 9 })
        for (int x : { 0, 50, width - 1 })
            EXPECT_EQ (image.getPixelAt (x, y), ground) << x << ", " << y;
}

// Bars are (dB + 70) x 118 / 70, truncated: 0.5 is -6.02 dB, giving 107.8 and so 107; 0.001 is -60
// dB, giving 16.9 and so 16. 4.0 would give 138 and is held at 120.
const MeterLevels meterLevels[] {
    { "full scale left, half right", 1.0f, 0.5f, 118, 107 },
    { "half left, full scale right", 0.5f, 1.0f, 107, 118 },
    { "silence shows only the start marks", 0.0f, 0.0f, 0, 0 },
    { "the threshold counts as silence", 0.00001f, 0.00001f, 0, 0 },
    { "minus 60 dB", 0.001f, 0.0f, 16, 0 },
    { "below the scale's floor", 0.0f, 0.0001f, 0, 0 },
    { "above full scale is limited to the width", 4.0f, 0.5f, 120, 107 },
    { "an infinite or not-a-number peak stays on the scale", std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(), 120, 0 },
};

INSTANTIATE_TEST_SUITE_P (OutputMeter, OutputMeter, ::testing::ValuesIn (meterLevels));

TEST (OutputMeterState, StartsEmptyAndRunsItsTimer)
{
    meterHorizontal meter { CRect (0, 0, 120, 10) };
    EXPECT_EQ (meter.levelLeft, 0.0f);
    EXPECT_EQ (meter.levelRight, 0.0f);
    EXPECT_EQ (meter.barLeft, 0);
    EXPECT_EQ (meter.barRight, 0);
    EXPECT_EQ (meter.minDb, -70);
    // The constructor starts the timer, here at 50 ms, or 20 updates a second.
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 50);
}

} // namespace
