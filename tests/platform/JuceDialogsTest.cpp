#include <gtest/gtest.h>

#include <iostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/JuceDialogService.h"
#include "support/RealPointer.h"
#include "support/TempHome.h"
#include "support/XErrors.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The dialog helpers on the real JUCE windows: each box runs its own modal
// loop, and the user's answer arrives as key presses through the window's peer
// and clicks on its buttons, posted before the box opens and delivered by the
// box's own loop.

namespace
{
using ModalAction = std::function<void (juce::Component&)>;
using AlertAction = std::function<void (juce::AlertWindow&)>;

// Runs the action on the modal window that `isWanted` accepts once it is up,
// and once the messages its construction posted have been delivered, as they
// have by the time a person answers: an alert's text box gets its contents
// that way, and an edit made before them would be overwritten.
void whenModalIsUp (std::function<bool (juce::Component&)> isWanted, ModalAction action, int triesLeft = 200)
{
    juce::MessageManager::callAsync ([isWanted, action, triesLeft]
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal != nullptr && isWanted (*modal))
        {
            juce::MessageManager::callAsync ([isWanted, action]
            {
                if (auto* window = juce::Component::getCurrentlyModalComponent(); window != nullptr && isWanted (*window))
                    action (*window);
            });
        }
        else if (triesLeft > 0)
        {
            whenModalIsUp (isWanted, action, triesLeft - 1);
        }
        else
        {
            ADD_FAILURE() << "no modal window came up";
        }
    });
}

void whenAlertIsUp (AlertAction action)
{
    whenModalIsUp ([] (juce::Component& c) { return dynamic_cast<juce::AlertWindow*> (&c) != nullptr; },
                   [action] (juce::Component& c) { action (dynamic_cast<juce::AlertWindow&> (c)); });
}

// A popup menu's window is JUCE's own private class: any modal window that is
// not an alert box is the menu here.
void whenMenuIsUp (ModalAction action)
{
    whenModalIsUp ([] (juce::Component& c) { return dynamic_cast<juce::AlertWindow*> (&c) == nullptr; }, action);
}

// The box's message, as it tells screen readers: its title, ". " and the text.
juce::String messageOf (const juce::AlertWindow& box)
{
    return box.getDescription().substring (box.getName().length() + 2);
}

void pressKey (juce::Component& box, const juce::KeyPress& key)
{
    ASSERT_NE (box.getPeer(), nullptr);
    box.getPeer()->handleKeyPress (key);
}

// A left click at the centre of `part`, a child of `window`, through the peer.
void clickOn (juce::Component& window, juce::Component& part)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto at = window.getLocalPoint (&part, part.getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource;
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            Source::defaultPressure, Source::defaultOrientation, now);
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys(),
                            Source::defaultPressure, Source::defaultOrientation, now + 20);
}

// A left click at the centre of the box's button with this text.
void clickButton (juce::AlertWindow& box, const juce::String& text)
{
    juce::Button* button = nullptr;

    for (auto* child : box.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            button = b;

    ASSERT_NE (button, nullptr) << "no button \"" << text << "\"";
    clickOn (box, *button);
}

// Delayed calls that end with the test that armed them. JUCE's own
// Timer::callAfterDelay frees its timer only when it fires, so one still
// pending when the process exits is reported as a leak.
class DelayedCalls
{
public:
    void after (int milliseconds, std::function<void()> call)
    {
        calls.push_back (std::make_unique<Call> (std::move (call)));
        calls.back()->startTimer (milliseconds);
    }

private:
    struct Call final : juce::Timer
    {
        explicit Call (std::function<void()> c) : call (std::move (c)) {}

        void timerCallback() override
        {
            stopTimer();
            // The call may arm further calls, which grow the list but never
            // move this one.
            call();
        }

        std::function<void()> call;
    };

    std::vector<std::unique_ptr<Call>> calls;
};

class JuceDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (DISPLAY is not set); run under xvfb-run";

        tolerateXErrors();
    }

    JuceDialogService service;
    DialogService::ScopedOverride useJuce { service };
    DelayedCalls delayed;
};

