/*
 * Builds myIntBox and myIntBox2 objects directly, gives them a value or mouse events, and compares
 * the label text, fonts, bounds, pixels and listener calls that result. The boxes take their
 * processor from ProcessorFixture, which GoogleTest constructs afresh for each test. Two tests
 * call the free functions valueBoxNumber and int2midi without a box. The text table and the drag
 * test share BoxListenerLog, which keeps the callbacks in the order they arrive. In the box tests
 * setValue is the call that refreshes the text, so the range and the note mode are set before it.
 */
#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "support/ProcessorFixture.h"
#include "widgets/ValueBoxRules.h"
#include "widgets/myIntBox.h"
#include "widgets/myIntBox2.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// The tempo box and the layer pages' value boxes: the text each value shows,
// the text's size at the window scales, dragging with real JUCE mouse events,
// and the painted background.

namespace valueBoxTest
{

// Makes one left-button event with target as both the receiving and the originating component, so
// at and downAt are in the box's own coordinates. A whole drag has to pass the same downAt,
// because the distance is measured from it.
juce::MouseEvent boxMouse (juce::Component& target, juce::Point<float> at, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, downAt, now, 1, false);
}

// Records what a page would hear from a box.
struct BoxListenerLog final : public juce::Slider::Listener
{
    void sliderDragStarted (juce::Slider*) override { events.push_back ("start"); }
    void sliderValueChanged (juce::Slider* s) override { events.push_back ("value"); last = s->getValue(); }
    void sliderDragEnded (juce::Slider*) override { events.push_back ("end"); }

    std::vector<std::string> events;
    // Starts at -1, outside the 0 to 1 the boxes work in, so a log that never heard a value cannot
    // pass for one that heard 0.
    double last = -1.0;
};

enum class Box { tempo, layer };

// One row of the table: the range and mode to set, the value from 0 to 1 to store, and the label
// text expected. Rows may also go outside 0 to 1 to pin down the clamping.
struct TextCase
{
    const char* what;
    Box box;
    int minimum;
    int maximum;
    bool noteMode;
    float value;
    const char* text;
};

// GoogleTest finds this through the namespace of TextCase, so it has to stay beside the struct.
// Failures then name the row by its description instead of dumping its bytes.
void PrintTo (const TextCase& c, std::ostream* os) { *os << c.what; }

const float notANumber = std::numeric_limits<float>::quiet_NaN();

const TextCase textCases[] {
    { "full range, half way truncates 63.5", Box::layer, 0, 127, false, 0.5f, "63" },
    { "full range, top", Box::layer, 0, 127, false, 1.0f, "127" },
    { "full range, bottom", Box::layer, 0, 127, false, 0.0f, "0" },
    { "above 1 counts as 1", Box::layer, 0, 127, false, 1.7f, "127" },
    { "below 0 counts as 0", Box::layer, 0, 127, false, -0.2f, "0" },
    { "not a number counts as 0", Box::layer, 0, 127, false, notANumber, "0" },
    { "tempo half way", Box::tempo, 30, 500, false, 0.5f, "BPM 265" },
    { "tempo just below the top", Box::tempo, 30, 500, false, 0.9999f, "BPM 499" },
    { "tempo top", Box::tempo, 30, 500, false, 1.0f, "BPM 500" },
    { "tempo bottom", Box::tempo, 30, 500, false, 0.0f, "BPM 30" },
    { "transpose centre", Box::layer, -24, 24, false, 0.5f, "0" },
    { "transpose a quarter", Box::layer, -24, 24, false, 0.25f, "-12" },
    { "transpose truncates toward zero", Box::layer, -24, 24, false, 0.123f, "-19" },
    { "transpose bottom", Box::layer, -24, 24, false, 0.0f, "-24" },
    { "equal ends, low", Box::layer, 5, 5, false, 0.3f, "5" },
    { "equal ends, top adds one", Box::layer, 5, 5, false, 1.0f, "6" },
    { "note box bottom", Box::layer, 0, 127, true, 0.0f, "C-2" },
    { "note box top", Box::layer, 0, 127, true, 1.0f, "G8" },
    { "note box above the notes clamps to G8", Box::layer, 0, 200, true, 1.0f, "G8" },
    { "note box below the notes clamps to C-2", Box::layer, -10, 127, true, 0.0f, "C-2" },
    { "note box middle C", Box::layer, 60, 61, true, 0.0f, "C3" },
};

