/*
 * Checks the plug-in's look-and-feel: its colours, its fonts, how it draws labels, combo boxes and
 * alert windows, and how long it lives. Most fixtures own a myLookAndFeel and pass it to a
 * component or call its methods directly, then measure the bounds, fonts or rendered pixels that
 * result. Alert and sharing tests go through SharedLookAndFeel instead, whose holders keep one
 * common look installed as JUCE's default. The font height is static state shared by all looks, so
 * a test sets it before it builds what it measures, and the fixtures put it back to 13 afterwards.
 * Table rows feed the parameterised tests.
 */
#include <utility>
#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "support/ProcessorFixture.h"
#include "support/XErrors.h"
#include "widgets/SharedLookAndFeel.h"
#include "widgets/myLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{

// Every test leaves the shared font height as a fresh process has it.
class LookAndFeelFonts : public ::testing::Test
{
protected:
    myLookAndFeel look;

    // The reset sits in the destructor, not in TearDown(), so a derived fixture that overrides
    // TearDown() without calling the base still gets it, and so does a skipped test.
    ~LookAndFeelFonts() override { myLookAndFeel::setGlobalFontHeight (13.0f); }
};

// Tells the type of the default look, not which instance it is: the pointer cast gives null for
// any other class. Tests that care about identity compare addresses instead.
bool isOurDefaultLook()
{
    return dynamic_cast<myLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

struct LafColourRow
{
    int id;
    juce::uint32 argb;
};

// Colours are ARGB with alpha first: 0xE6808080 is mid grey at alpha 230 of 255, and 0x00000000 is
// fully transparent.
const LafColourRow lafColourRows[] {
    { juce::Label::backgroundColourId, 0x00000000 },
    { juce::Label::textColourId, 0xE6808080 },
    { juce::ComboBox::backgroundColourId, 0x00000000 },
    { juce::ComboBox::textColourId, 0xFF808080 },
    { juce::PopupMenu::backgroundColourId, 0xFF000000 },
    { juce::PopupMenu::textColourId, 0xE6808080 },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xFF303030 },
    { juce::PopupMenu::highlightedTextColourId, 0xFFFFFFFF },
    { juce::AlertWindow::backgroundColourId, 0xFF000000 },
    { juce::AlertWindow::textColourId, 0xE6808080 },
};

TEST (LookAndFeelColours, TheSharedLookCarriesItsPanelColours)
{
    // The default look is ours only while a holder lives, so this one has to last for the whole
    // test.
    SharedLookAndFeel holder;

    for (const auto& row : lafColourRows)
    {
        // Rows have no names, so a failure is traced by the colour id in hex, the way JUCE's
        // headers write it.
        SCOPED_TRACE (juce::String::toHexString (row.id).toStdString());
        EXPECT_EQ (holder.get().findColour (row.id).getARGB(), row.argb);
        EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (row.id).getARGB(), row.argb);
    }

    // A name being typed reads light on a dark field, selected or not.
    for (const auto& [text, field] : { std::pair<int, int> { juce::Label::textWhenEditingColourId, juce::Label::backgroundWhenEditingColourId },
                                       std::pair<int, int> { juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId },
                                       std::pair<int, int> { juce::TextEditor::highlightedTextColourId, juce::TextEditor::highlightColourId } })
        EXPECT_GT (holder.get().findColour (text).getPerceivedBrightness()
                       - holder.get().findColour (field).getPerceivedBrightness(), 0.5f) << juce::String::toHexString (text);

    // Everything else stays the base class's: the alert outline is drawn with it.
    EXPECT_EQ (holder.get().findColour (juce::AlertWindow::outlineColourId),
               juce::LookAndFeel_V3().findColour (juce::AlertWindow::outlineColourId));
}

// Fonts at the shared height F of each window scale.
struct LafFontRow
{
    float guiFactor;
    int height;       // F
    int buttonHeight; // alert window buttons: F x 1.7, truncated
};

