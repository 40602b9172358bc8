/*
 * Drives the knob and fader controls through their mouse handlers and ticks, then checks the
 * control's value, the processor's stored parameters, the events the host hears and the drawn
 * pixels. Numbered or framed image strips make a pixel say which frame was drawn or what glow
 * surrounds it. The base fixture supplies the processor and the scripted dialogs; an answer has to
 * be queued before the press that opens the menu. A controller binding lives in the processor's
 * map as an encoded parameter index, which menu commands, MIDI blocks and glow refreshes share.
 * The last tests register many controls with the one shared refresh and delete some of them while
 * it runs.
 */
#include <gtest/gtest.h>

#include "params/NumericEntry.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "support/ProcessorFixture.h"
#include "widgets/GlowRefresh.h"
#include "widgets/myKnob.h"
#include "widgets/mySlider2.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// The knob and the fader, pressed and dragged with real JUCE mouse events
// against a real processor, their parameter menu answered by the scripted
// dialogs, and checked on rendered pixels.

namespace knobAndFaderTest
{

const int panIndex = layerBase (0) + LAYER_PAN;       // a host parameter typed in -100..+100
const int volumeIndex = layerBase (0) + LAYER_VOLUME;

enum class Widget { knob, fader };

const char* nameOf (Widget w) { return w == Widget::knob ? "knob" : "fader"; }
// GoogleTest finds PrintTo by the argument's type and uses it in failure messages and parameter
// listings, so a failing case reads as "knob" rather than raw bytes. The row types further down
// have one for the same reason.
void PrintTo (Widget w, std::ostream* os) { *os << nameOf (w); }

// The press position travels separately from the current one because a slider drag is measured
// from where the button went down. A drag event must therefore repeat the downAt of its press.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, juce::Point<float> downAt,
                          juce::ModifierKeys mods, int clicks = 1)
{
    // One timestamp serves as both event time and press time, so a simulated gesture has no
    // duration.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt, now, clicks, false);
}

// At the moment of a press the pointer is where the button went down, so both positions are the
// same.
juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    return mouseAt (target, at, at, mods);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
// A left click with ctrl held must open the same menu as the right button; the menu test runs with
// both.
const juce::ModifierKeys ctrlClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// A strip of `frames` frames of w x h, frame f filled with red = f and
// green = 255 - f, so a pixel tells which frame was drawn.
juce::Image numberedStrip (int frames, int w, int h)
{
    // The image starts cleared, and its frames are stacked downwards, so frame f begins at row f *
    // h.
    juce::Image strip (juce::Image::ARGB, w, h * frames, true);
    juce::Graphics g (strip);
    for (int f = 0; f < frames; ++f)
    {
        // Blue is the same 7 in each frame and marks a pixel as coming from such a strip. Frame
        // 68, for example, is the opaque colour (68, 187, 7). A channel holds 0 to 255, so a strip
        // may have at most 256 frames.
        g.setColour (juce::Colour ((juce::uint8) f, (juce::uint8) (255 - f), (juce::uint8) 7));
        g.fillRect (0, f * h, w, h);
    }
    return strip;
}

// Reverses the colouring of numberedStrip: (68, 187, 7) gives 68, since 68 + 187 is 255. A pixel
// that fails the alpha, blue or sum check gives -1, which no expected frame equals, so an undrawn
// area can't pass for frame 0.
int frameShownIn (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    if (c.getAlpha() != 255 || c.getBlue() != 7 || c.getRed() + c.getGreen() != 255)
        return -1;
    return c.getRed();
}

juce::Image snapshotOf (juce::Component& c)
{
    // Scale 1 makes one image pixel equal one component pixel, so tests can use the control's own
    // coordinates whatever the display's scale.
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// What a page does with its knobs and faders: one change gesture from drag
// start to drag end, and every value written through the host parameter.
class PageStandIn final : public juce::Slider::Listener
{
public:
    explicit PageStandIn (PluginProcessor& p) : processor (p) {}

    void sliderDragStarted (juce::Slider* s) override
    {
        // The control's component ID is its parameter index as text, which is how one listener can
        // serve controls on different parameters.
        const int index = s->getComponentID().getIntValue();
        // The lower bound leaves parameter 0 without a gesture, the upper bound keeps the
        // subscripts inside the host's parameters, and the flag stops a second begin while a
        // gesture is already open.
        if (index >= 1 && index < NUM_HOST_PARAMETERS && processor.gestureActive[(size_t) index] == 0)
        {
            processor.gestureActive[(size_t) index] = 1;
            processor.getParameters()[index]->beginChangeGesture();
        }
    }

    void sliderValueChanged (juce::Slider* s) override
    {
        const int index = s->getComponentID().getIntValue();
        // Index 0 and 999999 stand for controls that write nothing. The test for zero or less also
        // keeps a negative index away from the parameter list below.
        if (index <= 0 || index == 999999)
            return;
        // Host parameters go through setValueNotifyingHost so that the host hears the change;
        // indices past them are unknown to the host and are written to the processor directly.
        if (index < NUM_HOST_PARAMETERS)
            processor.getParameters()[index]->setValueNotifyingHost ((float) s->getValue());
        else
            processor.setParameter (index, (float) s->getValue());
        // Parameters 1 and 2 are written like the rest but do not mark the preset as edited.
        if (index >= 3)
        {
            processor.presetEdited = true;
            processor.editStateChanged = true;
        }
    }

    void sliderDragEnded (juce::Slider* s) override
    {
        const int index = s->getComponentID().getIntValue();
        // The end is sent only if the flag says a gesture is open, which keeps begin and end
        // paired. Clearing the flag lets the next drag open a new one.
        if (index >= 1 && index < NUM_HOST_PARAMETERS && processor.gestureActive[(size_t) index] == 1)
        {
            processor.gestureActive[(size_t) index] = 0;
            processor.getParameters()[index]->endChangeGesture();
        }
    }

private:
    PluginProcessor& processor;
};

// Builds either control behind the common juce::Slider type, so that one test body can run for
// both, and holds the helpers for the controller map, the menu and MIDI input.
class KnobAndFader : public ProcessorFixture
{
protected:
    // A knob 20 pixels square or a fader 10 x 40, on a strip of numbered frames.
    std::unique_ptr<juce::Slider> make (Widget w, int index, juce::Slider::Listener* listener = nullptr)
    {
        // The strip is a fixture member because the controls are given a pointer to it, and a
        // local image would be gone once make returns. Each call replaces the image, so a test
        // that draws should make its control last.
        if (w == Widget::knob)
        {
            strip = numberedStrip (137, 20, 20);
            return std::make_unique<myKnob> (CRect (10, 10, 30, 30), listener, index, &strip, &processor);
        }
        // Unlike the knob, the fader is told its frame count, so the 142 here and in the
        // constructor call have to agree.
        strip = numberedStrip (142, 10, 40);
        return std::make_unique<mySlider2> (CRect (10, 10, 20, 50), listener, index, &strip, 142, &processor);
    }

    // Calls the timer callback directly, so a test decides when the glow updates and needs no
    // running message loop. The reference cast throws if the slider is neither of the two types.
    static void tick (juce::Slider& s)
    {
        if (auto* k = dynamic_cast<myKnob*> (&s))
            k->timerCallback();
        else
            dynamic_cast<mySlider2&> (s).timerCallback();
    }

    // An entry v stands for parameter (v - 0.5) * 65536, so 0.5 decodes to 0, which means no
    // parameter. Tests start from this state because entries left by an earlier pass would change
    // which controller is found.
    void clearMap()
    {
        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
            processor.setParameter (PARAM_ZMR_MAP + n, 0.5f);
    }

    // Encodes the index as a fraction around 0.5: index 256 is stored as 256 / 65536 + 0.5 =
    // 0.50390625. Steps of 1/65536 are exact in a float of this size, so tests can compare map
    // entries with plain equality.
    void mapController (int cc, int index) { processor.setParameter (PARAM_ZMR_MAP + cc, (float) index / 65536.0f + 0.5f); }

    // Right-clicks the control, choosing `item` from its menu.
    void choose (juce::Slider& s, int item)
    {
        // The answer is queued first because the menu opens, and takes its answer, during the
        // press below.
        dialogs.queueMenuChoice (item);
        s.mouseDown (pressAt (s, { 5.0f, 5.0f }, rightButton));
    }

    // Sends the controller the way a host would, as a MIDI event at sample 0 of a silent 64-sample
    // block. Channels count from 1 to 16, as in juce::MidiMessage.
    void runControllerThroughBlock (int channel, int cc, int value)
    {
        processor.prepareToPlay (44100.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), 0);
        processor.processBlock (buffer, midi);
    }

    // Shared by the controls that make() builds, and overwritten at each call.
    juce::Image strip;
};

