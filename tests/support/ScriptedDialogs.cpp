/*
 * Stands in for the program's dialogs during a test: a call is recorded in `dialogs` and returns
 * at once with a scripted answer, so nothing waits for a user. Answers are taken from the front of
 * a queue per kind of question, which means they match calls by order and not by title. Both file
 * choosers draw on one queue. Recording comes before the answer is looked up, so a call with
 * nothing queued still shows in the record.
 */
#include "support/ScriptedDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

// `installed` is the last member declared, so the records and queues exist before the override is
// set up and are destroyed only after it has gone.
ScriptedDialogs::ScriptedDialogs() : installed (*this) {}

static juce::StringArray textsOf (const std::vector<ScriptedDialogs::Shown>& dialogs, ScriptedDialogs::Kind kind)
{
    juce::StringArray result;

    for (auto& d : dialogs)
        if (d.kind == kind)
            result.add (d.message);

    return result;
}

juce::StringArray ScriptedDialogs::messages() const { return textsOf (dialogs, Kind::message); }
juce::StringArray ScriptedDialogs::warnings() const { return textsOf (dialogs, Kind::warning); }

void ScriptedDialogs::showMessage (const juce::String& title, const juce::String& message)
{
    dialogs.push_back ({ Kind::message, title, message });
}

void ScriptedDialogs::showWarning (const juce::String& title, const juce::String& message)
{
    dialogs.push_back ({ Kind::warning, title, message });
}

void ScriptedDialogs::showMessageWithoutWaiting (const juce::String& title, const juce::String& message, bool warning)
{
    Shown box { warning ? Kind::warning : Kind::message, title, message };
    box.waited = false;
    dialogs.push_back (box);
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
    // Recorded before `text` can be overwritten, so initialText keeps what the prompt opened with.
    dialogs.push_back ({ Kind::text, title, message, text });

    // With nothing queued, `text` is left alone and the prompt counts as accepted as it stood.
    if (textAnswers.empty())
        return true;

    auto [ok, answer] = textAnswers.front();
    textAnswers.pop_front();

    // A queued cancel is still used up, but the caller's text stays unchanged.
    if (ok)
        text = answer;

    return ok;
}

int ScriptedDialogs::showPopupMenu (const juce::PopupMenu& menu, juce::Component* target)
{
    Shown shown { Kind::popupMenu, {}, {} };
    shown.menuHadTarget = target != nullptr;

    // True makes the iterator enter sub-menus: an item that has one is listed itself, then the
    // sub-menu's items follow it.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        shown.menuItems.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator });
    }

    dialogs.push_back (shown);
    menusShown.push_back (menu);

    if (menuAnswers.empty())
        return 0;

    auto answer = menuAnswers.front();
    menuAnswers.pop_front();
    return answer;
}

namespace
{
    // Takes the next queued file, or gives File(), which stands for a cancelled chooser, when the
    // queue is empty.
    juce::File nextFile (std::deque<juce::File>& answers)
    {
        if (answers.empty())
            return {};

        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
}

juce::File ScriptedDialogs::chooseFile (Kind kind, const juce::String& title, const juce::File& initial,
                                        const juce::String& pattern)
{
    Shown shown { kind, title, {} };
    shown.initialFile = initial;
    shown.pattern = pattern;
    dialogs.push_back (shown);
    return nextFile (fileAnswers);
}

juce::File ScriptedDialogs::chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                              const juce::String& pattern)
{
    return chooseFile (Kind::openFile, title, initial, pattern);
}

juce::File ScriptedDialogs::chooseFileToSave (const juce::String& title, const juce::File& initial,
                                              const juce::String& pattern)
{
    return chooseFile (Kind::saveFile, title, initial, pattern);
}

void ScriptedDialogs::openWebPage (const juce::URL& page)
{
    Shown shown { Kind::webPage, {}, {} };
    shown.page = page;
    dialogs.push_back (std::move (shown));
}
