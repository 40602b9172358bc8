/*
 * Builds the label and button widgets and checks their settings, their rendered pixels and their
 * reaction to events. Pixel tests pass a widget through snapshotOf and compare the image with what
 * a glyph strip predicts: glyphsDrawn turns single pixels back into glyph numbers, while
 * expectGlyphCopies compares a whole image with the strip. Mouse events from mouseAt go straight
 * to a widget's handlers, and the editing tests also put the label in a desktop window, since the
 * editor needs one. Their fixture attaches a listener in SetUp and detaches it in TearDown, and
 * the tests that finish an edit run the message loop until that listener has logged something.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/MessageLoop.h"
#include "support/XErrors.h"
#include "widgets/CBitmap.h"
#include "widgets/myKickTextButton.h"
#include "widgets/myLabel.h"
#include "widgets/myLabel2.h"
#include "widgets/myLabelB.h"
#include "widgets/myLabelC.h"
#include "widgets/myLabelEdit.h"

#include <functional>
#include <memory>
#include <vector>

// The text labels' fixed settings, the bitmap-font captions checked on rendered
// pixels (with the real glyph strip at two window scales and with a made-up
// strip whose glyphs tell themselves apart), the text button pressed with a
// real mouse event and the editable label edited with real key presses.

namespace LabelsTest
{

// The press position equals the event position and both times are the same, so JUCE sees no drag
// between press and release. That matters for a label, which does not open its editor after a
// drag.
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, clicks, false);
}

juce::Image snapshotOf (juce::Component& c)
{
    // A new JUCE component is hidden until told otherwise. On one that is already visible the call
    // changes nothing, so a button's state set before a second snapshot survives it.
    c.setVisible (true);
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// Stops at the first pixel with some alpha. An image without pixels also gives true, so a size
// check beside it is what shows that something was rendered.
bool allTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// A strip of 40 white glyphs of 12 x 12 pixels whose whole cell has the alpha
// 255 - 5k for glyph k, so a drawn pixel names its glyph.
constexpr int madeGlyphSize = 12;

juce::Image madeUpStrip()
{
    juce::Image strip (juce::Image::ARGB, madeGlyphSize, madeGlyphSize * 40, true);
    // The alphas run from 255 for glyph 0 down to 255 - 5 * 39 = 60 for glyph 39. Even the
    // faintest glyph is therefore well clear of an alpha of 0.
    for (int k = 0; k < 40; ++k)
        for (int y = 0; y < madeGlyphSize; ++y)
            for (int x = 0; x < madeGlyphSize; ++x)
                strip.setPixelAt (x, k * madeGlyphSize + y, juce::Colours::white.withAlpha ((juce::uint8) (255 - 5 * k)));
    return strip;
}

// The glyph a grey level drawn by the made-up strip (white on black) stands
// for; -1 for the black background.
int glyphOfGrey (juce::uint8 grey)
{
    // The faintest glyph gives a grey of about 60, so a limit of 20 separates glyphs from
    // background with room for blending error.
    if (grey < 20)
        return -1;
    // Glyphs are 5 grey levels apart, so rounding absorbs an error of 2 levels. Grey 200 gives 55
    // / 5 = 11, and 199 gives 11.2, which is still 11.
    return juce::roundToInt ((255.0f - (float) grey) / 5.0f);
}

//==============================================================================
// The text labels

struct LabelSettings
{
    const char* what;
    // A factory rather than a finished label: the table is filled during static initialisation,
    // but the widget is made only when its test runs.
    std::function<std::unique_ptr<juce::Label>()> make;
    const char* name;
    const char* shown;
    float fontHeight;
    bool bold;
    bool editsOnClick;
    juce::Colour textColour;        // transparent: not set by the widget
    juce::Colour backgroundColour;  // transparent: not set by the widget
};

// GoogleTest finds this overload through the argument's namespace and prints the row's description
// instead of its raw bytes.
void PrintTo (const LabelSettings& row, std::ostream* os) { *os << row.what; }

class LabelFixedSettings : public ::testing::TestWithParam<LabelSettings> {};

TEST_P (LabelFixedSettings, AreThoseTheLabelWasMadeWith)
{
    const auto& row = GetParam();
    auto label = row.make();

    EXPECT_EQ (label->getName(), row.name);
    EXPECT_EQ (label->getText(), row.shown);
    // The box is given as left, top, right and bottom, so { 10, 20, 130, 36 } becomes a width of
    // 130 - 10 = 120 and a height of 36 - 20 = 16.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 20, 120, 16));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), row.fontHeight);
    EXPECT_EQ (label->getFont().isBold(), row.bold);
    EXPECT_FALSE (label->getFont().isItalic());
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));

    EXPECT_EQ (label->isEditableOnSingleClick(), row.editsOnClick);
    EXPECT_FALSE (label->isEditableOnDoubleClick());
    EXPECT_FALSE (label->doesLossOfFocusDiscardChanges());
    // JUCE's setEditable switches keyboard focus together with editing, so both follow the same
    // column of the table.
    EXPECT_EQ (label->getWantsKeyboardFocus(), row.editsOnClick);

    // The text colour alone decides for both colours, so a row must give both or neither.
    // isColourSpecified looks at the label's own settings and ignores colours that come from the
    // look and feel.
    const bool coloured = ! row.textColour.isTransparent();
    EXPECT_EQ (label->isColourSpecified (juce::Label::textColourId), coloured);
    EXPECT_EQ (label->isColourSpecified (juce::Label::backgroundColourId), coloured);
    if (coloured)
    {
        EXPECT_EQ (label->findColour (juce::Label::textColourId), row.textColour);
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), row.backgroundColour);
    }
}

const CRect labelBox { 10, 20, 130, 36 };

// The myLabel2 rows pass the background colour before the text colour, while the expected columns
// hold the text colour first, so the two values appear swapped within a row. The first two rows
// expect a font height of 16 because that is the height of labelBox.
const LabelSettings labelSettings[] {
    { "myLabel: bold at the box height", [] { return std::make_unique<myLabel> (labelBox, "Volume"); },
      "myLabel", "Volume", 16.0f, true, false, {}, {} },
    { "myLabelEdit: named by its maker, edited by one click",
      [] { return std::make_unique<myLabelEdit> (labelBox, "presetName", "Init"); },
      "presetName", "Init", 16.0f, true, true, {}, {} },
    { "myLabel2: main view status line",
      [] { return std::make_unique<myLabel2> (labelBox, "Ready", juce::Colour (0xFF111112), juce::Colour (0xFF969696), 12, false); },
      "myLabel2", "Ready", 12.0f, false, false, juce::Colour (0xFF969696), juce::Colour (0xFF111112) },
    { "myLabel2: bold at a height of its own",
      [] { return std::make_unique<myLabel2> (labelBox, "Kaleon", juce::Colour (0xFF202020), juce::Colour (0xFFE0E0E0), 24, true); },
      "myLabel2", "Kaleon", 24.0f, true, false, juce::Colour (0xFFE0E0E0), juce::Colour (0xFF202020) },
};

INSTANTIATE_TEST_SUITE_P (Labels, LabelFixedSettings, ::testing::ValuesIn (labelSettings));

// The public text member keeps the constructor's string. After setText it differs from getText(),
// so it cannot be used to read what the label currently shows.
TEST (Labels, KeepTheirFirstTextInTheirOwnMember)
{
    myLabel plain (labelBox, "Cutoff");
    plain.setText ("Resonance", juce::dontSendNotification);
    EXPECT_EQ (plain.text, "Cutoff");

    myLabelEdit edit (labelBox, "name", "Strings");
    edit.setText ("Brass", juce::dontSendNotification);
    EXPECT_EQ (edit.text, "Strings");
}

// A look and feel whose label font is bold, as the product's own may be.
struct BoldLabelLookAndFeel : public juce::LookAndFeel_V4
{
    // Bold lets the test see the flag being cleared as well as set, italic shows whether other
    // style flags survive, and 15 differs from the 18 the test asks for.
    juce::Font getLabelFont (juce::Label&) override { return juce::Font (15.0f, juce::Font::bold | juce::Font::italic); }
};

TEST (Labels, MyLabel2SetsOrClearsBoldWhateverTheLookAndFeelGives)
{
    BoldLabelLookAndFeel lookAndFeel;
    // Installed before the labels are made, so that their constructors already run under this look
    // and feel.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    for (bool bold : { false, true })
    {
        myLabel2 label (labelBox, "Ready", juce::Colours::black, juce::Colours::white, 18, bold);
        EXPECT_EQ (label.getFont().isBold(), bold) << "bold flag " << bold;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 18.0f);
        // The rest of the look and feel's font is kept.
        EXPECT_TRUE (label.getFont().isItalic());
    }

    // The look and feel is a local object, so it has to be uninstalled before it is destroyed;
    // null brings back JUCE's own default. The checks above are EXPECTs, which do not leave the
    // test, so a failed one still reaches this line.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
// Editing through real events

struct TextChangeLog : public juce::Label::Listener
{
    // Adds one entry per call, so comparing the whole array also checks how many times the
    // listener was told.
    void labelTextChanged (juce::Label* label) override { texts.add (label->getText()); }
    juce::StringArray texts;
};

void typeInto (juce::TextEditor& editor, const juce::String& keys)
{
    // The keys go directly to the editor, so no keyboard focus is needed. The third KeyPress
    // argument is the character to insert, which is why a capital works without a shift modifier.
    for (auto c : keys)
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress (c, juce::ModifierKeys(), c)));
}

// A label only takes a click inside it when it sits in a window on the
// desktop, so these tests put it in one.
class LabelEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but GoogleTest still calls TearDown.
        // Removing a listener that was not added does nothing.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";
        tolerateXErrors();
        window.setBounds (100, 100, 300, 120);
        // Creates the native peer, which the label needs for its hit test and which one test uses
        // to send its mouse events.
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (label);
        label.addListener (&log);
    }

    // The log is declared after the label and so is destroyed before it. Detaching it first leaves
    // the label without a pointer to a dead listener.
    void TearDown() override { label.removeListener (&log); }

    void clickLabel()
    {
        // juce::Label declares its mouse handlers protected, but they are public in Component. The
        // cast gives access, and the virtual call still reaches the label's own version. The
        // editor opens on the release, and (30, 8) lies inside the 120 x 16 label.
        static_cast<juce::Component&> (label).mouseDown (mouseAt (label, { 30.0f, 8.0f }));
        static_cast<juce::Component&> (label).mouseUp (mouseAt (label, { 30.0f, 8.0f }));
    }

    juce::Component window;
    myLabelEdit label { labelBox, "presetName", "Init" };
    TextChangeLog log;
};

TEST_F (LabelEditing, OneClickOpensTheEditorAndReturnTellsTheListener)
{
    clickLabel();
    // The label owns the editor and deletes it when the edit ends. The pointer is good only until
    // then, so the end of the test asks the label again.
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // The old text is selected, so typing replaces it.
    typeInto (*editor, "Pad 2");
    // Typing alone must not notify the listener; the new text counts only once the edit is
    // finished.
    EXPECT_TRUE (log.texts.isEmpty());
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));

    // The editor hands the return key on through a posted message.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! log.texts.isEmpty(); }));
    EXPECT_EQ (log.texts, juce::StringArray ("Pad 2"));
    EXPECT_EQ (label.getText(), "Pad 2");
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
}

TEST_F (LabelEditing, AClickElsewhereKeepsTheEdit)
{
    clickLabel();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    typeInto (*editor, "bass");

    // A press in the window beside the label, through the window's peer: the
    // editing label is modal, so the press ends the edit.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // In window coordinates the label covers x from 10 to 130 and y from 20 to 36, so this point
    // is outside it but still inside the 300 x 120 window.
    const auto beside = juce::Point<float> (200.0f, 100.0f);
    // The event with the left button held is the press, and the one after it without modifiers is
    // the release, so JUCE's mouse source is not left with a button down for later tests.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, beside,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, beside, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());

    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! log.texts.isEmpty(); }));
    EXPECT_EQ (log.texts, juce::StringArray ("bass"));
    // The edit is kept because the label does not discard changes on loss of focus, a setting that
    // LabelFixedSettings checks.
    EXPECT_EQ (label.getText(), "bass");
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
}

TEST_F (LabelEditing, ADoubleClickAloneOpensNoEditor)
{
    static_cast<juce::Component&> (label).mouseDoubleClick (mouseAt (label, { 30.0f, 8.0f }, 2));
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
}

//==============================================================================
// Glyph choice

struct GlyphCase
{
    juce::juce_wchar c;
    int glyph;
};

TEST (BitmapFontGlyphs, EachCharacterHasItsRowOfTheStrip)
{
    // Letters of either case share rows 0 to 25 and the digits 0 to 8 follow, so '8' is 26 + 8 =
    // 34. The strip's last row is 39, so the 40 given for a space lies one past it and means that
    // nothing is drawn.
    const GlyphCase cases[] {
        { 'A', 0 }, { 'L', 11 }, { 'Z', 25 }, { 'a', 0 }, { 'z', 25 }, { '0', 26 }, { '8', 34 },
        { '-', 35 }, { '_', 36 }, { '.', 37 }, { '+', 38 }, { '/', 39 }, { ' ', 40 },
        // Outside the font: the underscore.
        { '9', 36 }, { ':', 36 }, { '!', 36 }, { '\t', 36 }, { '\n', 36 }, { 127, 36 },
        { 0xE9, 36 },     // é: a byte toupper leaves as it is
        { 0xC9, 36 },     // É
        { 0x141, 36 },    // Ł, whose low byte is "A"
        { 0x161, 36 },    // š, whose low byte is "a"
        { 0x100, 36 },    // Ā, whose low byte is the terminating zero
        { 0x4120, 36 },   // a CJK character whose low byte is the space
        { 0x1F600, 36 },  // beyond the basic plane
    };
    for (const auto& row : cases)
        EXPECT_EQ (myLabelB::glyphFor (row.c), row.glyph) << "character U+" << juce::String::toHexString ((int) row.c);
}

TEST (BitmapFontGlyphs, NoCharacterPointsOutsideTheStrip)
{
    for (juce::juce_wchar c = 1; c < 0x30000; ++c)
    {
        const int k = myLabelB::glyphFor (c);
        // ASSERT rather than EXPECT, so a wrong mapping stops at its first character instead of
        // reporting up to 196,607 of them.
        ASSERT_GE (k, 0) << c;
        ASSERT_LE (k, myLabelB::blankGlyph) << c;
        if (c > 127)
        {
            ASSERT_EQ (k, myLabelB::underscoreGlyph) << c;
        }
    }
}

//==============================================================================
// Captions drawn with the made-up strip: which glyph lands where

struct CaptionCase
{
    // UTF-8 bytes, to be decoded with fromUTF8. The glyph list has one entry per character, not
    // per byte: the last row has 7 bytes but 3 glyphs.
    const char* text;
    std::vector<int> glyphs;  // -1: nothing drawn, the background shows
};

void PrintTo (const CaptionCase& row, std::ostream* os) { *os << row.text; }

class CaptionGlyphs : public ::testing::TestWithParam<CaptionCase> {};

// Reads the glyph drawn at each character's place by a centred caption (myLabelC
// and myKickTextButton) in a 140 x 20 box, white on black.
std::vector<int> glyphsDrawn (juce::Component& widget, int textX, int textY, int count)
{
    const auto image = snapshotOf (widget);
    std::vector<int> found;
    // Characters land 12 - 4 = 8 columns apart, and myLabelC draws 10 columns of each glyph. The
    // previous glyph thus ends at column 1 of this one, and column 5 shows a single glyph.
    for (int i = 0; i < count; ++i)
    {
        // Column 5 of a glyph: the next glyph starts at column 8.
        const auto pixel = image.getPixelAt (textX + i * (madeGlyphSize - 4) + 5, textY + madeGlyphSize / 2);
        // The background is opaque and the text white on black, so a pixel that is not a solid
        // grey means the reading below cannot be trusted.
        EXPECT_EQ (pixel.getAlpha(), 255);
        EXPECT_EQ (pixel.getRed(), pixel.getBlue());
        found.push_back (glyphOfGrey (pixel.getRed()));
    }
    return found;
}

TEST_P (CaptionGlyphs, DrawTheMappedGlyphs)
{
    const auto& row = GetParam();
    auto strip = madeUpStrip();
    // Wide enough for the longest caption: 14 characters take 14 * 8 = 112 of the 140 pixels, so
    // no sampled pixel falls outside the image.
    const CRect box { 0, 0, 140, 20 };
    const auto text = juce::String::fromUTF8 (row.text);

    myLabelC label (box, text, strip, juce::Colours::white, juce::Colours::black);
    // An ASSERT, because charCount sets how many places are read from the image.
    ASSERT_EQ (label.charCount, (int) row.glyphs.size());
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (glyphsDrawn (label, label.textX, label.textY, label.charCount), row.glyphs);

    myKickTextButton button (box, nullptr, text, strip, juce::Colours::white, juce::Colours::black);
    EXPECT_EQ (glyphsDrawn (button, button.textX, button.textY, button.charCount), row.glyphs);
}

// A space is -1 here although glyphFor gives 40 for it, since these numbers are read from pixels
// and a space leaves the background showing.
const CaptionCase captionCases[] {
    { "Layer 9-a", { 11, 0, 24, 4, 17, -1, 36, 35, 0 } },
    { "KEYBOARD RANGE", { 10, 4, 24, 1, 14, 0, 17, 3, -1, 17, 0, 13, 6, 4 } },
    { "a/b+c.d_e", { 0, 39, 1, 38, 2, 37, 3, 36, 4 } },
    { "078:9", { 26, 33, 34, 36, 36 } },
    { "\xc5\x81\xc3\xa9\xe4\x84\xa0", { 36, 36, 36 } },  // Ł é and U+4120
};

INSTANTIATE_TEST_SUITE_P (BitmapFont, CaptionGlyphs, ::testing::ValuesIn (captionCases));

// The text starts at (width - 8 * characters) / 2 and (height - 12) / 2, in integers that round
// toward zero. "MIXER" in 101 pixels gives 61 / 2 = 30, and in 31 pixels -9 / 2 = -4, where
// rounding down would give -5. Positions are relative to the widget, so the first box's offset of
// 10 does not show in them.
TEST (BitmapFontCaptions, CentreTheirTextByTruncatingDivision)
{
    auto strip = madeUpStrip();
    struct Row { CRect box; const char* text; int textX; int textY; };
    const Row rows[] {
        { { 10, 10, 110, 30 }, "MIXER", 30, 4 },
        { { 0, 0, 100, 21 }, "MIXER", 30, 4 },
        { { 0, 0, 101, 20 }, "MIXER", 30, 4 },
        { { 0, 0, 30, 10 }, "MIXER", -5, -1 },  // wider and taller than its box
        { { 0, 0, 31, 9 }, "MIXER", -4, -1 },
        { { 0, 0, 40, 20 }, "", 20, 4 },
    };
    for (const auto& row : rows)
    {
        myLabelC label (row.box, row.text, strip, juce::Colours::white, juce::Colours::black);
        EXPECT_EQ (label.textX, row.textX) << row.text << " in " << row.box.right;
        EXPECT_EQ (label.textY, row.textY) << row.text << " in " << row.box.right;
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> ((int) row.box.left, (int) row.box.top,
                                                            (int) row.box.getWidth(), (int) row.box.getHeight()));

        myKickTextButton button (row.box, nullptr, row.text, strip, juce::Colours::white, juce::Colours::black);
        EXPECT_EQ (button.textX, row.textX);
        EXPECT_EQ (button.textY, row.textY);
    }
}

TEST (BitmapFontCaptions, TintGlyphsWithTheTextColourOnTheBackground)
{
    // Glyph 0 opaque, glyph 1 at half alpha.
    juce::Image strip (juce::Image::ARGB, madeGlyphSize, madeGlyphSize * 40, true);
    strip.clear ({ 0, 0, madeGlyphSize, madeGlyphSize }, juce::Colours::white);
    // Black rather than white, so that any of the strip's colour reaching the result would darken
    // the pixel and fail the check below.
    strip.clear ({ 0, madeGlyphSize, madeGlyphSize, madeGlyphSize }, juce::Colours::black.withAlpha ((juce::uint8) 128));

    const juce::Colour text (0xFF707070), back (0xFF202020);
    myLabelC label ({ 0, 0, 40, 20 }, "AB", strip, text, back);
    const auto image = snapshotOf (label);

    EXPECT_EQ (image.getPixelAt (0, 0), back);
    EXPECT_EQ (image.getPixelAt (label.textX + 4, label.textY + 6), text);
    // The second character starts 8 columns after the first, and its column 6 is beyond the end of
    // the first glyph, so only the half-transparent glyph contributes.
    const auto half = image.getPixelAt (label.textX + 8 + 6, label.textY + 6);
    // The middle of 112 and 32 is 72. Alpha 128 is slightly more than half of 255, so the
    // tolerance of 2 covers that and the rounding.
    EXPECT_NEAR (half.getRed(), (0x70 + 0x20) / 2, 2);
    EXPECT_EQ (half.getAlpha(), 255);

    // The strip's own colour plays no part, only its alpha.
    EXPECT_EQ (half.getRed(), half.getGreen());
}

TEST (BitmapFontCaptions, AnEmptyTextDrawsNothingAtAll)
{
    auto strip = madeUpStrip();
    myLabelB b ({ 5, 6, 200, 18 }, "", strip, 0.5f);
    // myLabelB takes its width from the text, not from the 195-pixel box: no characters leave just
    // the one extra column.
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (5, 6, 1, 12));
    EXPECT_TRUE (allTransparent (snapshotOf (b)));

    // Red would show if the background were painted, so an empty text suppresses the background as
    // well as the glyphs.
    myLabelC c ({ 0, 0, 40, 20 }, "", strip, juce::Colours::white, juce::Colours::red);
    EXPECT_TRUE (allTransparent (snapshotOf (c)));

    myKickTextButton button ({ 0, 0, 40, 20 }, nullptr, "", strip, juce::Colours::white, juce::Colours::red);
    EXPECT_TRUE (allTransparent (snapshotOf (button)));
}

TEST (BitmapFontCaptions, AnInvalidStripGivesNoGlyphsButKeepsTheBackground)
{
    juce::Image none;
    myLabelC c ({ 0, 0, 40, 20 }, "AB", none, juce::Colours::white, juce::Colours::red);
    EXPECT_EQ (c.glyphWidth, 0);
    EXPECT_EQ (c.glyphHeight, 0);
    const auto image = snapshotOf (c);
    // Unlike an empty text, a missing strip still lets the background through. The samples run
    // across the full width, including the places where the glyphs would have been.
    for (int x = 0; x < 40; x += 3)
        EXPECT_EQ (image.getPixelAt (x, 10), juce::Colours::red);

    myLabelB b ({ 0, 0, 40, 20 }, "AB", none, 1.0f);
    // Two characters of width 0 plus the one extra column.
    EXPECT_EQ (b.getWidth(), 1);
    EXPECT_TRUE (allTransparent (snapshotOf (b)));
}

//==============================================================================
// The real strip at the window scales

struct ScaleCase
{
    float scale;
    int glyphSize;
    int drawnWidth;               // of each glyph by myLabelB
    // Characters are 17 pixels apart at scale 1 and 8.5 at scale 0.5, so the even ones start on
    // whole pixels at both scales: 2 * 8.5 = 17. The odd characters of "A K M" are spaces and need
    // no position.
    std::vector<int> positions;   // of characters 0, 2 and 4 of myLabelB
};

void PrintTo (const ScaleCase& row, std::ostream* os) { *os << "scale " << row.scale; }

class RealStrip : public ::testing::TestWithParam<ScaleCase> {};

// Every pixel of a widget that draws "A K M" (glyphs 0, 10, 12, no overlaps)
// against the strip: glyph i's column c comes from the strip's column
// sourceX + c of row k_i.
void expectGlyphCopies (const juce::Image& drawn, const juce::Image& strip, int sourceX, int width, int originY,
                        const std::vector<int>& positions, const std::function<juce::uint8 (juce::Colour)>& alphaOf)
{
    // The strip holds 40 glyphs stacked in one column, so this is the height of one glyph at the
    // strip's scale.
    const int gh = strip.getHeight() / 40;
    const int rows[] { 0, 10, 12 };
    int lit = 0, mismatches = 0;
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
        {
            // Stays 0 outside the three glyph areas, so stray drawing between or below them counts
            // as a mismatch too.
            int expected = 0;
            for (int n = 0; n < 3; ++n)
                if (x >= positions[(size_t) n] && x < positions[(size_t) n] + width && y >= originY && y < originY + gh)
                    expected = strip.getPixelAt (sourceX + x - positions[(size_t) n], rows[n] * gh + y - originY).getAlpha();
            const int got = alphaOf (drawn.getPixelAt (x, y));
            // Reports the first four bad pixels and only counts the rest, so a shifted glyph does
            // not flood the output.
            if (std::abs (got - expected) > 2 && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << got << " instead of " << expected;
            lit += got > 128 ? 1 : 0;
        }
    EXPECT_EQ (mismatches, 0);
    // A blank strip would match a blank drawing with no mismatches. Asking for some bright pixels
    // rules that out.
    EXPECT_GT (lit, 20);
}

TEST_P (RealStrip, MyLabelBPacksTheGlyphsByTheScale)
{
    const auto& row = GetParam();
    CBitmap bitmap ("label_text_strip_png", row.scale, 40);
    ASSERT_EQ (bitmap.getWidth(), row.glyphSize);
    ASSERT_EQ (bitmap.getHeight(), row.glyphSize * 40);

    auto label = std::make_unique<myLabelB> (CRect (4, 8, 500, 8 + row.glyphSize), "A K M", bitmap.getImage(), row.scale);
    const auto strip = bitmap.getImage();
    EXPECT_EQ (label->glyphWidth, row.glyphSize);
    EXPECT_EQ (label->glyphHeight, row.glyphSize);
    // Five characters at full glyph width plus one column: 61 pixels at scale 0.5 and 121 at scale
    // 1. The closer spacing of the drawn glyphs does not reduce the width.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (4, 8, 5 * row.glyphSize + 1, row.glyphSize));
    EXPECT_EQ (label->getName(), "myLabel");

    const auto image = snapshotOf (*label);
    // The cast truncates, so copying starts at the strip's column 0 at scale 0.5 and at column 1
    // at scale 1.
    expectGlyphCopies (image, strip, (int) row.scale, row.drawnWidth, 0, row.positions,
                       [] (juce::Colour c) { return c.getAlpha(); });
    // The caption's grey; no background.
    EXPECT_EQ (image.getPixelAt (image.getWidth() - 1, 0).getAlpha(), 0);
    // Only fully opaque pixels are compared, because JUCE stores colours multiplied by their alpha
    // and a partly transparent one may read back slightly off.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() == 255)
            {
                ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xFF7C7C7C));
            }
}

TEST_P (RealStrip, MyLabelCDrawsWholeGlyphsLessTheirEdgeColumns)
{
    const auto& row = GetParam();
    CBitmap bitmap ("label_text_strip_png", row.scale, 40);
    const int gs = row.glyphSize;

    // Box chosen so the text starts at (0, 0): characters land every gs - 4.
    const CRect box { 0, 0, 5 * (gs - 4), gs };
    myLabelC label (box, "A K M", bitmap.getImage(), juce::Colours::white, juce::Colours::black);
    const auto strip = bitmap.getImage();
    ASSERT_EQ (label.textX, 0);
    ASSERT_EQ (label.textY, 0);

    const auto image = snapshotOf (label);
    // White on black makes the red channel equal to the glyph's alpha. At 12 pixels the last glyph
    // would reach column 32 + 10 = 42 of a 40-pixel box; only pixels inside the image are visited,
    // so the two cut columns are not compared.
    expectGlyphCopies (image, strip, 1, gs - 2, 0, { 0, 2 * (gs - 4), 4 * (gs - 4) },
                       [] (juce::Colour c) { return c.getRed(); });
}

const ScaleCase scaleCases[] {
    { 0.5f, 12, 11, { 0, 17, 34 } },
    { 1.0f, 24, 22, { 0, 34, 68 } },
};

INSTANTIATE_TEST_SUITE_P (BitmapFont, RealStrip, ::testing::ValuesIn (scaleCases));

//==============================================================================
// The text button

struct ClickLog : public juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override
    {
        ++clicks;
        // Read during the callback, since the button's state may have changed by the time the test
        // looks at it.
        downWhenClicked = b->isDown();
    }
    int clicks = 0;
    bool downWhenClicked = false;
};

TEST (KickTextButton, FiresOnThePressThroughARealMouseEvent)
{
    auto strip = madeUpStrip();
    // Declared before the button, so it outlives the button that holds it as a listener.
    ClickLog log;
    myKickTextButton button ({ 20, 30, 120, 50 }, &log, "NEW", strip, juce::Colour (0xFF707070), juce::Colour (0xFF202020));
    // JUCE keeps a hidden button in its normal state, and the press below would then not count as
    // a click.
    button.setVisible (true);

    EXPECT_EQ (button.getName(), "myKickTextButton");
    EXPECT_EQ (button.getComponentID(), "");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (20, 30, 100, 20));
    EXPECT_TRUE (button.getTriggeredOnMouseDown());
    EXPECT_EQ (button.getButtonText(), "myKickTextButton");  // JUCE names a button's text after it

    static_cast<juce::Component&> (button).mouseEnter (mouseAt (button, { 50.0f, 10.0f }));
    static_cast<juce::Component&> (button).mouseDown (mouseAt (button, { 50.0f, 10.0f }));
    // The click has to be there before the release, and the same count after mouseUp shows that
    // the release does not add a second one.
    EXPECT_EQ (log.clicks, 1);
    EXPECT_TRUE (log.downWhenClicked);

    static_cast<juce::Component&> (button).mouseUp (mouseAt (button, { 50.0f, 10.0f }));
    EXPECT_EQ (log.clicks, 1);
}

TEST (KickTextButton, LooksTheSameUpDownAndUnderTheMouse)
{
    auto strip = madeUpStrip();
    myKickTextButton button ({ 0, 0, 100, 20 }, nullptr, "EDIT", strip, juce::Colour (0xFF101010), juce::Colour (0xFF505050));
    const auto up = snapshotOf (button);
    // Shows that the reference image really has a painted background, so the comparisons below are
    // not between blank images.
    EXPECT_EQ (up.getPixelAt (0, 0), juce::Colour (0xFF505050));

    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        const auto other = snapshotOf (button);
        for (int y = 0; y < up.getHeight(); ++y)
            for (int x = 0; x < up.getWidth(); ++x)
                ASSERT_EQ (other.getPixelAt (x, y), up.getPixelAt (x, y)) << "state " << (int) state;
    }
}

} // namespace LabelsTest