//==============================================================================
struct FrameRow
{
    Widget widget;
    int frames;
    double value;
    int frame;
};

void PrintTo (const FrameRow& r, std::ostream* os) { *os << nameOf (r.widget) << " " << r.frames << " frames at " << r.value; }

class KnobAndFaderFrames : public KnobAndFader, public ::testing::WithParamInterface<FrameRow> {};

TEST_P (KnobAndFaderFrames, ShowTheFrameOfTheValue)
{
    const auto& r = GetParam();
    // The control is exactly as large as one frame, so nothing is scaled and the corners can be
    // checked. The fader's frame is not square, so mixing up width and height would show.
    const int w = 6, h = r.widget == Widget::knob ? 6 : 9;
    auto image = numberedStrip (r.frames, w, h);
    std::unique_ptr<juce::Slider> control;
    if (r.widget == Widget::knob)
        control = std::make_unique<myKnob> (CRect (0, 0, w, h), nullptr, volumeIndex, &image, &processor);
    else
        control = std::make_unique<mySlider2> (CRect (0, 0, w, h), nullptr, volumeIndex, &image, r.frames, &processor);

    // Set without notification: only the drawing is under test, and these controls have no
    // listener.
    control->setValue (r.value, juce::dontSendNotification);
    const auto shown = snapshotOf (*control);
    // Opposite corners must come from the same frame; an offset wrong by even one row would let a
    // neighbouring frame, or nothing, show at one of them.
    EXPECT_EQ (frameShownIn (shown, 0, 0), r.frame);
    EXPECT_EQ (frameShownIn (shown, w - 1, h - 1), r.frame);

    // The fader keeps the frame it drew and shows it again unchanged.
    EXPECT_EQ (frameShownIn (snapshotOf (*control), w / 2, h / 2), r.frame);
}

const FrameRow frameRows[] {
    // The knob truncates (frames - 1) * v.
    { Widget::knob, 137, 0.0, 0 },       { Widget::knob, 137, 1.0 / 136.0 + 1e-9, 1 },
    { Widget::knob, 137, 0.5, 68 },      { Widget::knob, 137, 0.999, 135 },
    { Widget::knob, 137, 1.0, 136 },     { Widget::knob, 82, 0.0, 0 },
    { Widget::knob, 82, 0.5, 40 },       { Widget::knob, 82, 0.0124, 1 },
    { Widget::knob, 82, 1.0, 81 },       { Widget::knob, 142, 0.5, 70 },
    { Widget::knob, 142, 0.999, 140 },   { Widget::knob, 142, 1.0, 141 },
    // The fader rounds to nearest, ties to even.
    { Widget::fader, 142, 0.0, 0 },      { Widget::fader, 142, 0.004, 1 },
    { Widget::fader, 142, 0.5, 70 },     { Widget::fader, 142, 0.501, 71 },
    { Widget::fader, 142, 0.999, 141 },  { Widget::fader, 142, 1.0, 141 },
    { Widget::fader, 82, 0.0, 0 },       { Widget::fader, 82, 0.5, 40 },
    { Widget::fader, 82, 0.506, 41 },    { Widget::fader, 82, 1.0, 81 },
    { Widget::fader, 137, 0.5, 68 },     { Widget::fader, 137, 0.999, 136 },
    { Widget::fader, 137, 0.003, 0 },    { Widget::fader, 137, 0.004, 1 },
};

INSTANTIATE_TEST_SUITE_P (KnobAndFader, KnobAndFaderFrames, ::testing::ValuesIn (frameRows));

TEST_F (KnobAndFader, KnobStretchesItsFrameOverItsBounds)
{
    // The 4 x 4 frames are drawn on a 16 x 16 knob, four times their size. Value 0.5 picks frame
    // 136 * 0.5 = 68, which must reach the far corner as well as the near one.
    auto image = numberedStrip (137, 4, 4);
    myKnob knob (CRect (0, 0, 16, 16), nullptr, volumeIndex, &image, &processor);
    knob.setValue (0.5, juce::dontSendNotification);
    const auto shown = snapshotOf (knob);
    EXPECT_EQ (frameShownIn (shown, 1, 1), 68);
    EXPECT_EQ (frameShownIn (shown, 14, 14), 68);
}

TEST_F (KnobAndFader, FrameCountBelowOneCountsAsOne)
{
    auto image = numberedStrip (1, 6, 9);
    // The count is passed as given by the caller, so zero and a negative number both have to be
    // raised to 1 before the strip height is divided by it: 9 / 1 gives the frame height 9.
    for (int count : { 0, -3 })
    {
        SCOPED_TRACE (count);
        mySlider2 fader (CRect (0, 0, 6, 9), nullptr, volumeIndex, &image, count, &processor);
        EXPECT_EQ (fader.numFrames, 1);
        EXPECT_EQ (fader.frameHeight, 9);
        // With one frame the highest frame number is 0, so each value must draw frame 0.
        for (double v : { 0.0, 0.5, 1.0 })
        {
            fader.setValue (v, juce::dontSendNotification);
            EXPECT_EQ (frameShownIn (snapshotOf (fader), 3, 4), 0);
        }
    }

    // A strip wider than twice its height would round to no frames at all;
    // its one frame covers the whole knob, not just the top.
    auto wide = numberedStrip (1, 20, 4);
    myKnob knob (CRect (0, 0, 20, 20), nullptr, volumeIndex, &wide, &processor);
    // The strip is 4 high and 20 wide, and 4 / 20 = 0.2 rounds to 0, which is then raised to 1.
    EXPECT_EQ (knob.numFrames, 1);
    EXPECT_EQ (knob.frameHeight, 4);
    knob.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (frameShownIn (snapshotOf (knob), 10, 2), 0);
    EXPECT_EQ (frameShownIn (snapshotOf (knob), 10, 17), 0);
}

