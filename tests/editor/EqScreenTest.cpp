#include <gtest/gtest.h>

#include "editor/TEQScreen.h"
#include "params/ParameterIndex.h"
#include "support/ComponentProbe.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The EQ curve editor: the curve it draws against the peaking response worked
// out here with complex arithmetic, and its edits and host gestures under real
// mouse events, at the smallest and the largest window.

namespace eqScreenTest
{

using M = juce::ModifierKeys;

juce::MouseEvent screenEvent (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods)
{
    return ComponentProbe::mouseAt (target, at.toFloat(), mods);
}

// The rectangle the pages give the screen: 346 x 122 base units at (736, 35),
// each term scaled by the GUI factor (twice the window scale) and rounded.
CRect pageRect (float scale)
{
    const float s = 2.0f * scale;
    auto R = [s] (int v) { return (std::int64_t) ((double) ((float) v * s) + 0.5); };
    return { R (736), R (35), R (736) + R (346), R (35) + R (122) };
}

struct Band
{
    float frequency, gain, width;
};

// Where the band's curve should be at a column of a width x height screen: the
// peaking section's magnitude at z = e^jw, as +20 dB at the top edge and -20 dB
// at the bottom.
double referenceY (const Band& band, int column, double width, double height)
{
    const double twoPi = 6.28318;
    const double fs = 88100.0;
    const double f0 = 20.0 * std::pow (2.0, 10.0 * band.frequency);
    const double f = 20.0 * std::pow (2.0, 10.0 * column / width);

    const double w0 = twoPi * f0 / fs;
    const double A = std::pow (10.0, (40.0 * band.gain - 20.0) / 40.0);
    const double Q = std::pow (2.0, 4.0 - 10.0 * band.width);
    const double alpha = std::sin (w0) / (2.0 * Q);

    const std::complex<double> zInv = std::polar (1.0, -twoPi * f / fs);
    const auto num = (1.0 + alpha * A) - 2.0 * std::cos (w0) * zInv + (1.0 - alpha * A) * zInv * zInv;
    const auto den = (1.0 + alpha / A) - 2.0 * std::cos (w0) * zInv + (1.0 - alpha / A) * zInv * zInv;
    const double dB = 20.0 * std::log10 (std::abs (num / den));
    return (1.0 - dB / 20.0) * height / 2.0;
}

juce::Image render (TEQScreen& screen)
{
    juce::Image image (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);
    juce::Graphics g (image);
    screen.paint (g);
    return image;
}

bool lit (const juce::Image& image, int x, int y)
{
    const auto p = image.getPixelAt (x, y);
    return p.getRed() + p.getGreen() + p.getBlue() > 0;
}

// The edge of the drawn fill in a column: the top of the first lit pixel from
// the top for a boost, the bottom of the last lit pixel for a cut.
std::optional<int> drawnEdge (const juce::Image& image, int x, bool boost)
{
    if (boost)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (lit (image, x, y))
                return y;
    }
    else
    {
        for (int y = image.getHeight() - 1; y >= 0; --y)
            if (lit (image, x, y))
                return y + 1;
    }
    return std::nullopt;
}

class EqScreen : public ProcessorFixture
{
protected:
    std::unique_ptr<TEQScreen> makeScreen (int unit, float scale)
    {
        return std::make_unique<TEQScreen> (pageRect (scale), unit, nullptr, &processor);
    }

    void setBand (int unit, int band, const Band& b)
    {
        processor.setParameter (TEQScreen::EQ_BAND_FREQ[unit][band], b.frequency);
        processor.setParameter (TEQScreen::EQ_BAND_VOL[unit][band], b.gain);
        processor.setParameter (TEQScreen::EQ_BAND_Q[unit][band], b.width);
    }

    // Every band of the unit flat, at frequencies a quarter apart.
    void flatten (int unit)
    {
        for (int k = 0; k < TEQScreen::numBands; ++k)
            setBand (unit, k, { 0.25f * (float) (k + 1), 0.5f, 0.5f });
    }

