/*
 * Builds the widgets on small known images, calls their mouse handlers directly and reads the
 * outcome from listener counters, widget state, offscreen snapshots or the lists recorded by
 * ScriptedDialogs. The strips are red for off, green for on and blue for rows that belong to no
 * frame, so a single pixel tells which part was drawn. In the menu tests the ScriptedDialogs
 * object has to exist before the press, with its answer already queued. Change notices from the
 * menus arrive through the message loop, so those tests run it before they trust a count.
 */
#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"
#include "support/ScriptedDialogs.h"
#include "widgets/myBgMenu.h"
#include "widgets/myBgMenu2.h"
#include "widgets/myButton.h"
#include "widgets/myButton1.h"
#include "widgets/myMenu1.h"
#include "widgets/myOnOff.h"
#include "widgets/myPicture.h"

#include <memory>

// The kit's switches, push buttons, image menus and pictures, driven with real
// JUCE mouse events and checked on rendered pixels and on the dialog service.

namespace buttons_menus_pictures_test
{

using M = juce::ModifierKeys;

// Two of these differ by 172 in two channels (204 against 32), far more than the 40 that looksLike
// allows, so no pixel can pass for both.
const juce::Colour offColour (0xFFCC2020), onColour (0xFF20CC20), spareColour (0xFF2020CC);

// The target is both the event's component and its originator, so the position is in the target's
// own coordinates. The event counts as a single click that was not dragged.
juce::MouseEvent eventAt (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, 1, false);
}

void press (juce::Component& c, juce::ModifierKeys mods = M::leftButtonModifier)
{
    c.mouseDown (eventAt (c, { 3.0f, 3.0f }, mods)); // Component's handlers are public
}

// The position may lie outside the component, as when a press is dragged off a button before it is
// let go.
void release (juce::Component& c, juce::Point<float> at = { 3.0f, 3.0f })
{
    c.mouseUp (eventAt (c, at, M()));
}

// Rows 0 ... frameHeight - 1 off, the next frameHeight rows on, anything left
// over in a third colour that must never show.
juce::Image twoFrameStrip (int width, int height)
{
    juce::Image strip (juce::Image::ARGB, width, height, true);
    juce::Graphics g (strip);
    // Integer division makes the spare rows: a height of 41 gives frames of 20, rows 0 to 19 and
    // 20 to 39, and leaves row 40. An even height leaves none.
    const int frame = height / 2;
    g.setColour (offColour);
    g.fillRect (0, 0, width, frame);
    g.setColour (onColour);
    g.fillRect (0, frame, width, frame);
    g.setColour (spareColour);
    g.fillRect (0, 2 * frame, width, height - 2 * frame);
    return strip;
}

// At scale 1 an image pixel is a component coordinate, so tests can index the picture by layout
// position. Where a component that is not opaque paints nothing, alpha stays 0, which
// allTransparent depends on.
juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

// The tolerance leaves room for rounding and resampling when an image is drawn. The alpha floor
// turns away pixels that were hardly painted, whatever their colour.
bool looksLike (juce::Colour seen, juce::Colour wanted)
{
    return seen.getAlpha() > 200 && std::abs (seen.getRed() - wanted.getRed()) < 40
        && std::abs (seen.getGreen() - wanted.getGreen()) < 40 && std::abs (seen.getBlue() - wanted.getBlue()) < 40;
}

bool allTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override
    {
        ++clicks;
        // Read inside the callback, so a test can tell that the state had already flipped when the
        // listener was told.
        stateAtClick = b->getToggleState();
    }

    int clicks = 0;
    bool stateAtClick = false;
};

struct ChoiceCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox* box) override
    {
        ++changes;
        lastId = box->getSelectedId();
    }

    // A ComboBox uses id 0 for no selection, so the starting lastId cannot be mistaken for an
    // item.
    int changes = 0, lastId = 0;
};

