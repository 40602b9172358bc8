#include "support/ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs() : installed (*this) {}

juce::StringArray ScriptedDialogs::messages() const
{
    juce::StringArray result;

    for (auto& d : dialogs)
        if (d.kind == Kind::message)
            result.add (d.message);

    return result;
}

void ScriptedDialogs::showMessage (const juce::String& title, const juce::String& message)
{
    dialogs.push_back ({ Kind::message, title, message });
}

bool ScriptedDialogs::askOkCancel (const juce::String& title, const juce::String& message)
{
    dialogs.push_back ({ Kind::okCancel, title, message });

    if (okCancelAnswers.empty())
        return true;

    auto answer = okCancelAnswers.front();
    okCancelAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::askForText (const juce::String& title, const juce::String& message, juce::String& text)
{
    dialogs.push_back ({ Kind::text, title, message });

    if (textAnswers.empty())
        return true;

    auto [ok, answer] = textAnswers.front();
    textAnswers.pop_front();

    if (ok)
        text = answer;

    return ok;
}