// LookAndFeelFonts already brings in ::testing::Test, so the row comes from WithParamInterface,
// which adds GetParam() without a second Test base.
class LookAndFeelScaledFonts : public LookAndFeelFonts, public ::testing::WithParamInterface<LafFontRow> {};

TEST_P (LookAndFeelScaledFonts, FollowTheSharedHeight)
{
    const auto& row = GetParam();
    // fontHeightForGuiFactor() only converts; nothing changes until the height is passed to
    // setGlobalFontHeight(), so the two steps are checked apart.
    EXPECT_EQ (myLookAndFeel::fontHeightForGuiFactor (row.guiFactor), row.height);
    myLookAndFeel::setGlobalFontHeight ((float) row.height);

    const auto expect = [] (const juce::Font& f, float height, bool bold)
    {
        EXPECT_FLOAT_EQ (f.getHeight(), height);
        EXPECT_EQ (f.isBold(), bold);
        EXPECT_FALSE (f.isItalic());
    };

    const auto F = (float) row.height;
    juce::TextButton button ("OK");
    juce::ComboBox box;

    // Button text is 14 bold for button heights of 10 and 80 alike and in every row, so it depends
    // neither on the button nor on F.
    expect (look.getTextButtonFont (button, 10), 14.0f, true);
    expect (look.getTextButtonFont (button, 80), 14.0f, true);
    expect (look.getAlertWindowMessageFont(), F, false);
    expect (look.getAlertWindowFont(), F, false);
    // The popup menu font is the only one at height F that is bold here; the alert and combo box
    // fonts stay plain.
    expect (look.getPopupMenuFont(), F, true);
    expect (look.getComboBoxFont (box), F, false);
    EXPECT_EQ (look.getAlertWindowButtonHeight(), row.buttonHeight);

    // The bold popup font is a copy: the shared one stays plain.
    expect (myLookAndFeel::globalPopupMenuFont(), F, false);
}

const LafFontRow lafFontRows[] {
    { 1.0f, 13, 22 },   // 100 %
    { 1.25f, 16, 27 },  // 125 %
    { 1.5f, 20, 34 },   // 150 %
    { 2.0f, 26, 44 },   // 200 %
    { 0.0f, 13, 22 },   // no scale: as 100 %
};

// The row table has to stay above this line, because namespace-scope objects in one file are
// initialised from top to bottom.
INSTANTIATE_TEST_SUITE_P (LookAndFeelFonts, LookAndFeelScaledFonts, ::testing::ValuesIn (lafFontRows));

TEST_F (LookAndFeelFonts, AlertWindowsHaveATaskbarEntryAndAShadow)
{
    // 257 is 1 + 256, JUCE's windowAppearsOnTaskbar and windowHasDropShadow. Comparing the whole
    // value also rules out extra flags such as a title bar.
    EXPECT_EQ (look.getAlertBoxWindowFlags(), 257);
}

// Combo boxes: the text label's bounds for a box height and font height.
struct LafComboRow
{
    int fontHeight;
    int boxHeight;
    juce::Rectangle<int> label; // in a box 120 wide
};

class LookAndFeelComboText : public LookAndFeelFonts, public ::testing::WithParamInterface<LafComboRow> {};

TEST_P (LookAndFeelComboText, PlacesTheTextLabel)
{
    const auto& row = GetParam();
    // The shared height has to be in place before the box is laid out, since the label's position
    // and font both depend on it.
    myLookAndFeel::setGlobalFontHeight ((float) row.fontHeight);

    // The box places its own label whenever it is resized.
    juce::ComboBox box;
    // With the look set first, the setSize() below makes the box ask this look, not the default
    // one, to place its label.
    box.setLookAndFeel (&look);
    box.setSize (120, row.boxHeight);

    // The text label is the box's first child. If the cast fails it gives null, and the ASSERT
    // stops the test before the pointer is used.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), row.label);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), (float) row.fontHeight);
    // Bold, although getComboBoxFont() itself returns a plain font, as FollowTheSharedHeight
    // checks.
    EXPECT_TRUE (label->getFont().isBold());

    // The look is a fixture member and outlives the box. Letting go of it here means no component
    // still refers to the look when it is deleted, which JUCE expects.
    box.setLookAndFeel (nullptr);
}