//==============================================================================
TEST (KitStripFrames, CutsEqualFramesAndCountsBelowOneAsOne)
{
    // The height of 41 divides evenly by neither 2 nor 3: two frames are 20 rows each, three are
    // 13 each, which puts frame 2 at row 26.
    const auto strip = twoFrameStrip (12, 41);

    struct Row
    {
        int frames, index;
        juce::Rectangle<int> expected; // within the strip
    };
    // A count below one gives the whole strip, and index 1 then gives it too instead of reaching
    // past the end.
    const Row rows[] {
        { 2, 0, { 0, 0, 12, 20 } },  { 2, 1, { 0, 20, 12, 20 } }, // the odd last row is not used
        { 1, 0, { 0, 0, 12, 41 } },  { 0, 0, { 0, 0, 12, 41 } },  { -3, 0, { 0, 0, 12, 41 } },
        { 0, 1, { 0, 0, 12, 41 } },  { 3, 2, { 0, 26, 12, 13 } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.frames) + " frames, frame " + juce::String (r.index));
        const auto frame = myButton::stripFrame (strip, r.frames, r.index);
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (frame.getBounds(), r.expected.withZeroOrigin());
        // Both corners are compared with the strip itself: frame 1 of 2 has to begin on strip row
        // 20 and end on row 39, so a wrong offset or height shows.
        EXPECT_EQ (frame.getPixelAt (0, 0), strip.getPixelAt (0, r.expected.getY()));
        EXPECT_EQ (frame.getPixelAt (11, frame.getHeight() - 1), strip.getPixelAt (11, r.expected.getBottom() - 1));
    }

    EXPECT_FALSE (myButton::stripFrame ({}, 2, 0).isValid());
    EXPECT_FALSE (myButton::stripFrame (twoFrameStrip (4, 1), 2, 0).isValid()); // too short for two frames
}

