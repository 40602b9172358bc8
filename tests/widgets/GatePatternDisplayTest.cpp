/*
 * Exercises a sixteen-step pattern row whose state is one processor parameter, a bit per step.
 * Tests build a display bound to that parameter, set a pattern through the processor, then call
 * mouseDown directly or render the component off screen. Outcomes are read from the parameter, the
 * host event log, the edit flags or the image, so the pattern is never taken from the display
 * object itself. A table covers where a press lands; separate tests cover modifiers, identity, the
 * ends of the value range and painting.
 */
#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "support/ProcessorFixture.h"
#include "widgets/clampaDisplay.h"

#include <memory>

// The Clampa gate's pattern display, pressed with real JUCE mouse events against
// a real processor and checked on rendered pixels.

namespace
{

// Effect parameter 6 of unit 0: the first of a Clampa unit's two patterns.
constexpr int gatePatternIndex = PARAM_FX_PARAMS + 4 * 5;

// The position is relative to the target, and the press start equals the current position and
// time, so this is one click without a drag. The event is handed straight to mouseDown with no hit
// test, so x = 159.6 still reaches a display 158 pixels wide.
juce::MouseEvent gatePressAt (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, 1, false);
}

// Scale 1 makes image pixels match component coordinates. JUCE renders a component that is not
// opaque onto a cleared ARGB image, so alpha 0 at a pixel means that nothing was painted there.
juce::Image gateSnapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

struct GatePress
{
    const char* what;
    int width;     // the display's width; the effects page makes it wider than its cells
    int before;    // pattern in the parameter before the press
    float x;       // press position within the display
    int after;     // pattern expected afterwards
};

// GoogleTest finds this by argument-dependent lookup and shows the row's text in its messages;
// without it the row would be dumped as raw bytes.
void PrintTo (const GatePress& row, std::ostream* os) { *os << row.what; }

class GatePatternDisplay : public ProcessorFixture
{
protected:
    // The default width is sixteen cells at a pitch of ten, less the two-pixel gap after the last
    // one: 16 * 10 - 2 = 158.
    std::unique_ptr<clampaDisplay> makeDisplay (int width = 158)
    {
        return std::make_unique<clampaDisplay> (CRect (40, 30, 40 + width, 42), gatePatternIndex, &processor);
    }

    void setPattern (int pattern) { processor.setParameter (gatePatternIndex, clampaDisplay::valueOf (pattern)); }
    int pattern() { return clampaDisplay::patternOf (processor.getParameter (gatePatternIndex)); }
};

class GatePatternPresses : public GatePatternDisplay, public ::testing::WithParamInterface<GatePress> {};

TEST_P (GatePatternPresses, ToggleTheStepUnderThePressOnly)
{
    const auto& row = GetParam();
    auto display = makeDisplay (row.width);
    setPattern (row.before);
    // Proves that the pattern survives the conversion to a parameter value and back, so a later
    // mismatch comes from the press.
    ASSERT_EQ (pattern(), row.before);
    // Both flags are cleared after setPattern, so that what they hold at the end was raised by the
    // press and not by the setup.
    processor.presetEdited = false;
    processor.editStateChanged = false;

    // The log starts after the setup for the same reason: the setParameter call in setPattern must
    // not be counted as an event of the press.
    HostEventLog host (processor);
    display->mouseDown (gatePressAt (*display, { row.x, 6.0f }, juce::ModifierKeys::leftButtonModifier));

    EXPECT_EQ (pattern(), row.after);
    const bool changed = row.after != row.before;
    if (changed)
    {
        // The stored value lies half a step above the pattern's lower bound, so small float errors
        // do not move it to a neighbour. Pattern 0x0001 is stored as 1.5 / 65536.
        EXPECT_FLOAT_EQ (stored (gatePatternIndex), (float (row.after) + 0.5f) / 65536.0f);
        EXPECT_EQ (host.count (HostEventLog::Kind::value, gatePatternIndex), 1);
    }
    else
    {
        // For a press right of the cells the parameter must keep its exact value, and the host
        // must hear nothing, not even a repeat of the old value.
        EXPECT_FLOAT_EQ (stored (gatePatternIndex), clampaDisplay::valueOf (row.before));
        EXPECT_TRUE (host.events.empty());
    }
    // A toggle is one complete change: the host hears no gesture around it.
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, gatePatternIndex), 0);
    EXPECT_EQ (processor.presetEdited.load(), changed);
    EXPECT_EQ (processor.editStateChanged.load(), changed);
}