class ValueBoxTexts : public ProcessorFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P (ValueBoxTexts, ShowTheNumberOfTheirRange)
{
    const auto& c = GetParam();
    BoxListenerLog log;
    // Declared after log, so the box is destroyed first and its listener pointer stays valid for
    // its whole life.
    std::unique_ptr<juce::Slider> box;
    juce::Label* label = nullptr;
    float shown = -1.0f;

    // A generic lambda, because the same fields are set on two different box classes. The label
    // pointer is borrowed: the box keeps owning the label.
    auto setUp = [&] (auto& valueBox) {
        valueBox.minimum = c.minimum;
        valueBox.maximum = c.maximum;
        valueBox.noteMode = c.noteMode;
        valueBox.setValue (c.value);
        label = valueBox.valueLabel.get();
        shown = valueBox.value;
    };

    if (c.box == Box::tempo)
    {
        auto tempo = std::make_unique<myIntBox> (CRect (0, 0, 60, 20), &log, nullptr, &processor, "BPM ");
        setUp (*tempo);
        // Only the ownership moves to the base class pointer. The box stays where it is in memory,
        // so the label pointer taken in setUp is still good.
        box = std::move (tempo);
    }
    else
    {
        auto layerBox = std::make_unique<myIntBox2> (CRect (0, 0, 40, 20), &log, layerBase (0) + LAYER_TRANSPOSE,
                                                     nullptr, &processor, 0);
        setUp (*layerBox);
        box = std::move (layerBox);
    }

    EXPECT_EQ (label->getText(), juce::String (c.text));
    EXPECT_GE (shown, 0.0f);
    EXPECT_LE (shown, 1.0f);
    // The slider holds a double and the box's value is a float, so the comparison is made in
    // single precision.
    EXPECT_EQ ((float) box->getValue(), shown);
    EXPECT_TRUE (log.events.empty()) << "setValue must not reach the page's listener";
}

INSTANTIATE_TEST_SUITE_P (Table, ValueBoxTexts, ::testing::ValuesIn (textCases));

// The rows sit on both sides of the octave borders: 11 is B-2 and 12 is C-1. The name is the note
// modulo 12 and the octave is note / 12 - 2, so 60 gives C3 and 127 gives G8; numbers outside
// 0..127 take the nearest end.
TEST (ValueBoxNoteNames, NameEveryOctaveAndClampOutsideTheNotes)
{
    struct Row { int note; const char* name; };
    const Row rows[] { { 0, "C-2" },  { 1, "C#-2" }, { 11, "B-2" }, { 12, "C-1" }, { 23, "B-1" }, { 24, "C0" },
                       { 60, "C3" },  { 61, "C#3" }, { 69, "A3" },  { 127, "G8" }, { 128, "G8" }, { 100000, "G8" },
                       { -1, "C-2" }, { -100000, "C-2" } };
    for (const auto& r : rows)
        EXPECT_EQ (int2midi (r.note), juce::String (r.name)) << r.note;
}

TEST (ValueBoxNumbers, ShowEveryWholeStepOfTheRangesInUse)
{
    // The key and velocity boxes (0..127) and the transpose box (-24..24):
    // their writers store step n as n * (1 / range) in single precision, and
    // the engine reads it back by the boxes' own rule; the box must show n, as
    // the engine plays it, up to the maximum at the top.
    struct Range { int minimum; int maximum; };
    for (const auto r : { Range { 0, 127 }, Range { -24, 24 } })
    {
        const int range = r.maximum - r.minimum;
        // The end is included, because step n = range is the value 1 that must show the maximum.
        // Multiplying by a rounded reciprocal can land slightly below n / range, where plain
        // truncation would show n - 1.
        for (int n = 0; n <= range; ++n)
            EXPECT_EQ (valueBoxNumber ((float) n * (1.0f / (float) range), r.minimum, r.maximum), r.minimum + n)
                << r.minimum << ".." << r.maximum << " step " << n;
    }

    // Any value inside a step shows that step, for the tempo box's 30..500 too.
    for (const auto r : { Range { 0, 127 }, Range { -24, 24 }, Range { 30, 500 } })
    {
        const int range = r.maximum - r.minimum;
        // Here the end is left out: half a step past the last one would be above 1. For 30..500
        // step 0 is 0.5 / 470 and must show 30.
        for (int n = 0; n < range; ++n)
            EXPECT_EQ (valueBoxNumber (((float) n + 0.5f) / (float) range, r.minimum, r.maximum), r.minimum + n)
                << r.minimum << ".." << r.maximum << " step " << n;
    }
}