//==============================================================================
TEST (KitImageButtons, NamesIdentifiersAndBounds)
{
    auto strip = twoFrameStrip (20, 40);
    ClickCounter listener;
    myOnOff toggle (CRect (10, 20, 40, 44), &listener, 232, &strip, nullptr);
    myButton button (CRect (1, 2, 21, 22), &listener, 999999, &strip, nullptr);
    myButton1 audition (CRect (5, 6, 55, 26), &listener, &strip);
    myMenu1 menu (CRect (3, 4, 103, 24), nullptr);
    CBitmap background ("star_yellow_png", 1.0f);
    myBgMenu bgMenu (CRect (7, 8, 107, 30), nullptr, 1204, &background, nullptr);
    myBgMenu2 bgMenu2 (CRect (9, 10, 109, 30), nullptr, 322, &background, nullptr);
    myPicture picture (CRect (11, 12, 61, 42), &background);

    struct Row
    {
        juce::Component& widget;
        const char* name;
        const char* id;
        juce::Rectangle<int> bounds;
    };
    // A CRect holds edges while bounds hold a size: the toggle's 10, 20, 40, 44 becomes 40 - 10 =
    // 30 wide and 44 - 20 = 24 high. For bgMenu 30 - 8 = 22 has to come out as 21.
    const Row rows[] {
        { toggle, "toggle", "232", { 10, 20, 30, 24 } },     { button, "button", "999999", { 1, 2, 20, 20 } },
        { audition, "button", "999999", { 5, 6, 50, 20 } },  { menu, "menu", "999999", { 3, 4, 100, 20 } },
        { bgMenu, "bgmenu", "1204", { 7, 8, 100, 21 } }, // one pixel less high than its rectangle
        { bgMenu2, "bgmenu", "322", { 9, 10, 100, 20 } },   { picture, "", "", { 11, 12, 50, 30 } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        EXPECT_EQ (r.widget.getName(), r.name);
        EXPECT_EQ (r.widget.getComponentID(), r.id);
        EXPECT_EQ (r.widget.getBounds(), r.bounds);
    }

    EXPECT_EQ (toggle.paramIndex, 232);
    EXPECT_EQ (button.paramIndex, 999999);
    // This constructor takes no index, yet the button carries the same number that the push button
    // above was passed.
    EXPECT_EQ (audition.paramIndex, 999999);
    EXPECT_EQ (audition.releaseListener, &listener);
    EXPECT_EQ (bgMenu.paramIndex, 1204);
    EXPECT_EQ (bgMenu2.paramIndex, 322);

    // The casts give the braced list one element type, since the three menus are of different
    // classes.
    for (juce::ComboBox* box : { (juce::ComboBox*) &menu, (juce::ComboBox*) &bgMenu, (juce::ComboBox*) &bgMenu2 })
    {
        EXPECT_FALSE (box->isTextEditable());
        EXPECT_EQ (box->getTextWhenNothingSelected(), "");
        EXPECT_EQ (box->getTextWhenNoChoicesAvailable(), " --- ");
    }
    EXPECT_EQ (menu.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (bgMenu.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (bgMenu2.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
}

//==============================================================================
class KitSwitch : public ProcessorFixture {};

TEST_F (KitSwitch, TogglesOnEachPressAndLeavesTheParameterToThePage)
{
    auto strip = twoFrameStrip (20, 40);
    ClickCounter listener;
    myOnOff toggle (CRect (0, 0, 20, 20), &listener, 235, &strip, &processor);
    toggle.setVisible (true);
    // Taken after the switch is built, so only the effect of the clicks could show up as a change.
    const auto before = storedValues();

    press (toggle);
    EXPECT_EQ (listener.clicks, 1); // heard on the press, before any release
    EXPECT_TRUE (listener.stateAtClick);
    EXPECT_TRUE (toggle.getToggleState());
    release (toggle);
    EXPECT_EQ (listener.clicks, 1);

    press (toggle);
    release (toggle);
    EXPECT_EQ (listener.clicks, 2);
    EXPECT_FALSE (toggle.getToggleState());

    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_FALSE (toggle.isTimerRunning());
}

TEST (KitPushButtons, FireOnceOnThePressAndStayOff)
{
    auto strip = twoFrameStrip (20, 40);
    ClickCounter listener;
    myButton button (CRect (0, 0, 20, 20), &listener, 999999, &strip, nullptr);
    button.setVisible (true);

    press (button);
    EXPECT_EQ (listener.clicks, 1);
    // The release must add nothing to the count, and the button must not latch: its toggle state
    // is still off afterwards.
    release (button);
    EXPECT_EQ (listener.clicks, 1);
    EXPECT_FALSE (button.getToggleState());

    // Shift held with the left button counts as an ordinary press, taking the total from 1 to 2.
    press (button, M::leftButtonModifier | M::shiftModifier);
    release (button);
    EXPECT_EQ (listener.clicks, 2);
}

TEST (KitPushButtons, AuditionButtonReportsPressAndRelease)
{
    auto strip = twoFrameStrip (20, 40);

    struct Row
    {
        const char* what;
        juce::Point<float> releaseAt;
    };
    const Row rows[] { { "released on the button", { 5.0f, 5.0f } }, { "dragged off and released", { 300.0f, -40.0f } } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        // Made anew for each row, so both rows count from 0.
        ClickCounter listener;
        myButton1 audition (CRect (0, 0, 20, 20), &listener, &strip);
        audition.setVisible (true);

        press (audition);
        EXPECT_EQ (listener.clicks, 1);
        // Moves the held pointer to the release point first, as a real gesture would. In the
        // second row that is outside the 20 x 20 button, and the release must still be reported as
        // the second click.
        static_cast<juce::Component&> (audition).mouseDrag (eventAt (audition, r.releaseAt, M::leftButtonModifier));
        release (audition, r.releaseAt);
        EXPECT_EQ (listener.clicks, 2);
    }
}

//==============================================================================
TEST (KitImageButtonLook, UpperFrameOffLowerFrameOnDrawnAtOwnSizeCentred)
{
    // A 41-row strip: two 20-row frames and a spare row that never shows.
    auto strip = twoFrameStrip (20, 41);

    struct Row
    {
        const char* what;
        bool toggled;
        juce::Colour centre;
    };
    const Row rows[] { { "off", false, offColour }, { "on", true, onColour } };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.what);
        myOnOff toggle (CRect (0, 0, 30, 30), nullptr, 235, &strip, nullptr);
        // Sets the state without telling anyone, since only the drawing matters here.
        toggle.setToggleState (r.toggled, juce::dontSendNotification);
        const auto image = render (toggle);

        // The 20 x 20 frame sits centred in the 30 x 30 button, unscaled.
        EXPECT_TRUE (looksLike (image.getPixelAt (15, 15), r.centre));
        // The margin is (30 - 20) / 2 = 5, so the frame covers 5 to 24 both ways and these are two
        // of its corners. Points 3 and 26 lie in the margin, and a frame stretched to the button
        // would cover them.
        EXPECT_TRUE (looksLike (image.getPixelAt (5, 5), r.centre));
        EXPECT_TRUE (looksLike (image.getPixelAt (24, 24), r.centre));
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (26, 26).getAlpha(), 0);

        // The whole picture is searched because a frame cut too tall would let the spare row in
        // along one edge only.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_FALSE (looksLike (image.getPixelAt (x, y), spareColour)) << x << "," << y;
    }
}

TEST (KitImageButtonLook, PressedPushButtonShowsTheLowerFrame)
{
    auto strip = twoFrameStrip (20, 40);
    myButton button (CRect (0, 0, 20, 20), nullptr, 999999, &strip, nullptr);
    button.setVisible (true);

    EXPECT_TRUE (looksLike (render (button).getPixelAt (10, 10), offColour));
    press (button);
    // The button has not been released yet: being held down is what brings up the lower frame.
    EXPECT_TRUE (looksLike (render (button).getPixelAt (10, 10), onColour));
}

TEST (KitImageButtonLook, InvalidStripDrawsNothingButStillClicks)
{
    juce::Image invalid;
    ClickCounter listener;
    // The two ways to have no picture are both tried: a pointer to an invalid image here, and a
    // null pointer for the push button.
    myOnOff toggle (CRect (0, 0, 20, 20), &listener, 235, &invalid, nullptr);
    myButton button (CRect (0, 0, 20, 20), &listener, 999999, nullptr, nullptr);

    for (juce::Button* b : { (juce::Button*) &toggle, (juce::Button*) &button })
    {
        b->setVisible (true);
        EXPECT_TRUE (allTransparent (render (*b)));
        press (*b);
        release (*b);
    }
    // The buttons share one listener, so a click from each makes 2.
    EXPECT_EQ (listener.clicks, 2);
}

//==============================================================================
// The menus' lists go through the dialog service.

struct MenuPress
{
    const char* what;
    int widget; // 0 myMenu1, 1 myBgMenu, 2 myBgMenu2
    juce::ModifierKeys mods;
    bool opens;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's description
// instead of its bytes.
void PrintTo (const MenuPress& row, std::ostream* os) { *os << row.what; }

class KitMenuPresses : public ::testing::TestWithParam<MenuPress> {};

std::unique_ptr<juce::ComboBox> makeKitMenu (int widget, juce::ComboBox::Listener* listener, CBitmap* background)
{
    switch (widget)
    {
        case 0: return std::make_unique<myMenu1> (CRect (0, 0, 100, 20), listener);
        // One row more than the others ask for, as this menu takes one off, so all three end up
        // 100 x 20.
        case 1: return std::make_unique<myBgMenu> (CRect (0, 0, 100, 21), listener, 1204, background, nullptr);
        default: return std::make_unique<myBgMenu2> (CRect (0, 0, 100, 20), listener, 322, background, nullptr);
    }
}

TEST_P (KitMenuPresses, ShowItemsWithTheCurrentTickedAndSelectTheChoice)
{
    const auto& row = GetParam();
    ScriptedDialogs dialogs;
    CBitmap background ("star_yellow_png", 1.0f);
    ChoiceCounter listener;
    // Declared after the dialogs, bitmap and listener, so it is destroyed before them and cannot
    // outlast what it was given.
    auto menu = makeKitMenu (row.widget, &listener, &background);
    menu->setVisible (true);
    menu->addItem ("Volume", 1);
    menu->addItem ("Pan", 2);
    menu->addSeparator();
    // The id differs from the item's place in the list, so code that mixed up the two would select
    // the wrong thing.
    menu->addItem ("FX1 Send", 7);
    // Silent, so the single change counted at the end can only come from the choice.
    menu->setSelectedId (2, juce::dontSendNotification);

    // Queued before the press, because a list that finds no choice waiting closes without one.
    dialogs.queueMenuChoice (7);
    press (*menu, row.mods);
    // Where a list should open, the long limit is only a ceiling. Where none should, the condition
    // stays false and the short limit is waited out, which gives a late list the chance to show
    // itself.
    runMessageLoopUntil ([&] { return ! dialogs.shown().empty(); }, row.opens ? 5000 : 200);

    if (! row.opens)
    {
        // The queued 7 must not have been used: the selection is still the 2 set above.
        EXPECT_TRUE (dialogs.shown().empty());
        EXPECT_EQ (menu->getSelectedId(), 2);
        return;
    }

    // An assertion rather than an expectation, since front() on an empty list would be undefined.
    ASSERT_EQ (dialogs.shown().size(), 1u);
    const auto& shown = dialogs.shown().front();
    EXPECT_EQ (shown.kind, ScriptedDialogs::Kind::popupMenu);
    EXPECT_TRUE (shown.menuHadTarget);

    std::vector<std::tuple<int, juce::String, bool, bool>> items; // id, text, ticked, separator
    for (auto& item : shown.menuItems)
        items.emplace_back (item.id, item.text, item.ticked, item.separator);
    // Compared as a whole, so order counts too. The tick follows the selected id 2, and the
    // separator shows up as an entry with id 0 and no text.
    const std::vector<std::tuple<int, juce::String, bool, bool>> expected {
        { 1, "Volume", false, false }, { 2, "Pan", true, false }, { 0, "", false, true }, { 7, "FX1 Send", false, false } };
    EXPECT_EQ (items, expected);

    EXPECT_EQ (menu->getSelectedId(), 7);
    EXPECT_EQ (menu->getText(), "FX1 Send");
    // The selection is already in place, but a ComboBox tells its listeners asynchronously by
    // default, so the loop has to run before the change is counted.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return listener.changes == 1; }));
    EXPECT_EQ (listener.lastId, 7);
}

// Only widget 2 opens on a right press. Ctrl with the left button sets no right-button flag, so
// widget 1 must still open on it.
INSTANTIATE_TEST_SUITE_P (
    KitMenus, KitMenuPresses,
    ::testing::Values (MenuPress { "plain menu, left press", 0, M (M::leftButtonModifier), true },
                       MenuPress { "plain menu, right press", 0, M (M::rightButtonModifier), false },
                       MenuPress { "background menu, left press", 1, M (M::leftButtonModifier), true },
                       MenuPress { "background menu, right press", 1, M (M::rightButtonModifier), false },
                       MenuPress { "background menu, ctrl-left press is a left press", 1, M (M::leftButtonModifier | M::ctrlModifier), true },
                       MenuPress { "easy menu, left press", 2, M (M::leftButtonModifier), true },
                       MenuPress { "easy menu, right press", 2, M (M::rightButtonModifier), true },
                       MenuPress { "easy menu, ctrl press", 2, M (M::leftButtonModifier | M::ctrlModifier), true }));

TEST (KitMenuChoices, ClosingWithoutAChoiceKeepsTheSelection)
{
    ScriptedDialogs dialogs;
    ChoiceCounter listener;
    myBgMenu2 menu (CRect (0, 0, 100, 20), &listener, 322, nullptr, nullptr);
    menu.addItem ("Volume", 1);
    menu.addItem ("Pan", 2);
    menu.setSelectedId (1, juce::dontSendNotification);

    // Nothing is queued, so the list is dismissed, and that must not be taken for a choice that
    // clears the selection.
    press (menu, M::rightButtonModifier);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (menu.getSelectedId(), 1);
    // A change notice would come through the message queue, so the count of 0 means something only
    // once the queue has been delivered.
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (listener.changes, 0);
    // The flag has to be down again, because a press while it is up opens no list.
    EXPECT_FALSE (menu.popupOpening);
}

TEST (KitMenuChoices, EmptyMenuOffersTheDisabledPlaceholder)
{
    ScriptedDialogs dialogs;
    ChoiceCounter listener;
    myBgMenu2 menu (CRect (0, 0, 100, 20), &listener, 322, nullptr, nullptr);

    dialogs.queueMenuChoice (1); // even if the placeholder were somehow chosen
    press (menu);
    ASSERT_EQ (dialogs.shown().size(), 1u);
    const auto& items = dialogs.shown().front().menuItems;
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].text, " --- ");
    EXPECT_FALSE (items[0].enabled);
    // Id 0 means nothing is selected: the queued 1 did not take hold.
    EXPECT_EQ (menu.getSelectedId(), 0);
}