// The label keeps one pixel free on each side: 120 - 2 = 118. Heights 25 and 26 are both listed
// because the top jumps from 6 back to 3 between them, so a change to the rounding shows up in one
// of the two.
const LafComboRow lafComboRows[] {
    { 13, 20, { 1, 3, 118, 16 } },
    { 13, 25, { 1, 6, 118, 19 } },
    { 13, 26, { 1, 3, 118, 22 } },
    { 26, 40, { 1, 3, 118, 36 } },
    { 26, 20, { 1, -3, 118, 20 } }, // a font taller than the box: cut at the box's height
};

INSTANTIATE_TEST_SUITE_P (LookAndFeelFonts, LookAndFeelComboText, ::testing::ValuesIn (lafComboRows));

TEST_F (LookAndFeelFonts, ComboBoxesDrawNothingButTheirText)
{
    // The image starts cleared to transparent, so any alpha found later was drawn by the call.
    juce::Image picture (juce::Image::ARGB, 120, 20, true);
    juce::Graphics g (picture);
    juce::ComboBox box;
    // The arguments describe a pressed box with a 20 x 20 button area at its right end, where a
    // usual look would draw an arrow.
    look.drawComboBox (g, 120, 20, true, 100, 0, 20, 20, box);

    // ASSERT stops at the first painted pixel; EXPECT could report up to 2400 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

// Labels drawn headless: where the text lands and what the narrow rule leaves
// behind.
juce::Rectangle<int> lafInkBounds (const juce::Image& picture, int border)
{
    // Stays empty when no pixel qualifies. Callers assert on that before they use the position.
    juce::Rectangle<int> ink;
    bool any = false;

    // The outermost border pixels are left out so that a frame is not taken for text, and alpha up
    // to 40 is ignored as the faint edge of smoothed glyphs.
    for (int y = border; y < picture.getHeight() - border; ++y)
        for (int x = border; x < picture.getWidth() - border; ++x)
            if (picture.getPixelAt (x, y).getAlpha() > 40)
            {
                // The first dot starts the rectangle and later ones widen it: dots at (5, 6) and
                // (9, 8) give x 5, y 6, width 5, height 3. Right and bottom are therefore one past
                // the last inked pixel.
                const juce::Rectangle<int> dot (x, y, 1, 1);
                ink = any ? ink.getUnion (dot) : dot;
                any = true;
            }

    return ink;
}

juce::Image lafSnapshot (juce::Component& c)
{
    // Scale 1 makes one image pixel one component unit, so ink positions compare directly with
    // label sizes. The label is not opaque, so the image has an alpha channel and an empty
    // background stays at alpha 0.
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

struct LafLabelRow
{
    // Becomes the end of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores only.
    const char* name;
    int width, height;
    juce::Justification justificationAfter;
    bool inkAtTopLeft; // else centred
};

class LookAndFeelLabels : public LookAndFeelFonts, public ::testing::WithParamInterface<LafLabelRow> {};

TEST_P (LookAndFeelLabels, NarrowLabelsReadFromTheTopLeft)
{
    const auto& row = GetParam();
    juce::Label label ({}, "Hi");
    label.setLookAndFeel (&look);
    label.setFont (juce::Font (13.0f));
    // Each row starts from centred, so a topLeft found afterwards can only come from the look's
    // rule for narrow labels.
    label.setJustificationType (juce::Justification::centred);
    label.setSize (row.width, row.height);

    const auto ink = lafInkBounds (lafSnapshot (label), 1);
    // An empty rectangle sits at (0, 0) and would pass the top-left limits below, so a label that
    // drew nothing has to fail here.
    ASSERT_FALSE (ink.isEmpty());

    // Read after the snapshot, because the rule stores the new justification in the label itself
    // and does not just use it for one drawing.
    EXPECT_EQ (label.getJustificationType(), row.justificationAfter);

    const auto border = label.getBorderSize();
    if (row.inkAtTopLeft)
    {
        // The slack covers the gap between the edge of the text area and the first inked pixel,
        // which is larger above the letters than beside them.
        EXPECT_LE (ink.getX(), border.getLeft() + 2);
        EXPECT_LE (ink.getY(), border.getTop() + 4);
    }
    else
    {
        // Centred both ways, within a pixel or two of rounding.
        EXPECT_NEAR (ink.getCentreX(), row.width / 2, 3);
        EXPECT_NEAR (ink.getCentreY(), row.height / 2, 3);
    }

    label.setLookAndFeel (nullptr);
}

// What counts is width over height: 50 / 40 = 1.25 and 40 / 40 = 1 are narrow, 80 / 50 = 1.6 is
// already wide, and 120 / 30 = 4 is clearly so.
const LafLabelRow lafLabelRows[] {
    { "narrow", 50, 40, juce::Justification::topLeft, true },
    { "square", 40, 40, juce::Justification::topLeft, true },
    { "justWide", 80, 50, juce::Justification::centred, false }, // 1.6 exactly
    { "wide", 120, 30, juce::Justification::centred, false },
};

INSTANTIATE_TEST_SUITE_P (LookAndFeelFonts, LookAndFeelLabels, ::testing::ValuesIn (lafLabelRows),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LookAndFeelFonts, ANarrowLabelWrapsIntoAtMostThreeLines)
{
    juce::Label label ({}, "one two three four five six seven eight");
    label.setLookAndFeel (&look);
    label.setFont (juce::Font (10.0f));
    // A square label counts as narrow, and 60 pixels have room for more than three lines of a 10
    // font. It is therefore the line limit, not the height, that ends the text.
    label.setSize (60, 60);

    const auto ink = lafInkBounds (lafSnapshot (label), 1);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GT (ink.getHeight(), 20);      // more than one line
    // The top border, three lines of 10 and two pixels of slack make 33; a fourth line would reach
    // well below that.
    EXPECT_LT (ink.getBottom(), 1 + 3 * 10 + 2); // but no fourth

    label.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFonts, AWideLabelTakesAsManyLinesAsItsHeightHolds)
{
    // 100 x 30 with a 13 font: two lines, where one line of the text area
    // (30 less the borders) would squeeze the text.
    juce::Label label ({}, "one two three four five six seven");
    label.setLookAndFeel (&look);
    label.setFont (juce::Font (13.0f));
    // Set explicitly so the sum is fixed: 30 - 2 - 2 leaves 26, exactly two lines of 13.
    label.setBorderSize ({ 2, 2, 2, 2 });
    label.setSize (100, 30);

    const auto ink = lafInkBounds (lafSnapshot (label), 1);
    ASSERT_FALSE (ink.isEmpty());
    // One line of a 13 font cannot leave ink more than 16 pixels high, so passing needs a second
    // line.
    EXPECT_GT (ink.getHeight(), 16);

    label.setLookAndFeel (nullptr);
}

struct LafAlphaRow
{
    const char* name;
    bool labelEnabled, parentEnabled;
    // Both alphas run from 0 to 255. The outline is opaque red, so when disabled it has 255 x 0.5
    // = 127.5, rounded to 128.
    int outlineAlpha;
    int maxTextAlpha;
};

class LookAndFeelLabelAlpha : public LookAndFeelFonts, public ::testing::WithParamInterface<LafAlphaRow> {};

TEST_P (LookAndFeelLabelAlpha, DisabledLabelsDrawAtHalfAlpha)
{
    const auto& row = GetParam();
    // This look is made without SharedLookAndFeel, so the test sets the colours itself. The 0xE6
    // expected below is the alpha of the label text colour.
    look.setKaleonColours();

    juce::Component parent;
    parent.setSize (200, 100);
    juce::Label label ({}, "Hi");
    label.setLookAndFeel (&look);
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);
    // Large enough for some pixels to lie wholly inside a stroke. Only those show the text
    // colour's full alpha, which the exact comparison below relies on.
    label.setFont (juce::Font (20.0f));
    label.setBounds (0, 0, 150, 40);
    parent.addAndMakeVisible (label);
    label.setEnabled (row.labelEnabled);
    // JUCE counts a component as disabled when any of its parents is, so a label that is itself
    // enabled must dim here too.
    parent.setEnabled (row.parentEnabled);

    juce::Image picture (juce::Image::ARGB, 150, 40, true);
    {
        // The inner scope ends the Graphics before the pixels are read, so all drawing has reached
        // the image.
        juce::Graphics g (picture);
        label.paintEntireComponent (g, true);
    }

    EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), row.outlineAlpha);
    // getPixelAt() undoes the premultiplication, so a half-transparent red still reads close to
    // 255; the limit of 250 allows for the rounding on the way.
    EXPECT_GE (picture.getPixelAt (75, 39).getRed(), 250); // red, stored premultiplied

    int maxAlpha = 0;
    // Starts two pixels in, so that the outline, which has the higher alpha, does not count as
    // text.
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 148; ++x)
            maxAlpha = std::max (maxAlpha, (int) picture.getPixelAt (x, y).getAlpha());

    EXPECT_EQ (maxAlpha, row.maxTextAlpha);

    label.setLookAndFeel (nullptr);
}