    float value (int index) { return processor.getParameter (index); }

    void press (TEQScreen& s, juce::Point<int> at, juce::ModifierKeys mods = M::leftButtonModifier)
    {
        s.mouseDown (screenEvent (s, at, mods));
    }
    void drag (TEQScreen& s, juce::Point<int> at, juce::ModifierKeys mods = M::leftButtonModifier)
    {
        s.mouseDrag (screenEvent (s, at, mods));
    }
    void release (TEQScreen& s, juce::Point<int> at = {}) { s.mouseUp (screenEvent (s, at, M())); }
};

//==============================================================================
// The curve.

struct CurveCase
{
    int unit, band;
    Band setting;
    const char* what;
};

const CurveCase curveCases[] = {
    { 0, 0, { 0.2f, 0.9f, 0.5f }, "low boost, layer 1" },
    { 1, 1, { 0.5f, 0.1f, 0.3f }, "mid cut, layer 2" },
    { 2, 2, { 0.85f, 1.0f, 0.0f }, "narrowest full boost, layer 3" },
    { 3, 0, { 0.4f, 0.0f, 1.0f }, "widest full cut, layer 4" },
    { 4, 1, { 0.65f, 0.75f, 0.6f }, "master, middle band boost" },
    { 4, 2, { 0.98f, 0.0f, 0.4f }, "master, top band cut at the high end" },
    { 4, 0, { 0.0f, 1.0f, 0.5f }, "master, boost at the lowest frequency" },
    { 1, 2, { 0.0f, 0.0f, 0.0f }, "narrowest full cut at the lowest frequency" },
    { 2, 1, { 0.3f, 0.52f, 0.5f }, "barely more than flat" },
};

TEST_F (EqScreen, CurveFollowsThePeakingResponseAtBothScales)
{
    for (float scale : { 0.5f, 1.0f })
    {
        for (const auto& c : curveCases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at scale " + juce::String (scale));
            flatten (c.unit);
            setBand (c.unit, c.band, c.setting);

            auto screen = makeScreen (c.unit, scale);
            const int W = screen->getWidth(), H = screen->getHeight();
            ASSERT_EQ (W, scale == 1.0f ? 692 : 346);
            ASSERT_EQ (H, scale == 1.0f ? 244 : 122);

            const auto image = render (*screen);
            const auto handle = screen->handleBounds (c.band).expanded (2);
            int columnsSeen = 0;

            for (int x = 0; x < W; ++x)
            {
                const double want = referenceY (c.setting, x, W, H);
                ASSERT_NEAR (screen->curveY (c.band, x), want, 0.001) << "column " << x;

                // Columns whose fill would be hidden by the centre line or
                // the handle are not read from the picture.
                if (std::abs (want - H / 2.0) < 3.0 || (x >= handle.getX() && x < handle.getRight()))
                    continue;

                const auto edge = drawnEdge (image, x, want < H / 2.0);
                ASSERT_TRUE (edge.has_value()) << "column " << x;
                EXPECT_NEAR ((double) *edge, want, 1.0) << "column " << x;
                ++columnsSeen;
            }

            if (c.setting.gain < 0.45f || c.setting.gain > 0.55f)
            {
                EXPECT_GT (columnsSeen, 0);
            }

            // The other bands are flat: they draw no curve.
            for (int k = 0; k < TEQScreen::numBands; ++k)
            {
                if (k != c.band)
                {
                    EXPECT_EQ (screen->curveY (k, W / 2), H / 2.0f);
                }
            }
        }
    }
}

