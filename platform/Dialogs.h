#pragma once

#include <juce_core/juce_core.h>

// The dialog helpers that the engine and the editor call by name. They all go
// through DialogService, so tests can answer them.

// A modal message box with no icon, no title and "OK". Safe from any thread:
// on the message thread the box is shown at once and the call waits for it;
// from any other thread the box is posted to the message thread and the call
// returns at once, so a worker never waits on the message thread (which might
// itself be waiting on that worker).
void MessageString (const juce::String& text);

// A modal box with a warning icon, the title and the message; from any thread,
// as MessageString.
void WarningAlert (const juce::String& title, const juce::String& message);

// MessageString and WarningAlert shown without waiting, from any thread: the
// call never runs a modal loop (see DialogService::showMessageWithoutWaiting).
// The plug-in reports through these, as its calls come from a host.
void MessageStringWithoutWaiting (const juce::String& text);
void WarningAlertWithoutWaiting (const juce::String& title, const juce::String& message);

// An "OK"/"Cancel" question with no title; true only for "OK". Message thread only.
bool MessageStringCancel (const juce::String& message);

// The message that a name the user gave cannot be used for a file or folder
// of this kind ("Preset", "Folder", "Session", ...): what + " name \"" + name
// + "\" cannot be used: ..." and why. Shown as MessageString.
void MessageUnusableName (const juce::String& what, const juce::String& name);

// A text prompt with "OK" and "Cancel"; the typed text for "OK", else the empty
// text. Message thread only.
juce::String InputBox (const juce::String& title, const juce::String& message, const juce::String& initialText);

// The notice that a new window size takes effect after a restart: a modal
// message box with the fixed text. The argument is not read (the callers pass
// whatever their menu item held). Message thread only.
void MessageBox (const char* ignored = nullptr);

// The text MessageBox shows.
extern const char* const restartNoticeText;
