#pragma once

#include "platform/DialogService.h"

#include <deque>
#include <vector>

// A DialogService for tests: records every dialog and answers from a script.
// Questions answer "OK" and prompts answer with their initial text unless an
// answer was queued. While it lives it replaces the real dialogs.
class ScriptedDialogs final : public DialogService
{
public:
    enum class Kind { message, warning, okCancel, text };

    struct Shown
    {
        Kind kind;
        juce::String title, message;
        juce::String initialText; // what a prompt held when it opened
    };

    ScriptedDialogs();

    void queueOkCancel (bool answer)         { okCancelAnswers.push_back (answer); }
    void queueText (const juce::String& text) { textAnswers.push_back ({ true, text }); }
    void queueTextCancel()                    { textAnswers.push_back ({ false, {} }); }

    const std::vector<Shown>& shown() const   { return dialogs; }
    juce::StringArray messages() const;       // the texts of the message boxes, in order
    juce::StringArray warnings() const;       // the texts of the warning boxes, in order
    void clear()                              { dialogs.clear(); }

    void showMessage (const juce::String& title, const juce::String& message) override;
    void showWarning (const juce::String& title, const juce::String& message) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askForText (const juce::String& title, const juce::String& message, juce::String& text) override;

private:
    std::vector<Shown> dialogs;
    std::deque<bool> okCancelAnswers;
    std::deque<std::pair<bool, juce::String>> textAnswers;
    DialogService::ScopedOverride installed;
};