TEST_F (EqScreen, LargestScreenDrawsItsCurveToTheLastColumn)
{
    const Band wideTopBoost { 0.95f, 1.0f, 0.5f };
    flatten (MASTER_EQ);
    setBand (MASTER_EQ, 2, wideTopBoost);

    auto screen = makeScreen (MASTER_EQ, 1.0f);
    ASSERT_EQ (screen->getWidth(), 692);
    ASSERT_EQ (screen->cosTable.size(), 692u);
    ASSERT_EQ (screen->cos2Table.size(), 692u);

    const auto image = render (*screen);
    for (int x = 680; x < 692; ++x)
    {
        const double want = referenceY (wideTopBoost, x, 692, 244);
        ASSERT_LT (want, 122.0 - 3.0) << "the case must boost the last columns";
        const auto edge = drawnEdge (image, x, true);
        ASSERT_TRUE (edge.has_value()) << "column " << x;
        EXPECT_NEAR ((double) *edge, want, 1.0) << "column " << x;
    }

    // Past the last column there is nothing to read.
    EXPECT_EQ (screen->responseAt (2, 692), 0.0f);
    EXPECT_EQ (screen->responseAt (2, -1), 0.0f);
}

TEST_F (EqScreen, FlatBandsShowOnlyTheCentreLineAndTheHandles)
{
    for (float scale : { 0.5f, 1.0f })
    {
        SCOPED_TRACE (scale);
        flatten (1);
        auto screen = makeScreen (1, scale);
        const auto image = render (*screen);
        const int W = screen->getWidth(), H = screen->getHeight();

        std::vector<juce::Rectangle<int>> handles;
        for (int k = 0; k < TEQScreen::numBands; ++k)
        {
            const auto h = screen->handleBounds (k);
            EXPECT_EQ (h.getCentreY(), H / 2) << "band " << k;
            EXPECT_EQ (h.getCentreX(), (int) (0.25f * (float) (k + 1) * (float) W)) << "band " << k;
            EXPECT_EQ (h.getWidth(), scale == 1.0f ? 4 : 2) << "the handles grow with the window";
            handles.push_back (h.expanded (2));
        }

        for (int y = 0; y < H; ++y)
        {
            for (int x = 0; x < W; ++x)
            {
                const bool onLine = std::abs (y - H / 2) <= 1;
                bool onHandle = false;
                for (auto& h : handles)
                    onHandle = onHandle || h.contains (x, y);
                if (! onLine && ! onHandle)
                {
                    ASSERT_FALSE (lit (image, x, y)) << x << ", " << y;
                }
            }
        }

        EXPECT_TRUE (lit (image, 3, H / 2)) << "the centre line";
        EXPECT_TRUE (lit (image, W - 3, H / 2 - 1) || lit (image, W - 3, H / 2));
    }
}

TEST_F (EqScreen, UnusableValuesAndSizesDrawAndEditSafely)
{
    // A value that is not a number reads as 0, as the processor would store it.
    flatten (0);
    const int gain = TEQScreen::EQ_BAND_VOL[0][1];
    const int frequency = TEQScreen::EQ_BAND_FREQ[0][1];
    processor.parameterValues[(size_t) gain] = std::numeric_limits<float>::quiet_NaN();
    processor.parameterValues[(size_t) frequency] = std::numeric_limits<float>::quiet_NaN();

    auto screen = makeScreen (0, 0.5f);
    render (*screen);
    const Band asStored { 0.0f, 0.0f, 0.5f };
    for (int x = 0; x < screen->getWidth(); ++x)
        ASSERT_NEAR (screen->curveY (1, x), referenceY (asStored, x, 346, 122), 0.001) << "column " << x;
    EXPECT_EQ (screen->handleBounds (1).getCentreX(), 0);

    // A press picks a band and writes finite values.
    press (*screen, { 10, 100 });
    release (*screen);
    EXPECT_EQ (screen->selectedBand, 1);
    EXPECT_FLOAT_EQ (value (frequency), 10.0f / 346.0f);
    EXPECT_FLOAT_EQ (value (gain), 1.0f - 100.0f / 122.0f);

    // Screens without width or height (or turned inside out) draw nothing
    // and take no edits: there is no position to map a press to.
    for (const CRect r : { CRect (5, 5, 5, 127), CRect (5, 5, 351, 5), CRect (0, 0, 0, 0), CRect (10, 10, 2, 2) })
    {
        SCOPED_TRACE (juce::String (r.left) + "," + juce::String (r.top) + "," + juce::String (r.right) + ","
                      + juce::String (r.bottom));
        setBand (0, 0, { 0.5f, 1.0f, 0.5f });
        TEQScreen empty (r, 0, nullptr, &processor);
        EXPECT_TRUE (empty.cosTable.empty() || empty.getHeight() == 0);

        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        empty.paint (g);

        const auto before = storedValues();
        HostEventLog log (processor);
        press (empty, { 0, 0 });
        drag (empty, { 3, 3 });
        release (empty);
        EXPECT_TRUE (changedSince (before).empty());
        EXPECT_TRUE (log.events.empty());
    }
}