const LafAlphaRow lafAlphaRows[] {
    { "enabled", true, true, 255, 0xE6 },
    { "disabled", false, true, 128, 0x73 }, // 0xE6 x 0.5 = 115
    { "parentDisabled", true, false, 128, 0x73 },
};

INSTANTIATE_TEST_SUITE_P (LookAndFeelFonts, LookAndFeelLabelAlpha, ::testing::ValuesIn (lafAlphaRows),
                          [] (const auto& info) { return std::string (info.param.name); });

// Alert windows are top-level windows: they need an X display.
class LookAndFeelAlerts : public LookAndFeelFonts
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP() returns from SetUp() and the test body does not run, so nothing after this
        // line may be needed by TearDown().
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (DISPLAY is not set); run under xvfb-run";

        tolerateXErrors();
        holder = std::make_unique<SharedLookAndFeel>();
    }

    // Also runs after a skip, when holder is still null and the reset does nothing. Windows made
    // in a test body are locals and are gone by then, before the look is released.
    void TearDown() override { holder.reset(); }

    // A pointer, not a plain member, so that the look is created only once a display is known to
    // exist.
    std::unique_ptr<SharedLookAndFeel> holder;
};

// The result of the button that answers the key, or -1 when none does.
int lafResultForKey (juce::AlertWindow& window, const juce::KeyPress& key)
{
    // AlertWindow keeps each button's return value as its command ID, so the answer can be read
    // without showing the window or sending a key. The first matching child wins, and -1 stays
    // distinct from 0, which is a real result.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->isRegisteredForShortcut (key))
                return button->getCommandID();

    return -1;
}

