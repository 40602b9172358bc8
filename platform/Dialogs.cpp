#include "platform/Dialogs.h"
#include "platform/DialogService.h"

#include <juce_events/juce_events.h>

#include <cstdio>

void MessageString (const juce::String& text)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
    {
        // Nothing can show a box before the message loop exists; keep the text.
        std::fprintf (stderr, "%s\n", text.toRawUTF8());
        return;
    }

    if (messageManager->isThisTheMessageThread())
    {
        DialogService::get().showMessage ({}, text);
        return;
    }

    juce::MessageManager::callAsync ([text] { DialogService::get().showMessage ({}, text); });
}

bool MessageStringCancel (const juce::String& message)
{
    return DialogService::get().askOkCancel ({}, message);
}

juce::String InputBox (const juce::String& title, const juce::String& message, const juce::String& initialText)
{
    auto text = initialText;

    if (DialogService::get().askForText (title, message, text))
        return text;

    return {};
}