//==============================================================================
// Editing.

TEST_F (EqScreen, PressPicksTheNearestBandTiesGoingToTheLowerOne)
{
    // 256 pixels wide, so that every position below is exact in binary.
    struct Case
    {
        float f0, f1, f2;
        int x;
        int band;
    };
    const Case cases[] = {
        { 0.125f, 0.375f, 0.75f, 10, 0 },    { 0.125f, 0.375f, 0.75f, 90, 1 },  { 0.125f, 0.375f, 0.75f, 250, 2 },
        { 0.125f, 0.375f, 0.75f, 64, 0 },    // exactly between bands 1 and 2
        { 0.125f, 0.375f, 0.625f, 128, 1 },  // exactly between bands 2 and 3
        { 0.5f, 0.5f, 0.5f, 200, 0 },        // all on one frequency
        { 0.0f, 0.75f, 0.75f, 250, 1 },      // bands 2 and 3 on one frequency
        { 0.25f, 0.5f, 0.75f, -40, 0 },      // left of the screen reads as 0
        { 0.25f, 0.5f, 0.75f, 400, 2 },      // right of it as 1
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        setBand (2, 0, { c.f0, 0.5f, 0.5f });
        setBand (2, 1, { c.f1, 0.5f, 0.5f });
        setBand (2, 2, { c.f2, 0.5f, 0.5f });
        TEQScreen screen (CRect (0, 0, 256, 128), 2, nullptr, &processor);
        screen.selectedBand = 2 - c.band; // not what the press will pick

        // The right button picks as the left does.
        press (screen, { c.x, 64 }, c.x % 2 == 0 ? M::leftButtonModifier : M::rightButtonModifier);
        release (screen);
        EXPECT_EQ (screen.selectedBand, c.band);
    }
}