struct LafAlertKeyRow
{
    const char* name;
    int numButtons;
    // Labels beyond numButtons are left empty.
    const char *button1, *button2, *button3;
    int keyCode;   // not a KeyPress: JUCE counts those, and a static one outlives its count at exit
    int result;
};

class LookAndFeelAlertKeys : public LookAndFeelAlerts, public ::testing::WithParamInterface<LafAlertKeyRow> {};

TEST_P (LookAndFeelAlertKeys, ButtonsAnswerTheirKeys)
{
    const auto& row = GetParam();
    // createAlertWindow() hands over a raw pointer that the caller owns.
    std::unique_ptr<juce::AlertWindow> window (
        holder->get().createAlertWindow ("Title", "Message", row.button1, row.button2, row.button3,
                                         juce::MessageBoxIconType::NoIcon, row.numButtons, nullptr));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getNumButtons(), row.numButtons);
    EXPECT_EQ (lafResultForKey (*window, juce::KeyPress (row.keyCode)), row.result);
}

const int lafReturn = juce::KeyPress::returnKey, lafEscape = juce::KeyPress::escapeKey;

// A single button gives 0 for both Return and Escape. Of two, the first gives 1 and takes Return,
// the second gives 0 and takes Escape, and each also answers its initial, such as 'o' for OK.
// Three give 1, 2 and 0: the last takes Escape, and Return belongs to none.
const LafAlertKeyRow lafAlertKeyRows[] {
    { "oneReturn", 1, "OK", "", "", lafReturn, 0 },
    { "oneEscape", 1, "OK", "", "", lafEscape, 0 },
    { "oneLetterIsNoKey", 1, "OK", "", "", 'o', -1 },
    { "okReturn", 2, "OK", "Cancel", "", lafReturn, 1 },
    { "okLetter", 2, "OK", "Cancel", "", 'o', 1 },
    { "cancelEscape", 2, "OK", "Cancel", "", lafEscape, 0 },
    { "cancelLetter", 2, "OK", "Cancel", "", 'c', 0 },
    { "sameLetterGoesToTheFirst", 2, "Save", "skip", "", 's', 1 },
    { "threeFirst", 3, "Yes", "No", "Cancel", 'y', 1 },
    { "threeSecond", 3, "Yes", "No", "Cancel", 'n', 2 },
    { "threeEscape", 3, "Yes", "No", "Cancel", lafEscape, 0 },
    { "threeReturnIsNoKey", 3, "Yes", "No", "Cancel", lafReturn, -1 },
};