class ValueBoxLook : public ProcessorFixture {};

TEST_F (ValueBoxLook, TextHeightFollowsTheStoredWindowScale)
{
    // The heights are 26 and 22 times the scale, rounded with halves going up: 0.75 gives 19.5 and
    // 16.5, shown as 20 and 17, and 0.625 gives 16.25 and 13.75, shown as 16 and 14.
    struct Row { float scale; int tempoHeight; int layerHeight; };
    const Row rows[] { { 0.5f, 13, 11 }, { 0.625f, 16, 14 }, { 0.75f, 20, 17 }, { 1.0f, 26, 22 } };

    for (const auto& r : rows)
    {
        // Stored before the boxes are built, since the font is checked straight after construction
        // with no call in between.
        processor.setScale (r.scale);
        myIntBox tempo (CRect (0, 0, 60, 20), nullptr, nullptr, &processor, "BPM ");
        myIntBox2 layerBox (CRect (0, 0, 40, 20), nullptr, 5, nullptr, &processor, 0);
        EXPECT_EQ (tempo.valueLabel->getFont().getHeight(), (float) r.tempoHeight) << r.scale;
        EXPECT_EQ (layerBox.valueLabel->getFont().getHeight(), (float) r.layerHeight) << r.scale;
        EXPECT_TRUE (tempo.valueLabel->getFont().isBold());
        EXPECT_TRUE (layerBox.valueLabel->getFont().isBold());
    }
}

TEST_F (ValueBoxLook, TextHeightFallsBackWithoutUsableSettings)
{
    // Written to the settings directly under the key "scale". Zero, a negative scale and a missing
    // processor must all give 13 and 11, the same heights as scale 0.5.
    processor.settings->setValue ("scale", 0.0);
    EXPECT_EQ (myIntBox2 (CRect (0, 0, 40, 20), nullptr, 5, nullptr, &processor, 0).valueLabel->getFont().getHeight(),
               11.0f);
    processor.settings->setValue ("scale", -1.0);
    EXPECT_EQ (myIntBox (CRect (0, 0, 40, 20), nullptr, nullptr, &processor, "").valueLabel->getFont().getHeight(),
               13.0f);

    EXPECT_EQ (myIntBox (CRect (0, 0, 40, 20), nullptr, nullptr, nullptr, "").valueLabel->getFont().getHeight(), 13.0f);
    EXPECT_EQ (myIntBox2 (CRect (0, 0, 40, 20), nullptr, 5, nullptr, nullptr, 0).valueLabel->getFont().getHeight(),
               11.0f);
}

TEST_F (ValueBoxLook, AreBuiltAsTheViewsFindThem)
{
    // CRect takes left, top, right and bottom, while juce::Rectangle takes x, y, width and height:
    // 10, 20, 70, 44 is therefore 60 wide and 24 high.
    myIntBox tempo (CRect (10, 20, 70, 44), nullptr, nullptr, &processor, "BPM ");
    myIntBox2 transpose (CRect (5, 6, 45, 26), nullptr, layerBase (1) + LAYER_TRANSPOSE, nullptr, &processor, -16);

    EXPECT_EQ (tempo.getName(), juce::String ("myIntBox"));
    EXPECT_EQ (transpose.getName(), juce::String ("myIntBox2"));
    EXPECT_EQ (tempo.getComponentID(), juce::String ("999999"));
    EXPECT_EQ (transpose.getComponentID(), juce::String (layerBase (1) + LAYER_TRANSPOSE));
    EXPECT_EQ (tempo.getBounds(), juce::Rectangle<int> (10, 20, 60, 24));
    EXPECT_EQ (transpose.getBounds(), juce::Rectangle<int> (5, 6, 40, 20));
    EXPECT_FALSE (tempo.getWantsKeyboardFocus());

    for (auto* label : { tempo.valueLabel.get(), transpose.valueLabel.get() })
    {
        EXPECT_EQ (label->getName(), juce::String ("midibox"));
        EXPECT_EQ (label->getText(), juce::String ("none")) << "no text before the first value";
        EXPECT_TRUE (label->isVisible());
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    }
    EXPECT_EQ (tempo.valueLabel->getBounds(), juce::Rectangle<int> (0, 0, 60, 24));
    EXPECT_EQ (transpose.valueLabel->getBounds(), juce::Rectangle<int> (0, 0, 24, 20)) << "width 40 - 16";

    // A press on the text lands on the box itself.
    tempo.setVisible (true);
    // getComponentAt passes over hidden components, so both boxes are made visible first. The
    // points lie within the labels, so getting the box back shows that the label lets clicks
    // through.
    transpose.setVisible (true);
    EXPECT_EQ (tempo.getComponentAt (30, 12), &tempo);
    EXPECT_EQ (transpose.getComponentAt (10, 10), &transpose);
}

