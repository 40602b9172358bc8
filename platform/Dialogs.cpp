/*
 * Turns plain function calls into DialogService calls. Notices pass through showOnMessageThread,
 * which shows, posts or prints them depending on the calling thread and on whether a message
 * manager exists. The questions and the restart notice call the service directly, so they must
 * already be on the message thread. A posted notice looks up its service when it is shown, not
 * when it is requested.
 */
#include "platform/Dialogs.h"
#include "platform/DialogService.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
    // Shows a box at once on the message thread; from any other thread posts it
    // there and returns, so a worker never waits on the message thread.
    void showOnMessageThread (const juce::String& text, std::function<void()> show)
    {
        // Creating the manager here would make the calling thread, perhaps a worker, the message
        // thread.
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (messageManager == nullptr)
        {
            // Nothing can show a box before the message loop exists; keep the text.
            std::fprintf (stderr, "%s\n", text.toRawUTF8());
            return;
        }

        if (messageManager->isThisTheMessageThread())
            show();
        else
            juce::MessageManager::callAsync (std::move (show));
    }
}

void MessageString (const juce::String& text)
{
    // The text is captured by copy because a posted box can run after the caller's string is gone.
    showOnMessageThread (text, [text] { DialogService::get().showMessage ({}, text); });
}

void WarningAlert (const juce::String& title, const juce::String& message)
{
    // Only the message is handed over as text to print, so without a message manager the title is
    // lost.
    showOnMessageThread (message, [title, message] { DialogService::get().showWarning (title, message); });
}

void MessageStringWithoutWaiting (const juce::String& text)
{
    showOnMessageThread (text, [text] { DialogService::get().showMessageWithoutWaiting ({}, text, false); });
}

void WarningAlertWithoutWaiting (const juce::String& title, const juce::String& message)
{
    showOnMessageThread (message, [title, message] { DialogService::get().showMessageWithoutWaiting (title, message, true); });
}

void MessageUnusableName (const juce::String& what, const juce::String& name)
{
    MessageString (what + " name \"" + name
                   + "\" cannot be used: it must be one plain name, not empty, \".\", \"..\""
                     " or holding a slash. Please select another name");
}

bool MessageStringCancel (const juce::String& message)
{
    return DialogService::get().askOkCancel ({}, message);
}

juce::String InputBox (const juce::String& title, const juce::String& message, const juce::String& initialText)
{
    // The service edits this copy. An empty result can mean Cancel or "OK" on an empty box.
    auto text = initialText;

    if (DialogService::get().askForText (title, message, text))
        return text;

    return {};
}

// A const at namespace scope is private to its source file by default; the header's extern
// declaration makes this one linkable elsewhere.
const char* const restartNoticeText = "Please exit Kaleon and start again to use new window size";

void MessageBox (const char*)
{
    DialogService::get().showMessage ({}, restartNoticeText);
}