INSTANTIATE_TEST_SUITE_P (LookAndFeelAlerts, LookAndFeelAlertKeys, ::testing::ValuesIn (lafAlertKeyRows),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LookAndFeelAlerts, FourButtonsMeanNoButtons)
{
    // Labels A, B and C are passed, yet a count of 4 fits none of the one, two or three button
    // layouts, so none is added.
    std::unique_ptr<juce::AlertWindow> window (
        holder->get().createAlertWindow ("T", "M", "A", "B", "C", juce::MessageBoxIconType::NoIcon, 4, nullptr));
    EXPECT_EQ (window->getNumButtons(), 0);
}

TEST_F (LookAndFeelAlerts, ButtonsFollowTheScaleAndKeepTheirFont)
{
    for (const float F : { 13.0f, 26.0f })
    {
        // Set before the window is created, because its buttons get their height then.
        myLookAndFeel::setGlobalFontHeight (F);
        std::unique_ptr<juce::AlertWindow> window (
            holder->get().createAlertWindow ("T", "M", "OK", "Cancel", {}, juce::MessageBoxIconType::NoIcon, 2, nullptr));

        // Counted so that the test cannot pass by finding no text buttons at all.
        int buttons = 0;
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                ++buttons;
                // 13 x 1.7 = 22.1 gives 22 and 26 x 1.7 = 44.2 gives 44, while the font checked
                // below stays at 14.
                EXPECT_EQ (button->getHeight(), F == 13.0f ? 22 : 44);
                const auto font = window->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
                EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
                EXPECT_TRUE (font.isBold());
            }

        EXPECT_EQ (buttons, 2);
        // Compares addresses: the window must use the shared look itself, not another one of the
        // same class.
        EXPECT_EQ (&window->getLookAndFeel(), &holder->get());
    }
}

// Where the message text starts, and that the icon's cut reaches past the
// window's corner.
struct LafAlertDrawRow
{
    const char* name;
    juce::MessageBoxIconType icon;
    int textStartsAfter; // at least this x, from a text area at x = 40
    int textStartsBefore;
};

class LookAndFeelAlertDrawing : public LookAndFeelAlerts, public ::testing::WithParamInterface<LafAlertDrawRow> {};