TEST (KitMenuChoices, APressWhileTheListIsUpOpensNoSecondOne)
{
    ScriptedDialogs dialogs;
    myBgMenu2 menu (CRect (0, 0, 100, 20), nullptr, 322, nullptr, nullptr);
    menu.addItem ("Volume", 1);

    menu.popupOpening = true; // as during the modal loop of the first list
    press (menu);
    EXPECT_TRUE (dialogs.shown().empty());
}

//==============================================================================
// Background menus and pictures: what each draws of its image.

struct PictureDraw
{
    const char* what;
    int widget; // 1 myBgMenu, 2 myBgMenu2, 3 myPicture
    // Whether the image's last row reaches the widget's last row, or is cut off before stretching.
    bool bottomRowShows;
};

void PrintTo (const PictureDraw& row, std::ostream* os) { *os << row.what; }

class KitPictureDrawing : public ::testing::TestWithParam<PictureDraw> {};

std::unique_ptr<juce::Component> makeKitPicture (int widget, CBitmap* bitmap)
{
    // Each takes a 40 x 20 area (myBgMenu asks for one row more).
    switch (widget)
    {
        case 1: return std::make_unique<myBgMenu> (CRect (0, 0, 40, 21), nullptr, 999999, bitmap, nullptr);
        case 2: return std::make_unique<myBgMenu2> (CRect (0, 0, 40, 20), nullptr, 322, bitmap, nullptr);
        default: return std::make_unique<myPicture> (CRect (0, 0, 40, 20), bitmap);
    }
}

