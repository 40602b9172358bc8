#pragma once

#include "platform/DialogService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <vector>

// A DialogService for tests: records every dialog and answers from a script.
// Questions answer "OK" and prompts answer with their initial text unless an
// answer was queued. While it lives it replaces the real dialogs.
class ScriptedDialogs final : public DialogService
{
public:
    enum class Kind { message, warning, okCancel, text, popupMenu, openFile, saveFile, webPage };

    // One entry of a popup menu as it was shown.
    struct MenuItem
    {
        int id = 0;
        juce::String text;
        bool enabled = true, ticked = false, separator = false;
    };

    struct Shown
    {
        Kind kind;
        juce::String title, message;
        // Each member has its own initialiser: a record is built from its first
        // few members and the rest are set afterwards.
        juce::String initialText {};     // what a prompt held when it opened
        std::vector<MenuItem> menuItems {}; // a popup menu's entries, sub-menus flattened
        bool menuHadTarget = false;      // shown under a component rather than at the mouse
        juce::File initialFile {};       // where a file chooser opened
        juce::String pattern {};         // a file chooser's pattern
        juce::URL page {};               // a web page asked to open
        bool waited = true;              // false for a box shown without waiting
    };

    ScriptedDialogs();

    void queueOkCancel (bool answer)         { okCancelAnswers.push_back (answer); }
    void queueText (const juce::String& text) { textAnswers.push_back ({ true, text }); }
    void queueTextCancel()                    { textAnswers.push_back ({ false, {} }); }
    void queueMenuChoice (int itemId)         { menuAnswers.push_back (itemId); } // 0: closed without a choice
    void queueFile (const juce::File& file)   { fileAnswers.push_back (file); }    // File(): cancelled

    const std::vector<Shown>& shown() const   { return dialogs; }
    const std::vector<juce::PopupMenu>& menus() const { return menusShown; } // copies of the popup menus, in order
    juce::StringArray messages() const;       // the texts of the message boxes, in order
    juce::StringArray warnings() const;       // the texts of the warning boxes, in order
    void clear()                              { dialogs.clear(); menusShown.clear(); }

    void showMessage (const juce::String& title, const juce::String& message) override;
    void showWarning (const juce::String& title, const juce::String& message) override;
    void showMessageWithoutWaiting (const juce::String& title, const juce::String& message, bool warning) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    bool askForText (const juce::String& title, const juce::String& message, juce::String& text) override;
    int showPopupMenu (const juce::PopupMenu& menu, juce::Component* target) override; // 0 unless a choice was queued
    // Cancelled unless a file was queued. Like the real ones, they ask
    // nothing about a file that is there already.
    juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                 const juce::String& pattern) override;
    juce::File chooseFileToSave (const juce::String& title, const juce::File& initial,
                                 const juce::String& pattern) override;

    // Recorded, never opened.
    void openWebPage (const juce::URL& page) override;

private:
    juce::File chooseFile (Kind kind, const juce::String& title, const juce::File& initial,
                           const juce::String& pattern);

    std::vector<Shown> dialogs;
    std::vector<juce::PopupMenu> menusShown;
    std::deque<bool> okCancelAnswers;
    std::deque<std::pair<bool, juce::String>> textAnswers;
    std::deque<int> menuAnswers;
    std::deque<juce::File> fileAnswers;
    DialogService::ScopedOverride installed;
};