TEST_F (EqScreen, PressSetsFrequencyAcrossAndGainDownAtBothScales)
{
    // Presses in pixels of the smaller screen (346 x 122); the larger one
    // (692 x 244) gets them doubled and must write the same values.
    struct Case
    {
        int x, y;
        double frequency, gain;
    };
    const Case cases[] = {
        { 173, 61, 0.5, 0.5 },
        { 0, 0, 0.0, 1.0 },
        { 346, 122, 1.0, 0.0 },
        { -40, -30, 0.0, 1.0 },  // above and left of the screen
        { 400, 150, 1.0, 0.0 },  // below and right of it
        { 100, 20, 100.0 / 346.0, 1.0 - 20.0 / 122.0 },
        { 300, 100, 300.0 / 346.0, 1.0 - 100.0 / 122.0 },
    };

    for (float scale : { 0.5f, 1.0f })
    {
        for (int unit = 0; unit < TEQScreen::numUnits; ++unit)
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (scale) + " unit " + juce::String (unit) + " at " + juce::String (c.x) + ", "
                              + juce::String (c.y));
                setBand (unit, 0, { 0.0f, 0.5f, 0.5f });
                setBand (unit, 1, { 0.4f, 0.5f, 0.5f });
                setBand (unit, 2, { 0.9f, 0.5f, 0.5f });
                const int band = c.frequency > 0.65 ? 2 : c.frequency > 0.2 ? 1 : 0;
                const float width = processor.getParameter (TEQScreen::EQ_BAND_Q[unit][band]);

                auto screen = makeScreen (unit, scale);
                const int f = scale == 1.0f ? 2 : 1;
                press (*screen, { f * c.x, f * c.y });
                release (*screen);

                EXPECT_EQ (screen->selectedBand, band);
                EXPECT_NEAR (value (TEQScreen::EQ_BAND_FREQ[unit][band]), c.frequency, 1.0e-6);
                EXPECT_NEAR (value (TEQScreen::EQ_BAND_VOL[unit][band]), c.gain, 1.0e-6);
                EXPECT_EQ (value (TEQScreen::EQ_BAND_Q[unit][band]), width) << "a plain press leaves the width";
                EXPECT_TRUE (processor.presetEdited.load());
                EXPECT_TRUE (processor.editStateChanged.load());
                processor.presetEdited = false;
                processor.editStateChanged = false;
            }
        }
    }
}