TEST_P (KitPictureDrawing, StretchesItsImageOverItsBounds)
{
    const auto& row = GetParam();
    // Its picture is only a start: the image is replaced below with one whose rows are known.
    CBitmap bitmap ("star_yellow_png", 1.0f);
    // 10 x 11: ten off rows and one spare row at the bottom.
    bitmap.getImage() = juce::Image (juce::Image::ARGB, 10, 11, true);
    {
        // Kept in a block of its own so that the drawing is finished before a widget uses the
        // image.
        juce::Graphics g (bitmap.getImage());
        g.fillAll (offColour);
        g.setColour (spareColour);
        g.fillRect (0, 10, 10, 1);
    }

    auto widget = makeKitPicture (row.widget, &bitmap);
    ASSERT_EQ (widget->getLocalBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    const auto image = render (*widget);

    EXPECT_TRUE (looksLike (image.getPixelAt (0, 0), offColour));
    EXPECT_TRUE (looksLike (image.getPixelAt (39, 0), offColour)); // stretched to the full width
    EXPECT_TRUE (looksLike (image.getPixelAt (20, 10), offColour));
    // Eleven rows over 20 are about 1.8 pixels each, so the spare row starts near 18.2 and fills
    // row 19. With the bottom row left out, ten rows take 2 pixels each and row 19 still shows the
    // off colour.
    EXPECT_EQ (looksLike (image.getPixelAt (20, 19), spareColour), row.bottomRowShows);
    EXPECT_EQ (looksLike (image.getPixelAt (20, 19), offColour), ! row.bottomRowShows);
}

TEST_P (KitPictureDrawing, InvalidImageDrawsNothingAndKeepsTheGivenBounds)
{
    const auto& row = GetParam();
    CBitmap nothing ("star_yellow_png", 0.0f);
    // Checked first, because a bitmap that did load would make the rest test the wrong case.
    ASSERT_FALSE (nothing.isValid());

    auto widget = makeKitPicture (row.widget, &nothing);
    EXPECT_EQ (widget->getLocalBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_TRUE (allTransparent (render (*widget)));

    // A null bitmap has to behave just like an invalid one.
    auto none = makeKitPicture (row.widget, nullptr);
    EXPECT_EQ (none->getLocalBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_TRUE (allTransparent (render (*none)));
}

// There is no row for myMenu1, whose constructor takes no bitmap.
INSTANTIATE_TEST_SUITE_P (KitPictures, KitPictureDrawing,
                          ::testing::Values (PictureDraw { "background menu leaves out the bottom row", 1, false },
                                             PictureDraw { "easy menu draws the whole image", 2, true },
                                             PictureDraw { "picture draws the whole image", 3, true }));

} // namespace buttons_menus_pictures_test
