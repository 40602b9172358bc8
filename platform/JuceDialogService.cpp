#include "platform/JuceDialogService.h"

#include "platform/ExactNameFileBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

void JuceDialogService::showMessage (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, title, message);
}

void JuceDialogService::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
}

void JuceDialogService::showMessageWithoutWaiting (const juce::String& title, const juce::String& message, bool warning)
{
    // The box deletes itself when it is closed; it holds no pointer to its caller.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (warning ? juce::MessageBoxIconType::WarningIcon
                                                             : juce::MessageBoxIconType::NoIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  nullptr);
}

bool JuceDialogService::askOkCancel (const juce::String& title, const juce::String& message)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::NoIcon, title, message,
                                               "OK", "Cancel", nullptr, nullptr);
}

bool JuceDialogService::askForText (const juce::String& title, const juce::String& message, juce::String& text)
{
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::NoIcon);
    window.addTextEditor ("text", text, {}, false);
    window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The keyboard goes to the text field whenever the box takes it (JUCE
    // puts its buttons first): what is typed replaces the text, which the
    // field selects as it takes the keyboard, and Return and Escape still
    // answer through the buttons' shortcuts, which the field passes on.
    for (auto* child : window.getChildren())
        child->setExplicitFocusOrder (child == window.getTextEditor ("text") ? 1 : 2);

    if (window.runModalLoop() == 0)
        return false;

    text = window.getTextEditorContents ("text");
    return true;
}

int JuceDialogService::showPopupMenu (const juce::PopupMenu& menu, juce::Component* target)
{
    auto options = juce::PopupMenu::Options();

    if (target != nullptr)
        options = options.withTargetComponent (target);

    auto shown = menu; // showing a menu is not a const operation
    return shown.showMenu (options);
}

namespace
{
    // JUCE's own chooser window, as juce::FileChooser shows it when asked for
    // no system dialog: on Linux there is none JUCE can rely on being
    // installed (zenity and kdialog are optional), and its own looks the same
    // on every desktop. Its browser lists and chooses every entry by its own
    // name (ExactNameFileBrowser), which juce::FileChooser's does not do for
    // a name starting with "~".
    juce::File chooseFile (const juce::String& title, const juce::File& initial, const juce::String& pattern,
                           int flags)
    {
        // The focus goes back where it was, as juce::FileChooser leaves it.
        const juce::WeakReference<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());

        const juce::WildcardFileFilter filter (pattern.containsNonWhitespaceChars() ? pattern : juce::String ("*"),
                                               {}, {});
        ExactNameFileBrowser browser (flags, initial, &filter);
        juce::FileChooserDialogBox box (title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
                                        browser.findColour (juce::AlertWindow::backgroundColourId), nullptr);

        const bool chosen = box.show() && browser.getNumSelectedFiles() > 0;

        if (focused != nullptr && focused->isShowing() && ! focused->isCurrentlyBlockedByAnotherModalComponent())
            focused->grabKeyboardFocus();

        return chosen ? browser.getSelectedFile (0) : juce::File();
    }
}

juce::File JuceDialogService::chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                                const juce::String& pattern)
{
    return chooseFile (title, initial, pattern,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
}

juce::File JuceDialogService::chooseFileToSave (const juce::String& title, const juce::File& initial,
                                                const juce::String& pattern)
{
    return chooseFile (title, initial, pattern,
                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);
}

void JuceDialogService::openWebPage (const juce::URL& page)
{
    page.launchInDefaultBrowser();
}