TEST_P (LookAndFeelAlertDrawing, TheTextMakesRoomForTheIcon)
{
    const auto& row = GetParam();
    // Title and message are empty, so the only text in the picture is the layout passed to
    // drawAlertBox().
    juce::AlertWindow window ("", "", row.icon);
    window.setSize (400, 100);

    juce::AttributedString text;
    text.append ("Message", juce::Font (20.0f), juce::Colours::white);
    juce::TextLayout layout;
    layout.createLayout (text, 260.0f);

    juce::Image picture (juce::Image::ARGB, 400, 100, true);
    {
        juce::Graphics g (picture);
        holder->get().drawAlertBox (g, window, { 40, 30, 300, 40 }, layout);
    }

    // The background is the alert black and the outline the base class's grey.
    EXPECT_EQ (picture.getPixelAt (200, 90), juce::Colour (0xFF000000));
    EXPECT_EQ (picture.getPixelAt (200, 0), holder->get().findColour (juce::AlertWindow::outlineColourId));

    // Text: grey pixels (the icons are tinted) right of the icon's 108 edge
    // or, with no icon, anywhere inside the frame.
    int firstTextX = -1;
    // Scans column by column from the left, inside the one-pixel frame. The break leaves only the
    // inner loop; the condition on firstTextX ends the outer one. With no text it stays -1 and
    // fails the first check below.
    for (int x = 1; x < 399 && firstTextX < 0; ++x)
        for (int y = 1; y < 99; ++y)
        {
            const auto c = picture.getPixelAt (x, y);
            // Equal red, green and blue pick out grey, and more than 30 leaves out the black
            // background.
            if (c.getRed() > 30 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue())
            {
                firstTextX = x;
                break;
            }
        }

    EXPECT_GE (firstTextX, row.textStartsAfter);
    EXPECT_LT (firstTextX, row.textStartsBefore);

    // A 100-high window without extras gets a 120 icon at (-12, -12): its
    // right edge is at 108.
    if (row.icon == juce::MessageBoxIconType::InfoIcon)
    {
        // Row 48 is the icon's middle, -12 + 60. On it, x = 104 lies just inside the right edge at
        // 108 and x = 112 just outside.
        EXPECT_NE (picture.getPixelAt (104, 48), juce::Colour (0xFF000000));
        EXPECT_EQ (picture.getPixelAt (112, 48), juce::Colour (0xFF000000));
    }
}

// Any of the three icons moves the text 80 pixels to the right, from 40 to 120. The upper limits
// leave five pixels for the gap before the first letter.
const LafAlertDrawRow lafAlertDrawRows[] {
    { "noIcon", juce::MessageBoxIconType::NoIcon, 40, 45 },
    { "info", juce::MessageBoxIconType::InfoIcon, 120, 125 },
    { "warning", juce::MessageBoxIconType::WarningIcon, 120, 125 },
    { "question", juce::MessageBoxIconType::QuestionIcon, 120, 125 },
};

INSTANTIATE_TEST_SUITE_P (LookAndFeelAlerts, LookAndFeelAlertDrawing, ::testing::ValuesIn (lafAlertDrawRows),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (LookAndFeelAlerts, PromptsUseTheSharedFontForTheirTextBox)
{
    // Comes before the window and its text box, which picks up the shared height when it is added.
    myLookAndFeel::setGlobalFontHeight (20.0f);
    juce::AlertWindow window ("Name", "Enter a name", juce::MessageBoxIconType::NoIcon);
    window.addTextEditor ("text", "12", {}, false);

    auto* editor = window.getTextEditor ("text");
    ASSERT_NE (editor, nullptr);
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 20.0f);
    EXPECT_FALSE (editor->getFont().isBold());
}

// The one look shared by every open main view.
TEST (LookAndFeelSharing, TheDefaultStaysOursUntilTheLastHolderGoes)
{
    // The user count is shared by the whole process, so a holder left over from another test would
    // spoil every check below.
    ASSERT_EQ (SharedLookAndFeel::getNumUsers(), 0);
    ASSERT_FALSE (isOurDefaultLook());

    auto first = std::make_unique<SharedLookAndFeel>();
    auto second = std::make_unique<SharedLookAndFeel>();
    auto* shared = &first->get();
    EXPECT_EQ (&second->get(), shared);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    // The holder that came first goes first, which shows that the look belongs to the count and
    // not to whoever created it.
    first.reset();
    EXPECT_EQ (SharedLookAndFeel::getNumUsers(), 1);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    // A label made now still draws with it.
    juce::Label label;
    // Without a look of its own or a parent to ask, a label falls back to the default each time it
    // is asked.
    EXPECT_EQ (&label.getLookAndFeel(), shared);

    second.reset();
    EXPECT_EQ (SharedLookAndFeel::getNumUsers(), 0);
    EXPECT_FALSE (isOurDefaultLook());
    // The label outlives the look and must now find JUCE's own default, not a pointer to the
    // deleted one.
    EXPECT_FALSE (dynamic_cast<myLookAndFeel*> (&label.getLookAndFeel()) != nullptr);
}

