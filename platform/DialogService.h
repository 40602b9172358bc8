#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
class PopupMenu;
}

// Every dialog that Kaleon raises goes through this interface. The application
// uses the JUCE implementation; tests install a scripted double, so that the
// logic behind a dialog runs without a display.
//
// All calls are made on the message thread and, except the one that says so,
// are modal: they return when the user has answered.
class DialogService
{
public:
    virtual ~DialogService() = default;

    // A message box with no icon and the single button "OK".
    virtual void showMessage (const juce::String& title, const juce::String& message) = 0;

    // The same with a warning icon, for failures.
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;

    // The same boxes (a warning when warning is true), shown without waiting:
    // the call returns at once and runs no modal loop, so a host's call or a
    // timer that reports a failure is never entered again while the box is
    // up. The default shows the waiting box; a service that can do better
    // overrides it.
    virtual void showMessageWithoutWaiting (const juce::String& title, const juce::String& message, bool warning);

    // A question with the buttons "OK" and "Cancel"; true only for "OK".
    virtual bool askOkCancel (const juce::String& title, const juce::String& message) = 0;

    // A text prompt with the buttons "OK" and "Cancel". Returns true for "OK" and
    // leaves the answer in text; on "Cancel" text is left as it was.
    virtual bool askForText (const juce::String& title, const juce::String& message, juce::String& text) = 0;

    // A popup menu: under target when one is given, else at the mouse. Returns
    // the chosen item's id, 0 when the menu was closed without a choice. A
    // service that shows no menus answers 0.
    virtual int showPopupMenu (const juce::PopupMenu& menu, juce::Component* target);

    // A file chooser for one existing file matching the pattern ("*.prm"),
    // opening at initial. Returns the chosen file, or an invalid File when the
    // chooser was cancelled. A service that shows no choosers answers cancel.
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                         const juce::String& pattern);

    // The same for a name to write. The chooser asks nothing about a file
    // that is there already: the name it answers may not be the file that is
    // written, so the caller asks about that one (SaveChooser).
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& initial,
                                         const juce::String& pattern);

    // Opens a web page in the user's default browser (xdg-open on Linux; no
    // shell is involved). A service that opens nothing ignores it.
    virtual void openWebPage (const juce::URL& page);

    // The service in use: the installed one; when none is, the JUCE one, or
    // where no display can be reached the one that writes to standard error
    // (StandardErrorDialogService).
    static DialogService& get();

    // Installs a service (not owned) for as long as the returned guard lives.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (DialogService& replacement);
        ~ScopedOverride();

    private:
        DialogService* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};
