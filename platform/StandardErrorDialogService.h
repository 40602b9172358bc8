#pragma once

#include "platform/DialogService.h"

// The dialogs where no window can be shown (no display): the text a box or a
// question would have shown goes to standard error, once, and nothing waits.
// A question answers "Cancel", a prompt is cancelled, a menu closes without
// a choice and a chooser is cancelled; a web page is not opened.
class StandardErrorDialogService final : public DialogService
{
public:
    void showMessage (const juce::String& title, const juce::String& message) override;
    void showWarning (const juce::String& title, const juce::String& message) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askForText (const juce::String& title, const juce::String& message, juce::String& text) override;
};