// The step is the rounded x divided by ten, and the press flips that bit. For example, 45 gives
// step 4, bit 0x0010, which is set in 0x1234, so 0x1224 remains; 9.6 rounds to 10 and gives step
// 1; 159.6 rounds to 160 and gives step 16, which does not exist.
const GatePress gatePresses[] {
    { "first cell turns on", 158, 0x0000, 3.0f, 0x0001 },
    { "first cell's left edge", 158, 0x0000, 0.0f, 0x0001 },
    { "last cell turns on", 158, 0x0000, 153.0f, 0x8000 },
    { "last cell turns off without touching the others", 158, 0xFFFF, 157.0f, 0x7FFF },
    { "middle cell turns on", 158, 0x0000, 75.0f, 0x0080 },
    { "middle cell turns off", 158, 0xFFFF, 75.0f, 0xFF7F },
    { "pattern read from the parameter is kept", 158, 0x1234, 45.0f, 0x1234 ^ 0x0010 },
    { "gap after a cell belongs to that cell", 158, 0x0000, 23.0f, 0x0004 },
    { "position rounds to the nearest pixel", 158, 0x0000, 9.6f, 0x0002 },
    { "just short of the rounding stays in its cell", 158, 0x0000, 9.4f, 0x0001 },
    { "right of the sixteenth cell changes nothing", 158, 0x1234, 159.6f, 0x1234 },
    { "wide display, last cell", 220, 0x0000, 151.0f, 0x8000 },
    { "wide display, right of the cells", 220, 0x1234, 165.0f, 0x1234 },
    { "wide display, far right on a full pattern", 400, 0xFFFF, 395.0f, 0xFFFF },
    { "wide display, right of the cells on an empty pattern", 400, 0x0000, 320.0f, 0x0000 },
};

INSTANTIATE_TEST_SUITE_P (GatePatternDisplay, GatePatternPresses, ::testing::ValuesIn (gatePresses));

TEST_F (GatePatternDisplay, PressesTwiceRestoreThePattern)
{
    auto display = makeDisplay();
    setPattern (0x0F0F);

    // The press reads no modifier: shift or a right-button press toggles too.
    using M = juce::ModifierKeys;
    const juce::ModifierKeys modifiers[] { M (M::leftButtonModifier), M (M::leftButtonModifier | M::shiftModifier),
                                           M (M::rightButtonModifier | M::ctrlModifier) };
    for (auto mods : modifiers)
    {
        // x = 105 is step 10, bit 0x0400. That bit is on in 0x0F0F, so the first press leaves
        // 0x0B0F and the second one brings it back.
        display->mouseDown (gatePressAt (*display, { 105.0f, 4.0f }, mods));
        EXPECT_EQ (pattern(), 0x0F0F ^ 0x0400);
        display->mouseDown (gatePressAt (*display, { 105.0f, 4.0f }, mods));
        EXPECT_EQ (pattern(), 0x0F0F);
    }
}

TEST_F (GatePatternDisplay, IsNamedAndIdentifiedByItsParameter)
{
    auto display = makeDisplay();
    EXPECT_EQ (display->getName(), "clampa");
    EXPECT_EQ (display->getComponentID(), juce::String (gatePatternIndex));
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (40, 30, 158, 12));
}

TEST_F (GatePatternDisplay, FullValueMeansEveryStepOn)
{
    // 1.0 times 65536 would be 65536, which needs a seventeenth bit, so the top of the range has
    // to end at 0xFFFF instead of wrapping to an empty pattern.
    processor.setParameter (gatePatternIndex, 1.0f);
    EXPECT_EQ (pattern(), 0xFFFF);
    processor.setParameter (gatePatternIndex, 0.0f);
    EXPECT_EQ (pattern(), 0);
}

TEST_F (GatePatternDisplay, PaintsOnAndOffCellsFromTheParameter)
{
    auto display = makeDisplay (170);
    setPattern (0x8005); // steps 0, 2 and 15 on

    const auto image = gateSnapshot (*display);
    ASSERT_EQ (image.getWidth(), 170);

    const juce::Colour amber (0xFFB58308), black (0xFF000000);
    for (int step = 0; step < 16; ++step)
    {
        const int x = 10 * step;
        const bool on = step == 0 || step == 2 || step == 15;
        SCOPED_TRACE (step);
        EXPECT_EQ (image.getPixelAt (x + 3, 5), on ? amber : black);
        // This is the top left corner of the coloured centre: column 1 is still frame, column 2 is
        // already centre.
        EXPECT_EQ (image.getPixelAt (x + 2, 2), on ? amber : black);
        // The frame around the centre is black either way.
        EXPECT_EQ (image.getPixelAt (x, 0), black);
        EXPECT_EQ (image.getPixelAt (x + 1, 5), black);
        EXPECT_EQ (image.getPixelAt (x + 7, 11), black);
        // No background: the gaps, the rows below and the room right of the
        // cells stay see-through.
        EXPECT_EQ (image.getPixelAt (x + 8, 5).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (x + 9, 5).getAlpha(), 0);
    }
    // The cells end at x = 158, so on this 170-pixel display column 165 lies in the spare room.
    EXPECT_EQ (image.getPixelAt (165, 5).getAlpha(), 0);

    // A press is seen on the next paint.
    display->mouseDown (gatePressAt (*display, { 13.0f, 6.0f }, juce::ModifierKeys::leftButtonModifier));
    // A snapshot paints the component anew, so this shows that the paint reads the current
    // parameter, not that a repaint was requested.
    const auto after = gateSnapshot (*display);
    EXPECT_EQ (after.getPixelAt (13, 5), amber);
    EXPECT_EQ (after.getPixelAt (3, 5), amber);
}

TEST_F (GatePatternDisplay, ZeroPaintsSixteenBlackBlocks)
{
    auto display = makeDisplay();
    setPattern (0);
    const auto image = gateSnapshot (*display);
    for (int step = 0; step < 16; ++step)
        for (int y : { 0, 5, 11 })
            EXPECT_EQ (image.getPixelAt (10 * step + 4, y), juce::Colour (0xFF000000)) << "step " << step << " y " << y;
}

} // namespace