TEST_F (KnobAndFader, InvalidStripDrawsAndSizesNothing)
{
    // A default-constructed juce::Image holds no pixels. It and a null pointer must be treated
    // alike.
    juce::Image invalid;
    // The cast is needed because the loop's list must have a single element type, and a bare
    // nullptr has a type of its own.
    for (auto* image : { &invalid, static_cast<juce::Image*> (nullptr) })
    {
        myKnob knob (CRect (0, 0, 20, 20), nullptr, volumeIndex, image, &processor);
        mySlider2 fader (CRect (0, 0, 10, 40), nullptr, volumeIndex, image, 142, &processor);
        // The minimum of one frame applies to valid strips; without an image the knob has 0
        // frames.
        EXPECT_EQ (knob.numFrames, 0);
        EXPECT_EQ (knob.frameWidth, 0);
        EXPECT_EQ (knob.frameHeight, 0);
        EXPECT_EQ (fader.frameWidth, 0);
        EXPECT_EQ (fader.frameHeight, 0);

        for (juce::Slider* s : { static_cast<juce::Slider*> (&knob), static_cast<juce::Slider*> (&fader) })
        {
            // Value 1 asks for the last frame, the furthest into a strip that isn't there.
            s->setValue (1.0, juce::dontSendNotification);
            const auto shown = snapshotOf (*s);
            // Every third pixel in each direction is enough to notice a drawn frame, and ASSERT
            // stops at the first one that isn't clear.
            for (int y = 0; y < shown.getHeight(); y += 3)
                for (int x = 0; x < shown.getWidth(); x += 3)
                    ASSERT_EQ (shown.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
        }
    }
}

TEST_F (KnobAndFader, AreNamedAndIdentifiedByTheirParameter)
{
    auto knob = make (Widget::knob, 1354);
    // The second make replaces the strip the knob was given, which is harmless here because
    // nothing is drawn.
    auto fader = make (Widget::fader, 999999);
    EXPECT_EQ (knob->getName(), "knob");
    EXPECT_EQ (knob->getComponentID(), "1354");
    // CRect takes edges while juce::Rectangle takes a size, so (10, 10, 30, 30) becomes 20 wide
    // and 20 high at 10, 10.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (10, 10, 20, 20));
    EXPECT_EQ (fader->getName(), "slider");
    EXPECT_EQ (fader->getComponentID(), "999999");
    EXPECT_EQ (fader->getBounds(), juce::Rectangle<int> (10, 10, 10, 40));
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (fader->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (knob->getMinimum(), 0.0);
    EXPECT_EQ (knob->getMaximum(), 1.0);
    // An interval of 0 means the value is continuous and does not snap to steps.
    EXPECT_EQ (knob->getInterval(), 0.0);
}

//==============================================================================
struct DragRow
{
    const char* what;
    Widget widget;
    juce::ModifierKeys mods;
    float from, to; // vertical press and release positions
    double start, expected;
};

void PrintTo (const DragRow& r, std::ostream* os) { *os << r.what; }

class KnobAndFaderDrags : public KnobAndFader, public ::testing::WithParamInterface<DragRow> {};

TEST_P (KnobAndFaderDrags, MakeOneGestureAndTheHostHearsTheValues)
{
    const auto& r = GetParam();
    PageStandIn page (processor);
    auto control = make (r.widget, volumeIndex, &page);
    // Control and processor start from the same value, and the edited flag is cleared afterwards,
    // so whatever the checks below find comes from the drag.
    control->setValue (r.start, juce::dontSendNotification);
    processor.setParameter (volumeIndex, (float) r.start);
    processor.presetEdited = false;

    // Created after the setup, so that the log holds the drag's events and not the ones the setup
    // might cause.
    HostEventLog host (processor);
    const juce::Point<float> down (5.0f, r.from);
    control->mouseDown (pressAt (*control, down, r.mods));
    // Four moves, each a quarter of the way: from 10 to -15 they are 6.25 pixels each and end
    // exactly on the release point.
    for (int step = 1; step <= 4; ++step)
        control->mouseDrag (mouseAt (*control, { 5.0f, r.from + (r.to - r.from) * (float) step / 4.0f }, down, r.mods));
    control->mouseUp (mouseAt (*control, { 5.0f, r.to }, down, r.mods));

    EXPECT_NEAR (control->getValue(), r.expected, 1e-6);
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, volumeIndex), 1);
    EXPECT_EQ (host.count (HostEventLog::Kind::end, volumeIndex), 1);
    // The number of value events is left open, because a drag pushed past the end of the range
    // stops changing the value before the last move.
    EXPECT_GE (host.count (HostEventLog::Kind::value, volumeIndex), 1);
    // Without at least three events the front and back checks would prove little, and on an empty
    // log they would be undefined, so this one is an ASSERT.
    ASSERT_GE (host.events.size(), 3u);
    EXPECT_EQ (host.events.front().kind, HostEventLog::Kind::begin);
    EXPECT_EQ (host.events.back().kind, HostEventLog::Kind::end);
    // The processor stores a float while the expected value is a double, hence the tolerance.
    EXPECT_NEAR (processor.getParameter (volumeIndex), r.expected, 1e-6);
    EXPECT_EQ (processor.gestureActive[(size_t) volumeIndex], 0);
    EXPECT_TRUE (processor.presetEdited);
}

// Y grows downwards, so a smaller end position is an upward drag. The knob covers its range in 250
// pixels: 25 up adds 0.1, 50 down takes off 0.2. With shift it needs ten times as far. From 0.5,
// 410 pixels up would add 1.64, so the value stops at 1. The fader rows leave its 40 pixel height
// on either side and so test its two ends.
const DragRow dragRows[] {
    { "knob, 25 pixels up is a tenth of a turn", Widget::knob, leftButton, 10.0f, -15.0f, 0.2, 0.3 },
    { "knob with shift, 250 pixels up is a tenth", Widget::knob,
      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier), 10.0f, -240.0f, 0.2, 0.3 },
    { "knob, 50 pixels down", Widget::knob, leftButton, 10.0f, 60.0f, 0.5, 0.3 },
    { "knob, past the top stops at the end", Widget::knob, leftButton, 10.0f, -400.0f, 0.5, 1.0 },
    { "fader, past the top", Widget::fader, leftButton, 20.0f, -100.0f, 0.5, 1.0 },
    { "fader, past the bottom", Widget::fader, leftButton, 20.0f, 100.0f, 0.5, 0.0 },
};

INSTANTIATE_TEST_SUITE_P (KnobAndFader, KnobAndFaderDrags, ::testing::ValuesIn (dragRows));

TEST_F (KnobAndFader, DoubleClickReturnIsOneGestureToo)
{
    // One listener serves both controls, so the knob's gesture must be closed before the fader's
    // turn, or the fader's begin would be held back.
    PageStandIn page (processor);
    for (auto w : { Widget::knob, Widget::fader })
    {
        SCOPED_TRACE (nameOf (w));
        auto control = make (w, volumeIndex, &page);
        control->setDoubleClickReturnValue (true, 0.63);
        control->setValue (0.2, juce::dontSendNotification);

        HostEventLog host (processor);
        // The handler is called directly with a click count of 2, without a press before it, so
        // the gesture logged can only come from the double click.
        control->mouseDoubleClick (mouseAt (*control, { 5.0f, 5.0f }, { 5.0f, 5.0f }, leftButton, 2));
        EXPECT_EQ (host.count (HostEventLog::Kind::begin, volumeIndex), 1);
        EXPECT_EQ (host.count (HostEventLog::Kind::end, volumeIndex), 1);
        EXPECT_FLOAT_EQ (processor.getParameter (volumeIndex), 0.63f);
    }
}

TEST_F (KnobAndFader, LockedKnobIgnoresEveryPress)
{
    PageStandIn page (processor);
    // The page listener is attached so that a value change or drag start that slipped through
    // would reach the host log.
    auto control = make (Widget::knob, volumeIndex, &page);
    auto& knob = dynamic_cast<myKnob&> (*control);
    knob.locked = true;
    knob.setValue (0.4, juce::dontSendNotification);

    HostEventLog host (processor);
    const juce::Point<float> down (5.0f, 10.0f);
    knob.mouseDown (pressAt (knob, down, leftButton));
    knob.mouseDrag (mouseAt (knob, { 5.0f, -40.0f }, down, leftButton));
    knob.mouseUp (mouseAt (knob, { 5.0f, -40.0f }, down, leftButton));
    // The right button is tried as well, since a locked knob must not offer the menu, which could
    // change the value just as a drag could.
    knob.mouseDown (pressAt (knob, down, rightButton));

    EXPECT_EQ (knob.getValue(), 0.4);
    EXPECT_TRUE (host.events.empty());
    EXPECT_TRUE (dialogs.menus().empty());
}