TEST_F (EqScreen, ShiftPressWidensTheBandWithItsDistanceAlone)
{
    // Band 2 at 0.5 of a 256-pixel screen; the others far off to the left.
    struct Case
    {
        int x;
        float width;
    };
    const Case cases[] = {
        { 128, 0.0f },                 // on its own frequency: Q 16
        { 128 + 16, 3.0f * 16 / 256 }, // the value grows with the distance
        { 128 - 32, 3.0f * 32 / 256 },
        { 128 + 64, 0.75f },
        { 128 + 86, 1.0f }, // a third of the width or more away: Q 1/64
        { 255, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        setBand (4, 0, { 0.0f, 0.3f, 0.2f });
        setBand (4, 1, { 0.5f, 0.7f, 0.4f });
        setBand (4, 2, { 1.0f, 0.3f, 0.2f });
        TEQScreen screen (CRect (0, 0, 256, 128), 4, nullptr, &processor);
        screen.selectedBand = 2;

        const auto before = storedValues();
        // The press picks band 2 from its position, with the shift as before.
        press (screen, { c.x < 200 ? c.x : 128, 30 }, M (M::leftButtonModifier | M::shiftModifier));
        if (c.x >= 200)
            drag (screen, { c.x, 30 }, M (M::leftButtonModifier | M::shiftModifier));
        release (screen);

        EXPECT_EQ (screen.selectedBand, 1);
        EXPECT_NEAR (value (TEQScreen::EQ_BAND_Q[4][1]), c.width, 1.0e-6);
        const auto changed = changedSince (before);
        EXPECT_TRUE (changed.empty() || changed == std::vector<int> { TEQScreen::EQ_BAND_Q[4][1] })
            << "only the width is written";
    }
}

TEST_F (EqScreen, DragKeepsItsBandAndFollowsTheLeftButtonOnly)
{
    setBand (3, 0, { 0.2f, 0.5f, 0.5f });
    setBand (3, 1, { 0.5f, 0.5f, 0.5f });
    setBand (3, 2, { 0.8f, 0.5f, 0.5f });
    auto screen = makeScreen (3, 1.0f); // 692 x 244
    const int freq = TEQScreen::EQ_BAND_FREQ[3][0], gain = TEQScreen::EQ_BAND_VOL[3][0];

    press (*screen, { 138, 122 });
    EXPECT_EQ (screen->selectedBand, 0);

    // Across the other bands' frequencies the first band stays chosen.
    drag (*screen, { 346, 61 });
    EXPECT_FLOAT_EQ (value (freq), 0.5f);
    EXPECT_FLOAT_EQ (value (gain), 0.75f);
    drag (*screen, { 600, 300 });
    EXPECT_FLOAT_EQ (value (freq), 600.0f / 692.0f);
    EXPECT_FLOAT_EQ (value (gain), 0.0f);
    EXPECT_EQ (screen->selectedBand, 0);

    // Shift part way through turns the drag to the width.
    drag (*screen, { 500, 61 }, M (M::leftButtonModifier | M::shiftModifier));
    EXPECT_NEAR (value (TEQScreen::EQ_BAND_Q[3][0]), 3.0f * (600.0f - 500.0f) / 692.0f, 1.0e-6);
    EXPECT_FLOAT_EQ (value (freq), 600.0f / 692.0f);
    release (*screen);

    // A right-button drag writes nothing, though its press does.
    const auto before = storedValues();
    press (*screen, { 346, 183 }, M::rightButtonModifier);
    EXPECT_EQ (screen->selectedBand, 1);
    EXPECT_FLOAT_EQ (value (TEQScreen::EQ_BAND_FREQ[3][1]), 0.5f);
    EXPECT_FLOAT_EQ (value (TEQScreen::EQ_BAND_VOL[3][1]), 0.25f);
    const auto afterPress = storedValues();
    drag (*screen, { 500, 20 }, M::rightButtonModifier);
    drag (*screen, { 500, 20 }, M()); // no button: nothing either
    EXPECT_TRUE (changedSince (afterPress).empty());
    release (*screen);
    EXPECT_EQ (changedSince (before).size(), 1u) << "the press moved the gain only (frequency already 0.5)";
}

//==============================================================================
// Host gestures.

// The events of one parameter.
std::vector<HostEventLog::Event> eventsOf (const HostEventLog& log, int index)
{
    std::vector<HostEventLog::Event> list;
    for (auto& e : log.events)
        if (e.index == index)
            list.push_back (e);
    return list;
}

// One begin, then only values (at least one), then one end.
void expectOneGestureAroundValues (const HostEventLog& log, int index, float last)
{
    SCOPED_TRACE (index);
    const auto list = eventsOf (log, index);
    ASSERT_GE (list.size(), 3u);
    EXPECT_EQ (list.front().kind, HostEventLog::Kind::begin);
    EXPECT_EQ (list.back().kind, HostEventLog::Kind::end);
    for (size_t i = 1; i + 1 < list.size(); ++i)
        EXPECT_EQ (list[i].kind, HostEventLog::Kind::value) << i;
    EXPECT_FLOAT_EQ (list[list.size() - 2].value, last);
}

TEST_F (EqScreen, EachDragWrapsEveryWrittenParameterInOneGesture)
{
    for (int unit : { 0, 2, MASTER_EQ })
    {
        SCOPED_TRACE (unit);
        flatten (unit);
        auto screen = makeScreen (unit, 0.5f); // 346 x 122
        const int freq = TEQScreen::EQ_BAND_FREQ[unit][1], gain = TEQScreen::EQ_BAND_VOL[unit][1],
                  width = TEQScreen::EQ_BAND_Q[unit][1];

        {
            HostEventLog log (processor);
            press (*screen, { 173, 61 });
            for (int x = 150; x <= 200; x += 10)
                drag (*screen, { x, x - 120 });
            release (*screen, { 200, 80 });

            expectOneGestureAroundValues (log, freq, 200.0f / 346.0f);
            expectOneGestureAroundValues (log, gain, 1.0f - 80.0f / 122.0f);
            EXPECT_TRUE (eventsOf (log, width).empty());
            EXPECT_EQ (log.events.size(), eventsOf (log, freq).size() + eventsOf (log, gain).size());
        }

        {
            // The width's gesture opens with its first write, mid-drag.
            HostEventLog log (processor);
            press (*screen, { 200, 30 });
            drag (*screen, { 230, 30 }, M (M::leftButtonModifier | M::shiftModifier));
            drag (*screen, { 250, 30 }, M (M::leftButtonModifier | M::shiftModifier));
            release (*screen);

            expectOneGestureAroundValues (log, freq, 200.0f / 346.0f);
            expectOneGestureAroundValues (log, width, 3.0f * 50.0f / 346.0f);
            EXPECT_EQ (log.count (HostEventLog::Kind::begin, gain), 1);
            EXPECT_EQ (log.count (HostEventLog::Kind::end, gain), 1);
        }

        for (int k = 0; k < TEQScreen::numBands; ++k)
            for (int index : { TEQScreen::EQ_BAND_FREQ[unit][k], TEQScreen::EQ_BAND_Q[unit][k], TEQScreen::EQ_BAND_VOL[unit][k] })
                EXPECT_EQ (processor.gestureActive[(size_t) index], 0) << index;
    }
}

TEST_F (EqScreen, ReleaseClosesTheUnitsBandGesturesOnly)
{
    flatten (1);
    auto screen = makeScreen (1, 0.5f);

    // Gestures opened elsewhere: a knob on this unit's third band gain, one
    // on the same band of another unit, and this unit's low-pass frequency.
    const int ownKnob = TEQScreen::EQ_BAND_VOL[1][2];
    const int otherUnit = TEQScreen::EQ_BAND_VOL[2][2];
    const int lowPass = layerBase (1) + LAYER_EQ + 14;
    for (int index : { ownKnob, otherUnit, lowPass })
    {
        processor.gestureActive[(size_t) index] = 1;
        hostParameter (index).beginChangeGesture();
    }

    HostEventLog log (processor);
    press (*screen, { 10, 10 });
    release (*screen);

    EXPECT_EQ (log.count (HostEventLog::Kind::end, ownKnob), 1);
    EXPECT_EQ (processor.gestureActive[(size_t) ownKnob], 0);
    for (int index : { otherUnit, lowPass })
    {
        EXPECT_EQ (log.count (HostEventLog::Kind::end, index), 0) << index;
        EXPECT_EQ (processor.gestureActive[(size_t) index], 1) << index;
        processor.gestureActive[(size_t) index] = 0;
        hostParameter (index).endChangeGesture();
    }
}

TEST_F (EqScreen, ScreenDeletedMidDragClosesTheGesturesItOpened)
{
    flatten (MASTER_EQ);
    auto screen = makeScreen (MASTER_EQ, 1.0f);
    const int freq = TEQScreen::EQ_BAND_FREQ[MASTER_EQ][0], gain = TEQScreen::EQ_BAND_VOL[MASTER_EQ][0];

    HostEventLog log (processor);
    press (*screen, { 20, 20 });
    drag (*screen, { 40, 20 });
    screen.reset();

    for (int index : { freq, gain })
    {
        EXPECT_EQ (log.count (HostEventLog::Kind::begin, index), 1) << index;
        EXPECT_EQ (log.count (HostEventLog::Kind::end, index), 1) << index;
        EXPECT_EQ (processor.gestureActive[(size_t) index], 0) << index;
    }
}

TEST_F (EqScreen, IsAComponentNamedEQlcdWithoutTextBoxTellingItsListener)
{
    struct Listener final : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    } listener;

    TEQScreen screen (pageRect (0.5f), 4, &listener, &processor);
    EXPECT_EQ (screen.getName(), "EQlcd");
    EXPECT_EQ (screen.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (736, 35, 346, 122));
    EXPECT_FALSE (screen.isScrollWheelEnabled());

    // The screen holds no value: edits go to the parameters, not the slider.
    press (screen, { 100, 20 });
    drag (screen, { 120, 40 });
    release (screen);
    EXPECT_EQ (listener.changes, 0);
    screen.removeListener (&listener);
}

} // namespace eqScreenTest
