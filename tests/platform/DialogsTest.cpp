/*
 * Runs the dialog helpers against a scripted service that records each box and supplies queued
 * answers, so the tests can check both what was shown and what the caller got back.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "platform/Dialogs.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

TEST (Dialogs, HelpersGoThroughTheInstalledService)
{
    ScriptedDialogs dialogs;

    MessageString ("restoring chunk too short");
    dialogs.queueOkCancel (false);
    EXPECT_FALSE (MessageStringCancel ("Delete?"));
    EXPECT_TRUE (MessageStringCancel ("Again?"));   // nothing queued: "OK"

    dialogs.queueText ("My Preset");
    EXPECT_EQ (InputBox ("Name", "Enter a name", "old"), "My Preset");
    dialogs.queueTextCancel();
    EXPECT_EQ (InputBox ("Name", "Enter a name", "old"), "");
    // With no answer queued the initial text comes back, whereas the queued cancel above gives an
    // empty string.
    EXPECT_EQ (InputBox ("Name", "Enter a name", "kept"), "kept");

    // One message, two OK/Cancel boxes and three inputs make six, so index 3 is the first input.
    ASSERT_EQ (dialogs.shown().size(), 6u);
    EXPECT_EQ (dialogs.shown()[0].kind, ScriptedDialogs::Kind::message);
    EXPECT_EQ (dialogs.shown()[0].title, "");
    EXPECT_EQ (dialogs.shown()[0].message, "restoring chunk too short");
    EXPECT_EQ (dialogs.shown()[1].kind, ScriptedDialogs::Kind::okCancel);
    EXPECT_EQ (dialogs.shown()[3].title, "Name");
}

TEST (Dialogs, RestartNoticeIgnoresItsArgument)
{
    ScriptedDialogs dialogs;

    // The cast lets the list deduce one element type, which a bare nullptr beside string literals
    // would prevent.
    for (const char* argument : { (const char*) nullptr, "", "Window size 200%" })
        MessageBox (argument);

    EXPECT_EQ (dialogs.messages(), juce::StringArray ({ restartNoticeText, restartNoticeText, restartNoticeText }));
}

TEST (Dialogs, MessageStringFromAnotherThreadIsPostedToTheMessageThread)
{
    ScriptedDialogs dialogs;
    std::atomic<bool> returned { false };
    std::atomic<bool> shownOnCaller { false };

    std::thread worker ([&] {
        MessageString ("Cant load plugin Tarvel");
        shownOnCaller = ! dialogs.shown().empty();
        returned = true;
    });
    // Joining before the message loop runs means a helper that waited for this thread would hang
    // here.
    worker.join();

    EXPECT_TRUE (returned);
    EXPECT_FALSE (shownOnCaller);   // the worker never waited for the box

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! dialogs.shown().empty(); }));
    EXPECT_EQ (dialogs.messages(), juce::StringArray { "Cant load plugin Tarvel" });
}