TEST_F (KnobAndFader, UnboundControlsOpenNoMenuAndDoNotMove)
{
    for (auto w : { Widget::knob, Widget::fader })
        for (int index : { 0, 999999, NUM_HOST_PARAMETERS })
        {
            SCOPED_TRACE (juce::String (nameOf (w)) + " " + juce::String (index));
            auto control = make (w, index);
            control->setValue (0.4, juce::dontSendNotification);
            const juce::Point<float> down (5.0f, 10.0f);
            control->mouseDown (pressAt (*control, down, rightButton));
            // The right button stays down during a 50 pixel move, which must not count as a drag
            // even though no menu opened.
            control->mouseDrag (mouseAt (*control, { 5.0f, -40.0f }, down, rightButton));
            control->mouseUp (mouseAt (*control, { 5.0f, -40.0f }, down, rightButton));
            EXPECT_EQ (control->getValue(), 0.4);
            EXPECT_TRUE (dialogs.menus().empty());
        }
}

//==============================================================================
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled;
};

// Turns a menu into plain records that can be compared one by one. Separators get id -1 and text
// "-", so their positions are checked along with the items.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // The iterator starts before the first item, so next() has to succeed before getItem() may be
    // called.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        entries.push_back ({ item.isSeparator ? -1 : item.itemID, item.isSeparator ? "-" : item.text, item.isEnabled });
    }
    return entries;
}