TEST (LookAndFeelSharing, ANewHolderAfterTheLastMakesAFreshLook)
{
    {
        SharedLookAndFeel holder;
        EXPECT_TRUE (isOurDefaultLook());
    }
    {
        // The count went back to zero in between, so this holder has to build and install a look
        // again, colours included.
        SharedLookAndFeel holder;
        EXPECT_TRUE (isOurDefaultLook());
        EXPECT_EQ (holder.get().findColour (juce::Label::textColourId).getARGB(), 0xE6808080u);
    }
    EXPECT_FALSE (isOurDefaultLook());
}

// Two plug-in instances, two editors: closing one leaves the other its look.
class LookAndFeelTwoEditors : public ProcessorFixture
{
protected:
    // Stands beside the fixture's own processor. As members, both outlive the editors, which are
    // locals of the test body.
    PluginProcessor secondProcessor;

    // This fixture does not derive from LookAndFeelFonts, and opening an editor changes the shared
    // height, so it needs its own reset.
    ~LookAndFeelTwoEditors() override { myLookAndFeel::setGlobalFontHeight (13.0f); }
};

TEST_F (LookAndFeelTwoEditors, ClosingOneEditorKeepsTheOthersLook)
{
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (secondProcessor.createEditor());
    EXPECT_TRUE (isOurDefaultLook());
    // Each open editor counts as one user of the shared look.
    EXPECT_EQ (SharedLookAndFeel::getNumUsers(), 2);

    first.reset();
    EXPECT_TRUE (isOurDefaultLook());
    EXPECT_TRUE (dynamic_cast<myLookAndFeel*> (&second->getLookAndFeel()) != nullptr);

    // It still draws (a dangling look would crash here).
    const auto picture = second->createComponentSnapshot ({ 0, 0, 50, 50 }, false, 1.0f);
    EXPECT_EQ (picture.getWidth(), 50);

    second.reset();
    EXPECT_FALSE (isOurDefaultLook());
    EXPECT_EQ (SharedLookAndFeel::getNumUsers(), 0);
}

struct LafEditorScaleRow
{
    float scale;
    float fontHeight;
};

class LookAndFeelEditorScales : public LookAndFeelTwoEditors, public ::testing::WithParamInterface<LafEditorScaleRow> {};

TEST_P (LookAndFeelEditorScales, TheMainViewScalesTheSharedFonts)
{
    // Set before the editor exists, so creating the editor has to be enough to bring the fonts to
    // this scale.
    processor.setScale (GetParam().scale);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    EXPECT_FLOAT_EQ (myLookAndFeel::globalPopupMenuFont().getHeight(), GetParam().fontHeight);
    EXPECT_FLOAT_EQ (myLookAndFeel::globalComboBoxFont().getHeight(), GetParam().fontHeight);
    // Asks through the default look as well, since that is the way JUCE's own menus get their
    // font.
    EXPECT_FLOAT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont().getHeight(), GetParam().fontHeight);
}

const LafEditorScaleRow lafEditorScaleRows[] {
    { 0.5f, 13.0f }, { 0.625f, 16.0f }, { 0.75f, 20.0f }, { 1.0f, 26.0f },
};

INSTANTIATE_TEST_SUITE_P (LookAndFeelTwoEditors, LookAndFeelEditorScales, ::testing::ValuesIn (lafEditorScaleRows));

} // namespace