TEST_F (JuceDialogs, TextPromptAnswers)
{
    struct Row
    {
        const char* name;
        AlertAction answer;
        juce::String expected;
    };

    const std::vector<Row> rows {
        { "Return at once", [] (auto& box) { pressKey (box, juce::KeyPress (juce::KeyPress::returnKey)); }, "12" },
        { "Escape", [] (auto& box) { pressKey (box, juce::KeyPress (juce::KeyPress::escapeKey)); }, "" },
        { "a new text, then OK",
          [] (auto& box)
          {
              auto* editor = box.getTextEditor ("text");
              ASSERT_NE (editor, nullptr);
              editor->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
              editor->keyPressed (juce::KeyPress ('7', {}, '7'));
              clickButton (box, "OK");
          },
          "7" },
        { "the field cleared, then OK",
          [] (auto& box)
          {
              auto* editor = box.getTextEditor ("text");
              ASSERT_NE (editor, nullptr);
              editor->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
              editor->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
              clickButton (box, "OK");
          },
          "" },
        { "Cancel clicked", [] (auto& box) { clickButton (box, "Cancel"); }, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::String title, message;

        whenAlertIsUp ([&] (juce::AlertWindow& box)
        {
            title = box.getName();
            message = messageOf (box);
            row.answer (box);
        });

        EXPECT_EQ (InputBox ("Midi CC", "Enter a controller number", "12"), row.expected);
        EXPECT_EQ (title, "Midi CC");
        EXPECT_EQ (message, "Enter a controller number");
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

TEST_F (JuceDialogs, QuestionIsTrueOnlyForOk)
{
    struct Row
    {
        const char* name;
        AlertAction answer;
        bool expected;
    };

    const std::vector<Row> rows {
        { "OK clicked", [] (auto& box) { clickButton (box, "OK"); }, true },
        { "Return", [] (auto& box) { pressKey (box, juce::KeyPress (juce::KeyPress::returnKey)); }, true },
        { "Cancel clicked", [] (auto& box) { clickButton (box, "Cancel"); }, false },
        { "Escape", [] (auto& box) { pressKey (box, juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::String message;

        whenAlertIsUp ([&] (juce::AlertWindow& box)
        {
            message = messageOf (box);
            row.answer (box);
        });

        EXPECT_EQ (MessageStringCancel ("Delete preset Warm Pad?"), row.expected);
        EXPECT_EQ (message, "Delete preset Warm Pad?");
    }
}

TEST_F (JuceDialogs, MessageBoxesShowTheirTextUntilDismissed)
{
    struct Row
    {
        const char* name;
        std::function<void()> show;
        juce::String expected;
    };

    const std::vector<Row> rows {
        { "a message", [] { MessageString ("restoring chunk too short"); }, "restoring chunk too short" },
        // The restart notice reads the same whatever its caller passes.
        { "the restart notice", [] { MessageBox ("200%"); }, restartNoticeText },
        { "the restart notice, no argument", [] { MessageBox(); }, restartNoticeText },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        juce::String title { "unset" }, message;

        whenAlertIsUp ([&] (juce::AlertWindow& box)
        {
            title = box.getName();
            message = messageOf (box);
            clickButton (box, "OK");
        });

        row.show();
        EXPECT_EQ (title, "");
        EXPECT_EQ (message, row.expected);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

// A component of this kind anywhere inside the window, and a button by its text.
template <typename Kind>
Kind* findInside (juce::Component& c, std::function<bool (Kind&)> wanted = nullptr)
{
    if (auto* found = dynamic_cast<Kind*> (&c); found != nullptr && (wanted == nullptr || wanted (*found)))
        return found;

    for (auto* child : c.getChildren())
        if (auto* found = findInside<Kind> (*child, wanted))
            return found;

    return nullptr;
}

juce::Button* buttonInside (juce::Component& window, const juce::String& text)
{
    return findInside<juce::Button> (window, [text] (juce::Button& b) { return b.getButtonText() == text; });
}

// Clicks the window's button with this text once it is enabled.
void clickWhenEnabled (DelayedCalls& delayed, juce::Component::SafePointer<juce::Component> window,
                       const juce::String& text, int triesLeft = 1000)
{
    auto* button = window != nullptr ? buttonInside (*window, text) : nullptr;

    if (button == nullptr)
        ADD_FAILURE() << "no button \"" << text << "\"";
    else if (button->isEnabled())
        clickOn (*window, *button);
    else if (triesLeft > 0)
        delayed.after (5, [&delayed, window, text, triesLeft] { clickWhenEnabled (delayed, window, text, triesLeft - 1); });
}

bool isChooser (juce::Component& c) { return dynamic_cast<juce::FileChooserDialogBox*> (&c) != nullptr; }

// Runs the action on the chooser once its list has read its folder.
void whenChooserHasListed (DelayedCalls& delayed, ModalAction action, int triesLeft = 1000)
{
    juce::MessageManager::callAsync ([&delayed, action, triesLeft]
    {
        auto* window = juce::Component::getCurrentlyModalComponent();
        auto* list = window != nullptr ? findInside<juce::FileListComponent> (*window) : nullptr;

        if (list != nullptr && list->getModel()->getNumRows() > 0)
            action (*window);
        else if (triesLeft > 0)
            delayed.after (5, [&delayed, action, triesLeft] { whenChooserHasListed (delayed, action, triesLeft - 1); });
        else
            ADD_FAILURE() << "the chooser listed nothing";
    });
}

// The file chooser's answer is the entry the user named, also one whose name
// starts with "~" (which JUCE's own chooser takes for a home folder).
TEST_F (JuceDialogs, ChoosersHandBackTheEntryNamed)
{
    TempHome home;
    const auto folder = FileNames::child (home.folder(), "~Bank");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = FileNames::child (folder, "~x.prm");
    ASSERT_TRUE (existing.replaceWithText ("x"));

    // A window that does not answer as it should is closed after a while,
    // so the test goes on to say what it answered.
    const auto closeLater = [this] (juce::Component& window)
    {
        juce::Component::SafePointer<juce::Component> safe (&window);
        delayed.after (10000, [safe] { if (safe != nullptr) safe->exitModalState (0); });
    };

    // Saved under a new name: the name it opened with.
    const auto fresh = FileNames::child (folder, "~new.prm");
    whenModalIsUp (isChooser, [closeLater] (juce::Component& window)
    {
        closeLater (window);
        auto* save = buttonInside (window, "Save");
        ASSERT_NE (save, nullptr);
        clickOn (window, *save);
    });
    EXPECT_EQ (service.chooseFileToSave ("Save preset", fresh, "*.prm").getFullPathName(), fresh.getFullPathName());

    // Opened from the list: the entry chosen there. The window takes its
    // button's state from the name box, whose change it hears in a message.
    whenChooserHasListed (delayed, [this, closeLater] (juce::Component& window)
    {
        closeLater (window);
        auto* list = findInside<juce::FileListComponent> (window);
        list->updateContent();
        list->selectRow (0);
        clickWhenEnabled (delayed, &window, "Open");
    });
    EXPECT_EQ (service.chooseFileToOpen ("Load preset", folder, "*.prm").getFullPathName(), existing.getFullPathName());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

// JUCE's chooser reads the home folder's name as it opens (HOME, unchecked),
// and its patched decoder reads bytes that are no UTF-8 as U+FFFD: with such
// a home both choosers open as usual and hand back the entry named.
TEST_F (JuceDialogs, ChoosersOpenWithAHomeNamedByBytesThatAreNoText)
{
    TempHome home;
    const auto folder = FileNames::child (home.folder(), "Bank");
    ASSERT_TRUE (folder.createDirectory());
    const auto fresh = FileNames::child (folder, "x.prm");

    // Also a home JUCE took for no path at all: one from "~" it asked for
    // again without end, a relative one it read from the working folder.
    const auto below = home.folder().getFullPathName().toStdString() + "/";

    for (const auto& odd : { below + "\x80" + std::string (150, 'a'), below + "ok\xc0\x80", below + "\xff",
                             below + "s\xed\xa0\x80", std::string ("~/x"), std::string ("x") })
    {
        SCOPED_TRACE (FileNames::escaped (odd.c_str()));
        ASSERT_EQ (::setenv ("HOME", odd.c_str(), 1), 0);

        for (const bool save : { false, true })
        {
            juce::String message;
            bool aChooserOpened = false;

            whenModalIsUp ([] (juce::Component&) { return true; }, [&] (juce::Component& window)
            {
                if (auto* box = dynamic_cast<juce::AlertWindow*> (&window))
                {
                    message = messageOf (*box);
                    clickButton (*box, "OK");
                }
                else if (isChooser (window))
                {
                    aChooserOpened = true;

                    if (auto* button = save ? buttonInside (window, "Save") : nullptr)
                        clickOn (window, *button);
                    else
                        window.exitModalState (0);
                }
                else
                {
                    window.exitModalState (0);
                }
            });

            const auto chosen = save ? service.chooseFileToSave ("Save preset", fresh, "*.prm")
                                     : service.chooseFileToOpen ("Load preset", folder, "*.prm");
            EXPECT_TRUE (aChooserOpened);
            EXPECT_EQ (message, juce::String());
            EXPECT_EQ (chosen.getFullPathName(), save ? fresh.getFullPathName() : juce::String());
        }
    }
}

// Tests that move the X server's own pointer and take the keyboard focus: the
// build runs the suites named so alone, as no other test may hold the focus
// or the pointer meanwhile.
class JuceDialogsRealPointer : public JuceDialogs {};

// A text prompt takes what is typed as soon as it opens: the keys go, as a
// person's do, to whichever part of the box holds the keyboard focus, which
// is the text field with its text selected, so that typing replaces it.
TEST_F (JuceDialogsRealPointer, TextPromptTakesTypedKeys)
{
    const auto key = [] (int code) { return juce::KeyPress (code); };
    const auto type = [] (juce::Component& box, const char* text)
    {
        for (auto* c = text; *c != 0; ++c)
            pressKey (box, juce::KeyPress (*c, {}, (juce::juce_wchar) *c));
    };

    struct Row
    {
        const char* name;
        AlertAction answer;
        juce::String expected;
    };

    const std::vector<Row> rows {
        { "typed over the text, Return", [=] (auto& box) { type (box, "pad 2"); pressKey (box, key (juce::KeyPress::returnKey)); }, "pad 2" },
        { "End, typed, Return",
          [=] (auto& box) { pressKey (box, key (juce::KeyPress::endKey)); type (box, "3"); pressKey (box, key (juce::KeyPress::returnKey)); },
          "123" },
        { "typed, then OK clicked", [=] (auto& box) { type (box, "x"); clickButton (box, "OK"); }, "x" },
        { "typed, then Escape", [=] (auto& box) { type (box, "x"); pressKey (box, key (juce::KeyPress::escapeKey)); }, "" },
        { "Return at once", [=] (auto& box) { pressKey (box, key (juce::KeyPress::returnKey)); }, "12" },
        { "Escape at once", [=] (auto& box) { pressKey (box, key (juce::KeyPress::escapeKey)); }, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        bool fieldHadTheKeyboard = false;

        whenAlertIsUp ([&] (juce::AlertWindow& box)
        {
            auto* field = box.getTextEditor ("text");
            ASSERT_NE (field, nullptr);
            fieldHadTheKeyboard = field->hasKeyboardFocus (false);
            row.answer (box);
        });

        EXPECT_EQ (InputBox ("New preset", "Enter a name", "12"), row.expected);
        EXPECT_TRUE (fieldHadTheKeyboard) << "the keyboard was on "
                                          << (juce::Component::getCurrentlyFocusedComponent() != nullptr ? "another part" : "nothing");
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

// The knobs' parameter menu and the image menus go through this: the real
// JUCE menu window, answered with keys and a click as a person would.
TEST_F (JuceDialogsRealPointer, PopupMenuReturnsTheChosenItem)
{
    juce::PopupMenu menu;
    menu.addItem (7, "Volume", false); // a caption, not a choice
    menu.addSeparator();
    menu.addItem (11, "Set to default");
    menu.addItem (12, "Set to minimum", true, true);
    menu.addItem (13, "Latch to MIDI");

    juce::Component anchor;
    anchor.setBounds (100, 100, 80, 30);
    anchor.addToDesktop (0);
    anchor.setVisible (true);

    struct Row
    {
        const char* name;
        juce::Component* target;
        ModalAction answer;
        int expected;
    };


    // Points at the item, presses and releases as a person would. The menu
    // follows the server's pointer and buttons on a timer of its own (20 times
    // a second), not the events it is sent, so each step waits for turns of
    // the message thread rather than for time: on a loaded machine time can
    // pass while that thread does not run at all, and a press and release that
    // the menu's timer never sees apart are no click. This timer runs on the
    // same thread as the menu's; ten of its turns leave the menu at least two
    // of its own. The press counts from when JUCE has taken it in.
    struct Clicker final : juce::Timer
    {
        void timerCallback() override
        {
            // The press goes where the server has the pointer: not before
            // it has the menu's window there.
            if (step == 1 && ! (sawWindow = pointer->isOverWindow (menuWindow)) && ++turnsWaitingForWindow < 500)
                return;

            if (step == 2 && ! (sawPress = juce::ModifierKeys::currentModifiers.isLeftButtonDown()) && ++turnsWaitingForPress < 500)
                return;

            if (++turns < turnsPerStep)
                return;

            turns = 0;
            if (step == 0)
                pointer->moveTo (target);
            else if (step == 1)
                pointer->press();
            else if (step == 2)
            {
                pointer->release();
                startNudging();
            }
            else if (menu == nullptr)
            {
                menuClosed = true;
                stopTimer();
            }
            ++step;
        }

        // JUCE asks the server where the pointer is on its timers; a release
        // that arrives during such a round trip is kept in Xlib's queue, and
        // JUCE, which waits on the connection's socket, takes it in only with
        // the next event. A hand on a mouse always sends one. Here a pointer
        // of its own moves a pixel within the item and back, from a thread at
        // uneven times so that the moves do not keep falling into the round
        // trips of timers that run beside this one, until the menu has closed.
        void startNudging()
        {
            if (nudger.joinable())
                return;

            const auto here = RealPointer::physicalPosition (target);
            nudger = std::thread ([this, here]
            {
                RealPointer own;
                juce::Random random (1);
                for (int i = 0; ! menuClosed && i < 200; ++i)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (30 + random.nextInt (70)));
                    own.moveToPhysical (here + juce::Point<int> ((i + 1) % 2, 0));
                }
            });
        }

        ~Clicker() override
        {
            stopTimer();
            menuClosed = true;
            if (nudger.joinable())
                nudger.join();
        }

        std::thread nudger;
        std::atomic<bool> menuClosed { false };
        const int turnsPerStep = 10;
        std::shared_ptr<RealPointer> pointer;
        juce::Point<int> target;
        void* menuWindow = nullptr;
        juce::Component::SafePointer<juce::Component> menu;
        int step = 0, turns = 0, turnsWaitingForWindow = 0, turnsWaitingForPress = 0;
        bool sawWindow = false, sawPress = false;
    };
    auto clicker = std::make_shared<Clicker>();

    // A click the menu has not taken after a few seconds is given again from
    // the start, twice at most: on a busy display the menu now and then misses
    // one. One that never takes fails the test, and the menu is closed rather
    // than left to hang it.
    struct Retry final : juce::Timer
    {
        void timerCallback() override
        {
            if (menuWindow == nullptr)
            {
                stopTimer();
                return;
            }

            // What the missed click met, for the log.
            std::cerr << "-- the menu did not take click " << attempts + 1 << " (step " << clicker->step
                      << ", its window under the pointer: " << (clicker->sawWindow ? "yes" : "no")
                      << ", press taken in by JUCE: " << (clicker->sawPress ? "yes" : "no") << ")\n";

            if (++attempts < 3)
            {
                clicker->step = clicker->turns = clicker->turnsWaitingForWindow = clicker->turnsWaitingForPress = 0;
                clicker->pointer->release();
                clicker->pointer->moveTo (clicker->target + juce::Point<int> (0, 3));
                clicker->startTimer (20);
                return;
            }

            stopTimer();
            ADD_FAILURE() << "three clicks did not close the menu";
            pressKey (*menuWindow, juce::KeyPress (juce::KeyPress::escapeKey));
        }

        std::shared_ptr<Clicker> clicker;
        juce::Component::SafePointer<juce::Component> menuWindow;
        int attempts = 0;
    };
    auto retry = std::make_shared<Retry>();
    retry->clicker = clicker;

    const auto key = [] (int code) { return juce::KeyPress (code); };
    const std::vector<Row> rows {
        { "down, Return: the first choice, the caption skipped", &anchor,
          [key] (auto& w) { pressKey (w, key (juce::KeyPress::downKey)); pressKey (w, key (juce::KeyPress::returnKey)); },
          11 },
        { "down three times, Return", nullptr,
          [key] (auto& w)
          {
              for (int i = 0; i < 3; ++i)
                  pressKey (w, key (juce::KeyPress::downKey));
              pressKey (w, key (juce::KeyPress::returnKey));
          },
          13 },
        { "Escape", &anchor, [key] (auto& w) { pressKey (w, key (juce::KeyPress::escapeKey)); }, 0 },
        { "a click on the third item", &anchor,
          [retry, clicker] (auto& w)
          {
              // The items are the window's children in menu order, the
              // separator among them; pick the one with the tallest
              // neighbours' order by position instead of trusting indices.
              std::vector<juce::Component*> items;
              for (auto* c : w.getChildren())
                  if (c->isVisible() && c->getHeight() > 12)
                      items.push_back (c);
              std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
              ASSERT_EQ (items.size(), 4u) << "caption and three choices";

              // The menu also closes itself once the application has lost
              // the focus, and this display has no window manager to give
              // it any.
              auto* peer = w.getPeer();
              ASSERT_NE (peer, nullptr);
              peer->grabFocus();
              clicker->pointer = std::make_shared<RealPointer>();
              ASSERT_TRUE (clicker->pointer->isAvailable()) << "the X server has no XTEST extension";
              clicker->target = items[2]->getScreenBounds().getCentre();
              clicker->menuWindow = peer->getNativeHandle();
              clicker->menu = &w;
              clicker->pointer->moveTo (clicker->target + juce::Point<int> (0, 3));
              clicker->startTimer (20);

              retry->menuWindow = juce::Component::SafePointer<juce::Component> (&w);
              retry->startTimer (5000);
          },
          12 },
    };

    JuceDialogService& dialogs = service;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        whenMenuIsUp (row.answer);
        EXPECT_EQ (dialogs.showPopupMenu (menu, row.target), row.expected);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}
} // namespace