TEST_F (KnobAndFader, MenuShowsNameValueControllerAndTheCommands)
{
    clearMap();
    mapController (7, panIndex);
    processor.setParameter (panIndex, 0.75f);

    for (auto w : { Widget::knob, Widget::fader })
        for (auto mods : { rightButton, ctrlClick })
        {
            SCOPED_TRACE (nameOf (w));
            // Drops the menus seen in earlier passes; the count of 1 and the index 0 below rely on
            // it.
            dialogs.clear();
            auto control = make (w, panIndex);
            control->mouseDown (pressAt (*control, { 5.0f, 5.0f }, mods));
            ASSERT_EQ (dialogs.menus().size(), 1u);
            const auto entries = entriesOf (dialogs.menus()[0]);

            // The name, value and controller lines are disabled and share the id 9999, so they
            // can't be chosen; the commands have ids 3 to 14. Name and value are asked of the
            // processor, so the menu must agree with what it reports.
            const std::vector<MenuEntry> expected {
                { 9999, processor.getParameterName (panIndex), false },
                { 9999, processor.getParameterText (panIndex), false },
                { -1, "-", true },
                { 9999, "Midi CC : 7", false },
                { -1, "-", true },
                { 3, "Set To Default", true },  { 4, "Set To Minimum", true }, { 5, "Set To Maximum", true },
                { 6, "Set To Mid", true },      { 7, "Set To Random", true },  { 8, "Increase", true },
                { 9, "Decrease", true },        { 10, "Set Value", true },     { -1, "-", true },
                { 11, "Latch To Midi", true },  { 12, "Unlatch Midi", true },  { 13, "Set Midi CC", true },
                { 14, "Clear Midi", true },
            };
            ASSERT_EQ (entries.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
            {
                SCOPED_TRACE (i);
                EXPECT_EQ (entries[i].id, expected[i].id);
                EXPECT_EQ (entries[i].text, expected[i].text);
                // The enabled state of a separator has no meaning, so it isn't compared.
                if (expected[i].id != -1)
                {
                    EXPECT_EQ (entries[i].enabled, expected[i].enabled);
                }
            }
            // The control was not given the processor's 0.75, so 0 is the value it was made with.
            EXPECT_EQ (control->getValue(), 0.0); // the menu click is not a drag
        }

    clearMap();
    auto control = make (Widget::knob, panIndex);
    control->mouseDown (pressAt (*control, { 5.0f, 5.0f }, rightButton));
    // Entry 3 is the controller line: it follows the name, the value and a separator.
    EXPECT_EQ (entriesOf (dialogs.menus().back())[3].text, "Midi CC : Not Latched");
}

// The value stored before the menu command and the one expected after it, both on the 0 to 1 scale
// of the parameter.
struct ValueItemRow
{
    const char* what;
    int item;
    float before;
    float after;
};

void PrintTo (const ValueItemRow& r, std::ostream* os) { *os << r.what; }

class KnobAndFaderValueItems : public KnobAndFader,
                               public ::testing::WithParamInterface<std::tuple<Widget, ValueItemRow>> {};

TEST_P (KnobAndFaderValueItems, WriteInAGestureOfTheirOwn)
{
    const auto [w, r] = GetParam();
    // No listener is attached, so the begin, value and end events counted below have to come from
    // the menu command itself and not from a page.
    auto control = make (w, volumeIndex);
    // A row for "Set To Default" that expects 0 leaves the control without a return value, so it
    // tests the fallback; a row that expects anything else sets that value first.
    if (r.item == myKnob::menuSetToDefault && r.after != 0.0f)
        control->setDoubleClickReturnValue (true, r.after);
    processor.setParameter (volumeIndex, r.before);
    processor.presetEdited = false;

    HostEventLog host (processor);
    choose (*control, r.item);

    EXPECT_FLOAT_EQ (processor.getParameter (volumeIndex), r.after);
    EXPECT_EQ (host.count (HostEventLog::Kind::begin, volumeIndex), 1);
    EXPECT_EQ (host.count (HostEventLog::Kind::end, volumeIndex), 1);
    // A write that changes nothing would count as no value event, though begin and end are still
    // expected. The rows below all change the value and so expect exactly one.
    EXPECT_EQ (host.count (HostEventLog::Kind::value, volumeIndex), r.before == r.after ? 0 : 1);
    EXPECT_TRUE (processor.presetEdited);
    EXPECT_EQ (processor.gestureActive[(size_t) volumeIndex], 0);
}

// Increase and decrease move by 0.01 and stop at the ends: 0.995 + 0.01 = 1.005 becomes 1, and
// 0.004 - 0.01 = -0.006 becomes 0.
const ValueItemRow valueItemRows[] {
    { "default as the page set it", myKnob::menuSetToDefault, 0.9f, 0.25f },
    { "default without one from the page is 0", myKnob::menuSetToDefault, 0.9f, 0.0f },
    { "minimum", myKnob::menuSetToMinimum, 0.7f, 0.0f },
    { "maximum", myKnob::menuSetToMaximum, 0.2f, 1.0f },
    { "mid", myKnob::menuSetToMid, 0.2f, 0.5f },
    { "increase", myKnob::menuIncrease, 0.5f, 0.51f },
    { "increase at 0.995 stops at 1", myKnob::menuIncrease, 0.995f, 1.0f },
    { "decrease", myKnob::menuDecrease, 0.5f, 0.49f },
    { "decrease at 0.004 stops at 0", myKnob::menuDecrease, 0.004f, 0.0f },
};

// Each row runs once for the knob and once for the fader, 18 cases in all.
INSTANTIATE_TEST_SUITE_P (KnobAndFader, KnobAndFaderValueItems,
                          ::testing::Combine (::testing::Values (Widget::knob, Widget::fader),
                                              ::testing::ValuesIn (valueItemRows)));

TEST_F (KnobAndFader, RandomTakesTheNextStandardRandomNumber)
{
    for (auto w : { Widget::knob, Widget::fader })
    {
        auto control = make (w, volumeIndex);
        std::srand (1234);
        // The mask keeps the low 15 bits, 0 to 32767, so the quotient runs from 0 to 1 with both
        // ends included, also where RAND_MAX is larger.
        const float expected = (float) (std::rand() & 0x7FFF) / 32767.0f;
        // Seeding again rewinds the sequence, so the command draws the same number as the line
        // above. Another rand() call between here and the command would break the match.
        std::srand (1234);
        HostEventLog host (processor);
        choose (*control, myKnob::menuSetToRandom);
        EXPECT_FLOAT_EQ (processor.getParameter (volumeIndex), expected);
        EXPECT_EQ (host.count (HostEventLog::Kind::begin, volumeIndex), 1);
    }
}

TEST_F (KnobAndFader, SetValueAsksForTheValueInTheParametersUnits)
{
    for (auto w : { Widget::knob, Widget::fader })
    {
        dialogs.clear();
        // Put back to the start value, because the knob's pass leaves the parameter changed.
        processor.setParameter (panIndex, 0.5f);
        auto control = make (w, panIndex);
        dialogs.queueText ("50");
        HostEventLog host (processor);
        choose (*control, myKnob::menuSetValue);

        // Choosing the command shows two dialogs, the menu and then the text prompt, so the prompt
        // is entry 1.
        ASSERT_EQ (dialogs.shown().size(), 2u);
        EXPECT_EQ (dialogs.shown()[1].kind, ScriptedDialogs::Kind::text);
        EXPECT_EQ (dialogs.shown()[1].title, "Set new value");
        EXPECT_FLOAT_EQ (processor.getParameter (panIndex),
                         NumericEntry::valueFromText (NumericEntry::kindOf (panIndex), "50"));
        // Guards the comparison above: if the typed text converted to the start value, it would
        // hold even when nothing was written.
        EXPECT_NE (processor.getParameter (panIndex), 0.5f);
        EXPECT_EQ (host.count (HostEventLog::Kind::value, panIndex), 1);

        // Cancelled: nothing changes.
        const float now = processor.getParameter (panIndex);
        // A queued cancel answers the prompt as if it had been dismissed, so the value read just
        // before must still be there.
        dialogs.queueTextCancel();
        choose (*control, myKnob::menuSetValue);
        EXPECT_EQ (processor.getParameter (panIndex), now);
    }
}

TEST_F (KnobAndFader, ClosingTheMenuChangesNothing)
{
    // With a controller mapped, a command run by mistake, such as unlatching, would show up as a
    // changed map entry.
    mapController (20, volumeIndex);
    const auto before = storedValues();
    for (auto w : { Widget::knob, Widget::fader })
    {
        auto control = make (w, volumeIndex);
        HostEventLog host (processor);
        // A menu result of 0 is what JUCE reports when the menu is closed without a choice.
        choose (*control, 0);
        EXPECT_TRUE (host.events.empty());
    }
    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_EQ (processor.midiLearnTarget, 0);
}

//==============================================================================
TEST_F (KnobAndFader, LatchToMidiTakesTheNextControllerAndTheMapKeepsIt)
{
    for (auto w : { Widget::knob, Widget::fader })
    {
        SCOPED_TRACE (nameOf (w));
        clearMap();
        mapController (20, volumeIndex);
        auto control = make (w, volumeIndex);
        HostEventLog host (processor);
        choose (*control, myKnob::menuLatchToMidi);

        // The old slot lets go at once; the control waits for the next controller.
        EXPECT_EQ (stored (PARAM_ZMR_MAP + 20), 0.5f);
        EXPECT_EQ (processor.midiLearnTarget, volumeIndex);
        EXPECT_TRUE (host.events.empty()); // map writes are not the host's business

        // The controller arrives on channel 3 but is sent on channel 1 further down, so the
        // binding must go by controller number, whatever the channel.
        runControllerThroughBlock (3, 9, 100);
        EXPECT_EQ (processor.midiLearnTarget, 0);
        EXPECT_EQ (stored (PARAM_ZMR_MAP + 9), 0.5f + (float) volumeIndex / 65536.0f);
        EXPECT_EQ (myKnob::mappedController (processor, volumeIndex), 9);

        // The next controller drives the parameter without latching anew.
        runControllerThroughBlock (1, 9, 127);
        // The top controller value 127 is 1.0 on the parameter's scale.
        EXPECT_EQ (processor.getParameter (volumeIndex), 1.0f);
        // Learning ended with controller 9, so a different controller must neither take over the
        // parameter nor get a map entry of its own.
        runControllerThroughBlock (1, 11, 0);
        EXPECT_EQ (stored (PARAM_ZMR_MAP + 9), 0.5f + (float) volumeIndex / 65536.0f);
        EXPECT_EQ (stored (PARAM_ZMR_MAP + 11), 0.5f);

        control->mouseDown (pressAt (*control, { 5.0f, 5.0f }, rightButton));
        EXPECT_EQ (entriesOf (dialogs.menus().back())[3].text, "Midi CC : 9");
    }
}

TEST_F (KnobAndFader, UnlatchLetsGoOfTheLastControllerAndTheWait)
{
    for (auto w : { Widget::knob, Widget::fader })
    {
        SCOPED_TRACE (nameOf (w));
        clearMap();
        mapController (7, volumeIndex);
        mapController (20, volumeIndex);
        auto control = make (w, volumeIndex);
        // When several controllers drive one parameter the lookup reports the highest, here 20 and
        // not 7.
        EXPECT_EQ (myKnob::mappedController (processor, volumeIndex), 20);

        // The wait is set by hand, so that one unlatch has both a mapped controller and a pending
        // wait to release.
        processor.midiLearnTarget = volumeIndex;
        choose (*control, myKnob::menuUnlatchMidi);
        EXPECT_EQ (stored (PARAM_ZMR_MAP + 20), 0.5f);
        EXPECT_EQ (stored (PARAM_ZMR_MAP + 7), 0.5f + (float) volumeIndex / 65536.0f);
        EXPECT_EQ (processor.midiLearnTarget, 0);
        EXPECT_EQ (myKnob::mappedController (processor, volumeIndex), 7);

        // Another control's wait is left alone.
        processor.midiLearnTarget = panIndex;
        // The second unlatch releases controller 7, the last one left, so the lookup then finds
        // none.
        choose (*control, myKnob::menuUnlatchMidi);
        EXPECT_EQ (processor.midiLearnTarget, panIndex);
        EXPECT_EQ (myKnob::mappedController (processor, volumeIndex), -1);
        // Reset so that the pan parameter's wait doesn't carry over into the fader's pass.
        processor.midiLearnTarget = 0;
    }
}

struct SetCCRow
{
    const char* what;
    int mappedBefore;     // -1: none
    bool answer;          // false: cancelled
    const char* typed;
    const char* initial;  // what the prompt offered
    int mappedAfter;      // -1: none
    int freedSlot;        // a slot that must read 0.5 afterwards, or -1
};

void PrintTo (const SetCCRow& r, std::ostream* os) { *os << r.what; }

class KnobAndFaderSetCC : public KnobAndFader, public ::testing::WithParamInterface<SetCCRow> {};

TEST_P (KnobAndFaderSetCC, MapsTheTypedController)
{
    const auto& r = GetParam();
    for (auto w : { Widget::knob, Widget::fader })
    {
        SCOPED_TRACE (nameOf (w));
        clearMap();
        dialogs.clear();
        // -1 in the row means that no controller is mapped beforehand, and must not be used as a
        // map offset.
        if (r.mappedBefore >= 0)
            mapController (r.mappedBefore, volumeIndex);
        auto control = make (w, volumeIndex);

        if (r.answer)
            dialogs.queueText (r.typed);
        else
            dialogs.queueTextCancel();
        HostEventLog host (processor);
        choose (*control, myKnob::menuSetMidiCC);

        ASSERT_EQ (dialogs.shown().size(), 2u);
        EXPECT_EQ (dialogs.shown()[1].title, "");
        EXPECT_EQ (dialogs.shown()[1].message, "Enter MIDI Controller number:");
        // The prompt opens with the controller now mapped, or empty if there is none.
        EXPECT_EQ (dialogs.shown()[1].initialText, r.initial);
        EXPECT_EQ (myKnob::mappedController (processor, volumeIndex), r.mappedAfter);
        if (r.freedSlot >= 0)
        {
            EXPECT_EQ (stored (PARAM_ZMR_MAP + r.freedSlot), 0.5f);
        }
        // Map entries lie outside what the host is told about, so remapping must leave the log
        // empty.
        EXPECT_TRUE (host.events.empty());
    }
}

// Accepted numbers run from 0 to 127. Letters read as 0, which is a valid controller, so "abc"
// maps controller 0, while an empty answer counts as no answer. Moving from 20 to 21 has to reset
// slot 20 to 0.5, or both controllers would drive the parameter.
const SetCCRow setCCRows[] {
    { "no mapping, 5", -1, true, "5", "", 5, -1 },
    { "mapped on 20, 21 moves it", 20, true, "21", "20", 21, 20 },
    { "letters map controller 0", -1, true, "abc", "", 0, -1 },
    { "-1 changes nothing", 20, true, "-1", "20", 20, -1 },
    { "128 changes nothing", 20, true, "128", "20", 20, -1 },
    { "127 is the last", -1, true, "127", "", 127, -1 },
    { "empty changes nothing", 20, true, "", "20", 20, -1 },
    { "cancel changes nothing", 20, false, "", "20", 20, -1 },
};

INSTANTIATE_TEST_SUITE_P (KnobAndFader, KnobAndFaderSetCC, ::testing::ValuesIn (setCCRows));

TEST_F (KnobAndFader, ClearMidiEmptiesTheWholeMapToZero)
{
    for (auto w : { Widget::knob, Widget::fader })
    {
        mapController (7, volumeIndex);
        mapController (30, panIndex);
        auto control = make (w, volumeIndex);
        choose (*control, myKnob::menuClearMidi);
        // This command writes 0.0 and not the 0.5 of a released slot. 0.0 decodes to (0 - 0.5) *
        // 65536 = -32768, which is no parameter's index.
        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
            ASSERT_EQ (stored (PARAM_ZMR_MAP + n), 0.0f) << n;
        EXPECT_EQ (myKnob::mappedController (processor, volumeIndex), -1);
        // With 0.5 in the entries index 0 would be found, since 0.5 decodes to 0; after this
        // command even index 0 has no controller.
        EXPECT_EQ (myKnob::mappedController (processor, 0), -1);

        // Latching works as before afterwards.
        choose (*control, myKnob::menuLatchToMidi);
        runControllerThroughBlock (1, 33, 10);
        EXPECT_EQ (myKnob::mappedController (processor, volumeIndex), 33);
    }
}

//==============================================================================
// The glow around a control whose frame is an opaque square with a clear border.
juce::Image framedSquareStrip (int frames)
{
    // Each 12 x 12 frame has a blue square covering pixels 4 to 7 in both directions. Pixel (5, 5)
    // is therefore inside it and (3, 5) is clear, next to its left edge, where a glow can show.
    // The glow colours have no blue, so frame and glow can be told apart.
    juce::Image strip (juce::Image::ARGB, 12, 12 * frames, true);
    juce::Graphics g (strip);
    g.setColour (juce::Colour (0xFF0000FFu));
    for (int f = 0; f < frames; ++f)
        g.fillRect (4, 12 * f + 4, 4, 4);
    return strip;
}

struct GlowRow
{
    const char* what;
    bool mapped, waiting;
    juce::Colour colour; // transparent: no glow
};

void PrintTo (const GlowRow& r, std::ostream* os) { *os << r.what; }

class KnobAndFaderGlow : public KnobAndFader,
                         public ::testing::WithParamInterface<std::tuple<Widget, GlowRow>> {};

TEST_P (KnobAndFaderGlow, ShowsTheControllerBinding)
{
    const auto [w, r] = GetParam();
    auto image = framedSquareStrip (w == Widget::knob ? 1 : 82);
    std::unique_ptr<juce::Slider> control;
    if (w == Widget::knob)
        control = std::make_unique<myKnob> (CRect (0, 0, 12, 12), nullptr, volumeIndex, &image, &processor);
    else
        control = std::make_unique<mySlider2> (CRect (0, 0, 12, 12), nullptr, volumeIndex, &image, 82, &processor);

    // The binding is set up after the control is made, so the glow has to come from the tick.
    clearMap();
    if (r.mapped)
        mapController (64, volumeIndex);
    processor.midiLearnTarget = r.waiting ? volumeIndex : 0;
    tick (*control);

    const auto shown = snapshotOf (*control);
    EXPECT_EQ (shown.getPixelAt (5, 5), juce::Colour (0xFF0000FFu)); // the frame itself
    const auto edge = shown.getPixelAt (3, 5);                      // just outside it
    if (r.colour.isTransparent())
    {
        EXPECT_EQ (control->getComponentEffect(), nullptr);
        EXPECT_EQ (edge.getAlpha(), 0);
    }
    else
    {
        ASSERT_NE (control->getComponentEffect(), nullptr);
        EXPECT_GT (edge.getAlpha(), 0);
        // Only the presence of red and green is compared: the glow fades away from the frame, so
        // the strength at this pixel isn't the full colour.
        EXPECT_EQ (edge.getRed() > 0, r.colour.getRed() > 0) << edge.toDisplayString (true);
        EXPECT_EQ (edge.getGreen() > 0, r.colour.getGreen() > 0) << edge.toDisplayString (true);
        EXPECT_EQ (edge.getBlue(), 0) << edge.toDisplayString (true);
    }

    // Once the binding is gone the glow goes at the next tick.
    clearMap();
    processor.midiLearnTarget = 0;
    tick (*control);
    EXPECT_EQ (control->getComponentEffect(), nullptr);
    EXPECT_EQ (snapshotOf (*control).getPixelAt (3, 5).getAlpha(), 0);
}

// A mapped controller wins over waiting, so the last row expects green although the learn latch
// points at this parameter.
const GlowRow glowRows[] {
    { "unbound: none", false, false, juce::Colours::transparentBlack },
    { "mapped: green", true, false, juce::Colour (0xFF008000u) },
    { "waiting: red", false, true, juce::Colour (0xFFFF0000u) },
    { "mapped and waiting: green", true, true, juce::Colour (0xFF008000u) },
};

INSTANTIATE_TEST_SUITE_P (KnobAndFader, KnobAndFaderGlow,
                          ::testing::Combine (::testing::Values (Widget::knob, Widget::fader),
                                              ::testing::ValuesIn (glowRows)));

TEST_F (KnobAndFader, GlowTurnsFromRedToGreenWhenTheControllerLatches)
{
    auto control = make (Widget::knob, volumeIndex);
    clearMap();
    choose (*control, myKnob::menuLatchToMidi);
    tick (*control);
    ASSERT_NE (control->getComponentEffect(), nullptr);
    auto* glow = dynamic_cast<juce::GlowEffect*> (control->getComponentEffect());
    ASSERT_NE (glow, nullptr);
    // The effect is the knob's own glow member and not a separate object, so changing its colour
    // leaves the component's effect pointer as it was.
    EXPECT_EQ (&dynamic_cast<myKnob&> (*control).glow, glow);

    runControllerThroughBlock (1, 5, 64);
    tick (*control);
    EXPECT_EQ (control->getComponentEffect(), glow); // the same effect, now green
    processor.midiLearnTarget = 0;
}

TEST_F (KnobAndFader, UnboundControlsNeverGlow)
{
    // An empty map entry decodes to 0 and an idle learn latch holds 0: neither
    // may light a control bound to nothing.
    clearMap();
    processor.midiLearnTarget = 0;
    // A lookup of index 0 in an emptied map does find a controller, because each 0.5 entry decodes
    // to 0. The control therefore has to rule out unbound indices before it looks at the map or
    // the latch.
    for (const int unbound : { 0, -3, NO_TARGET })
        for (const auto w : { Widget::knob, Widget::fader })
        {
            auto control = make (w, unbound);
            tick (*control);
            EXPECT_EQ (control->getComponentEffect(), nullptr) << nameOf (w) << " " << unbound;
        }
}

//==============================================================================
// One timer refreshes the glow of every knob and fader.

static_assert (! std::is_base_of_v<juce::Timer, myKnob> && ! std::is_base_of_v<juce::Timer, mySlider2>,
               "knobs and faders share the one glow timer instead of running their own");

enum class Glow { none, red, green, other };

void PrintTo (Glow g, std::ostream* os)
{
    // The names are picked by the enumerator's number, so their order must follow the enum.
    const char* names[] { "none", "red", "green", "other" };
    *os << names[(int) g];
}

// What a row's colour should show.
Glow glowFor (juce::Colour c)
{
    // Green is tested before red, which is enough for the colours in glowRows: each visible one is
    // pure green or pure red.
    return c.isTransparent() ? Glow::none : c.getGreen() > 0 ? Glow::green : Glow::red;
}

// The glow a control built on framedSquareStrip shows, read from its effect
// and from the pixel just outside its frame.
Glow glowShownBy (juce::Component& control)
{
    // Effect and pixel must agree. A visible edge without an effect, an effect that leaves the
    // edge clear, or a mixed colour gives Glow::other, which no test expects, so a half-updated
    // control fails.
    const auto edge = snapshotOf (control).getPixelAt (3, 5);
    if (control.getComponentEffect() == nullptr)
        return edge.getAlpha() == 0 ? Glow::none : Glow::other;
    if (edge.getAlpha() == 0 || edge.getBlue() != 0)
        return Glow::other;
    if (edge.getRed() > 0 && edge.getGreen() == 0)
        return Glow::red;
    if (edge.getGreen() > 0 && edge.getRed() == 0)
        return Glow::green;
    return Glow::other;
}

// Knobs and faders live side by side in these tests, so each kind has its own strip member; the
// single strip of make() would be replaced under the controls already made.
class KnobAndFaderSharedGlow : public KnobAndFader
{
protected:
    std::unique_ptr<juce::Slider> glowing (Widget w, int index)
    {
        if (w == Widget::knob)
            return std::make_unique<myKnob> (CRect (0, 0, 12, 12), nullptr, index, &knobStrip, &processor);
        return std::make_unique<mySlider2> (CRect (0, 0, 12, 12), nullptr, index, &faderStrip, 82, &processor);
    }

    // Stores straight into the processor's array, without setParameter, so a test can plant values
    // outside 0 to 1 and can write to a second processor.
    static void storeMapEntry (PluginProcessor& p, int cc, float v)
    {
        p.parameterValues[(size_t) (PARAM_ZMR_MAP + cc)].store (v);
    }

    // The same encoding as mapController, for writes that go through storeMapEntry.
    static float entryFor (int index) { return (float) index / 65536.0f + 0.5f; }

    juce::Image knobStrip = framedSquareStrip (1);
    juce::Image faderStrip = framedSquareStrip (82);
};

TEST_F (KnobAndFaderSharedGlow, OneTimerRunsWhileAnyControlLives)
{
    // Holding this pointer keeps the shared refresh alive after the last control goes, so it can
    // still be asked for its count and timer.
    juce::SharedResourcePointer<GlowRefresh> shared;
    // Counts are taken relative to this, in case other controls are registered already.
    const int before = shared->numControls();

    std::vector<std::unique_ptr<juce::Slider>> page;
    for (int n = 0; n < 4; ++n)
    {
        page.push_back (glowing (Widget::knob, volumeIndex));
        page.push_back (glowing (Widget::fader, panIndex));
    }
    EXPECT_EQ (shared->numControls(), before + 8);
    EXPECT_TRUE (shared->isRunning());

    // Destroys five of the eight controls; each has to take itself off the list.
    page.resize (3);
    EXPECT_EQ (shared->numControls(), before + 3);
    EXPECT_TRUE (shared->isRunning());

    page.clear();
    EXPECT_EQ (shared->numControls(), before);
    // The timer must stop with the last control, unless some were registered before the test.
    EXPECT_EQ (shared->isRunning(), before > 0);
}

TEST_F (KnobAndFaderSharedGlow, OneTickLightsEveryControlAsItsOwnTickDoes)
{
    // A page of knobs and faders on the parameter under test, on a bystander
    // mapped from two controllers, and on nothing; each row of the glow table
    // in turn.
    juce::SharedResourcePointer<GlowRefresh> shared;
    const int bystander = panIndex;

    for (const auto& r : glowRows)
    {
        SCOPED_TRACE (r.what);
        clearMap();
        mapController (20, bystander);
        mapController (7, bystander);
        if (r.mapped)
            mapController (64, volumeIndex);
        processor.midiLearnTarget = r.waiting ? volumeIndex : 0;

        // Each control with the glow expected after the first shared refresh and after the
        // controllers are released.
        struct Placed
        {
            std::unique_ptr<juce::Slider> control;
            Glow now, afterRelease;
        };
        std::vector<Placed> page;
        for (const auto w : { Widget::knob, Widget::fader })
        {
            page.push_back ({ glowing (w, volumeIndex), glowFor (r.colour), Glow::none });
            page.push_back ({ glowing (w, bystander), Glow::green, Glow::green });
            page.push_back ({ glowing (w, NO_TARGET), Glow::none, Glow::none });
            // A second control on the same parameter: all controls of a parameter must light up,
            // not just the first one found.
            page.push_back ({ glowing (w, volumeIndex), glowFor (r.colour), Glow::none });
        }

        shared->refreshAll();

        for (size_t n = 0; n < page.size(); ++n)
        {
            auto& c = *page[n].control;
            // Kept so that the control's own tick can be shown to leave the same effect in place.
            const auto* effect = c.getComponentEffect();
            EXPECT_EQ (glowShownBy (c), page[n].now) << "control " << n;

            // The control's own tick finds nothing to change.
            tick (c);
            EXPECT_EQ (c.getComponentEffect(), effect) << "control " << n;
            EXPECT_EQ (glowShownBy (c), page[n].now) << "control " << n;
        }

        // The next tick follows the processor: the bystander lets go of one of
        // its controllers and stays green, the parameter under test goes dark.
        processor.setParameter (PARAM_ZMR_MAP + 20, 0.5f);
        // In rows that don't map controller 64 this writes the 0.5 that is already there.
        processor.setParameter (PARAM_ZMR_MAP + 64, 0.5f);
        processor.midiLearnTarget = 0;
        shared->refreshAll();
        for (size_t n = 0; n < page.size(); ++n)
            EXPECT_EQ (glowShownBy (*page[n].control), page[n].afterRelease) << "control " << n;
    }
}

TEST_F (KnobAndFaderSharedGlow, TickReadsEachProcessorsOwnMapOnce)
{
    // Entries not listed hold 0.5, which decodes to 0: index 0 then maps to
    // the highest such controller.
    struct MapRow
    {
        const char* what;
        std::vector<std::pair<int, float>> entries;   // controller, stored value
        std::vector<std::pair<int, int>> controllers; // index, controller the lookup gives (-1: none)
    };
    // Of the stored values beyond the range, 1.5 clamps to 1 and decodes to 32768, as entry 5
    // does, so the higher, 5, is found; -0.25 clamps to 0 and shares -32768 with entry 6. In the
    // row with two controllers on one parameter index 0 gives 126, because 127 is taken by index
    // 1. A map cleared to 0 makes -32768 match everywhere, hence 127.
    const MapRow rows[] {
        { "empty", {}, { { volumeIndex, -1 }, { panIndex, -1 }, { 0, 127 }, { 1, -1 }, { -32768, -1 } } },
        { "cleared to 0 as Clear Midi does",
          [] {
              std::vector<std::pair<int, float>> all;
              for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
                  all.push_back ({ n, 0.0f });
              return all;
          }(),
          { { volumeIndex, -1 }, { 0, -1 }, { -32768, 127 } } },
        { "two controllers on one parameter: the highest",
          { { 7, entryFor (volumeIndex) }, { 20, entryFor (volumeIndex) }, { 0, entryFor (panIndex) },
            { 127, entryFor (1) } },
          { { volumeIndex, 20 }, { panIndex, 0 }, { 1, 127 }, { 0, 126 }, { NO_TARGET, -1 } } },
        { "stored values beyond 0..1 clamp",
          { { 3, 1.5f }, { 4, -0.25f }, { 5, 1.0f }, { 6, 0.0f } },
          { { 32768, 5 }, { -32768, 6 }, { 0, 127 }, { volumeIndex, -1 } } },
    };

    // A second processor (a second plug-in instance) with a map of its own.
    PluginProcessor other;

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // Both maps start empty for each row, so nothing stays behind from the row before.
        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
        {
            storeMapEntry (processor, n, 0.5f);
            storeMapEntry (other, n, 0.5f);
        }
        for (const auto& [cc, v] : r.entries)
            storeMapEntry (processor, cc, v);
        storeMapEntry (other, 90, entryFor (volumeIndex));

        // A reader keeps the map it has read, so each row needs a new one, just as each tick does.
        GlowRefresh::MapReader maps;
        for (const auto& [index, cc] : r.controllers)
        {
            EXPECT_EQ (maps.mappedController (processor, index), cc) << index;
            // The lookup for a single control must agree with the one shared by a whole tick.
            EXPECT_EQ (myKnob::mappedController (processor, index), cc) << index;
        }
        // The same reader is asked about the second processor after the first; mixing up their
        // maps would give the first one's controller here.
        EXPECT_EQ (maps.mappedController (other, volumeIndex), 90);
        EXPECT_EQ (maps.mappedController (other, 0), 127);

        // Read once per tick: a change shows at the next tick.
        const int seen = maps.mappedController (processor, volumeIndex);
        // Controller 100 is higher than the ones the rows map to this parameter, so a reader that
        // looked at the map again would return it.
        storeMapEntry (processor, 100, entryFor (volumeIndex));
        EXPECT_EQ (maps.mappedController (processor, volumeIndex), seen);
        EXPECT_EQ (GlowRefresh::MapReader().mappedController (processor, volumeIndex), 100);
    }
}