TEST_F (ValueBoxLook, PaintTheWholeBackgroundStretchedUnderTheText)
{
    // Ten times smaller than the box in each direction, so red near all four corners proves that
    // the picture was stretched and not just placed at the top left.
    juce::Image background (juce::Image::ARGB, 4, 2, true);
    background.clear (background.getBounds(), juce::Colours::red);

    myIntBox2 box (CRect (0, 0, 40, 20), nullptr, 5, &background, &processor, 0);
    box.setValue (1.0f);
    const auto picture = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);

    // Just inside the corners: resampling may soften the outermost pixels.
    for (auto corner : { juce::Point<int> (1, 1), { 38, 1 }, { 1, 18 }, { 38, 18 } })
        EXPECT_EQ (picture.getPixelAt (corner.x, corner.y), juce::Colours::red) << corner.toString();

    bool textDrawn = false;
    for (int y = 0; y < 20 && ! textDrawn; ++y)
        for (int x = 0; x < 40 && ! textDrawn; ++x)
            textDrawn = picture.getPixelAt (x, y) != juce::Colours::red;
    EXPECT_TRUE (textDrawn) << "the number is drawn over the background";

    // Without a picture nothing but the text is drawn, and nothing breaks.
    myIntBox2 bare (CRect (0, 0, 40, 20), nullptr, 5, nullptr, &processor, 0);
    const auto barePicture = bare.createComponentSnapshot (bare.getLocalBounds(), true, 1.0f);
    // An alpha of 0 shows that neither the box nor its label filled this corner.
    EXPECT_EQ (barePicture.getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (ValueBoxLook, DragUpAndDownTellsTheListenerButLeavesTheTextToSetValue)
{
    BoxListenerLog log;
    myIntBox2 box (CRect (0, 0, 40, 20), &log, layerBase (0) + LAYER_TRANSPOSE, nullptr, &processor, -16);
    box.minimum = -24;
    box.maximum = 24;
    // Puts the value at the centre and the text at "0", which is the state the first drag starts
    // from.
    box.setValue (0.5f);

    const juce::Point<float> down (20.0f, 10.0f);
    box.mouseDown (boxMouse (box, down, down));
    for (int step = 1; step <= 5; ++step)
        box.mouseDrag (boxMouse (box, { 20.0f, 10.0f - 25.0f * (float) step }, down));
    box.mouseUp (boxMouse (box, { 20.0f, 10.0f - 125.0f }, down));

    // Has to be an ASSERT, which leaves the test, because front and back of an empty vector are
    // undefined.
    ASSERT_FALSE (log.events.empty());
    EXPECT_EQ (log.events.front(), "start");
    EXPECT_EQ (log.events.back(), "end");
    EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "start"), 1);
    EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "end"), 1);
    EXPECT_NEAR (log.last, 1.0, 1e-6) << "250 pixels span the whole range: 125 up from the centre is the top";
    EXPECT_EQ (box.valueLabel->getText(), juce::String ("0")) << "the text waits for the next refresh";

    // Plays the part of the page's refresh: the value 1 is an offset of 48 from -24, so the text
    // becomes 24.
    box.setValue ((float) box.getValue());
    EXPECT_EQ (box.valueLabel->getText(), juce::String ("24"));

    // Dragging down past the bottom stops at 0.
    log.events.clear();
    box.mouseDown (boxMouse (box, down, down));
    // The value is 1 when this drag begins, and 390 pixels down is more than the 250 of the whole
    // range, so the result has to be clamped.
    box.mouseDrag (boxMouse (box, { 20.0f, 400.0f }, down));
    box.mouseUp (boxMouse (box, { 20.0f, 400.0f }, down));
    EXPECT_EQ (box.getValue(), 0.0);
}

} // namespace valueBoxTest
