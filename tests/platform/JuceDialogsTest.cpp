#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/Dialogs.h"
#include "platform/JuceDialogService.h"
#include "support/XErrors.h"

#include <functional>
#include <vector>

// The dialog helpers on the real JUCE windows: each box runs its own modal
// loop, and the user's answer arrives as key presses through the window's peer
// and clicks on its buttons, posted before the box opens and delivered by the
// box's own loop.

namespace
{
using AlertAction = std::function<void (juce::AlertWindow&)>;

// Runs the action on the alert box once it is up and modal, and once the
// messages its construction posted have been delivered, as they have by the
// time a person answers: the text box's own contents arrive that way, and an
// edit made before them would be overwritten.
void whenAlertIsUp (AlertAction action, int triesLeft = 200)
{
    juce::MessageManager::callAsync ([action, triesLeft]
    {
        if (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr)
        {
            juce::MessageManager::callAsync ([action]
            {
                if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
                    action (*box);
            });
        }
        else if (triesLeft > 0)
        {
            whenAlertIsUp (action, triesLeft - 1);
        }
        else
        {
            ADD_FAILURE() << "no alert box came up";
        }
    });
}

// The box's message, as it tells screen readers: its title, ". " and the text.
juce::String messageOf (const juce::AlertWindow& box)
{
    return box.getDescription().substring (box.getName().length() + 2);
}

void pressKey (juce::AlertWindow& box, const juce::KeyPress& key)
{
    ASSERT_NE (box.getPeer(), nullptr);
    box.getPeer()->handleKeyPress (key);
}

// A left click at the centre of the box's button with this text, through the peer.
void clickButton (juce::AlertWindow& box, const juce::String& text)
{
    juce::Button* button = nullptr;

    for (auto* child : box.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            button = b;

    ASSERT_NE (button, nullptr) << "no button \"" << text << "\"";
    auto* peer = box.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto at = box.getLocalPoint (button, button->getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource;
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            Source::defaultPressure, Source::defaultOrientation, now);
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys(),
                            Source::defaultPressure, Source::defaultOrientation, now + 20);
}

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
} // namespace