// A control of the test's own that logs each refresh and then runs the
// test's action, as a page rebuilt from inside a refresh would.
class ScriptedGlowControl final : public GlowRefresh::Control
{
public:
    ScriptedGlowControl (std::vector<int>& l, int i, const std::function<void()>& a) : log (l), id (i), action (a)
    {
        shared->add (*this);
    }
    // Taking itself off the list here lets a test delete the control at any moment, even during a
    // refresh. The shared pointer is a member and so still valid while this body runs.
    ~ScriptedGlowControl() override { shared->remove (*this); }

    void refreshGlow (GlowRefresh::MapReader&) override
    {
        // Logged before the action runs, because the action may destroy this object.
        log.push_back (id);
        if (action)
            action(); // may delete this control: nothing of it is touched afterwards
    }

private:
    std::vector<int>& log;
    const int id;
    // A reference, so that the test can assign the action after the control is made. It also
    // matters for deletion: a function stored in the control would be destroyed while still
    // running when it deletes that control.
    const std::function<void()>& action;
    juce::SharedResourcePointer<GlowRefresh> shared;
};

TEST_F (KnobAndFaderSharedGlow, ControlsDeletedOrMadeDuringATickAreSafe)
{
    clearMap();
    mapController (64, volumeIndex);
    processor.midiLearnTarget = 0;

    // In the order they register: the rebuild deletes controls before it
    // (already refreshed) and after it (not yet), and makes a new knob.
    std::vector<int> log;
    // Left empty for now: the controls refer to these variables and see what is assigned later. An
    // empty function is skipped by the refresh.
    std::function<void()> nothing, rebuildPage, deleteAll;
    std::unique_ptr<juce::Slider> made;
    bool rebuilt = false;

    auto earlier = std::make_unique<ScriptedGlowControl> (log, 0, nothing);
    auto knob = glowing (Widget::knob, volumeIndex);
    auto rebuild = std::make_unique<ScriptedGlowControl> (log, 1, rebuildPage);
    auto laterKnob = glowing (Widget::knob, volumeIndex);
    auto later = std::make_unique<ScriptedGlowControl> (log, 2, nothing);
    auto laterFader = glowing (Widget::fader, volumeIndex);
    auto fader = glowing (Widget::fader, volumeIndex);
    auto last = std::make_unique<ScriptedGlowControl> (log, 3, deleteAll);

    // Only the controls hold the shared refresh from here on.
    GlowRefresh* refresh = &juce::SharedResourcePointer<GlowRefresh>().get();
    // The eight controls made above are taken off, leaving what was registered before the test.
    const int before = refresh->numControls() - 8;

    rebuildPage = [&] {
        // The rebuilding control is refreshed in later ticks too; the flag makes its action do its
        // work once, so those ticks delete and create nothing here.
        if (std::exchange (rebuilt, true))
            return;
        earlier.reset();
        laterKnob.reset();
        later.reset();
        laterFader.reset();
        made = glowing (Widget::knob, volumeIndex);
    };

    refresh->refreshAll();

    // Control 2 is missing because it was deleted before its turn, while 3, registered after the
    // deleted ones, must still be reached.
    EXPECT_EQ (log, (std::vector<int> { 0, 1, 3 }));
    EXPECT_EQ (glowShownBy (*knob), Glow::green);
    EXPECT_EQ (glowShownBy (*fader), Glow::green);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (glowShownBy (*made), Glow::green); // refreshed in the tick that made it
    // Eight controls, less the four deleted, plus the new knob.
    EXPECT_EQ (refresh->numControls(), before + 5);

    // The next tick walks what is left, once each.
    log.clear();
    refresh->refreshAll();
    EXPECT_EQ (log, (std::vector<int> { 1, 3 }));

    // The last controls go from inside a tick, taking the last references to
    // the shared refresh with them.
    knob.reset();
    fader.reset();
    made.reset();
    // Deletes the other remaining scripted control, already refreshed in this tick, and then the
    // very control whose refresh is running.
    deleteAll = [&] {
        rebuild.reset();
        last.reset();
    };
    log.clear();
    // When this returns, the object behind the raw pointer may be gone, so refresh must not be
    // used again.
    refresh->refreshAll();
    EXPECT_EQ (log, (std::vector<int> { 1, 3 }));

    // Takes the shared refresh anew, which creates one if the last reference went during the tick.
    // Its count must be back to the starting number, with the timer running only if that isn't
    // zero.
    juce::SharedResourcePointer<GlowRefresh> now;
    EXPECT_EQ (now->numControls(), before);
    EXPECT_EQ (now->isRunning(), before > 0);
}

} // namespace knobAndFaderTest
