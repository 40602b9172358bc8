/*
 * Shows messages, questions, menus and file choosers for callers of DialogService and keeps no
 * state between calls. Apart from showMessageWithoutWaiting and openWebPage, a call runs a modal
 * loop and returns once the user has answered.
 */
#pragma once

#include "platform/DialogService.h"

// The dialogs as real JUCE alert windows.
class JuceDialogService final : public DialogService
{
public:
    void showMessage (const juce::String& title, const juce::String& message) override;
    void showWarning (const juce::String& title, const juce::String& message) override;
    void showMessageWithoutWaiting (const juce::String& title, const juce::String& message, bool warning) override;
    bool askOkCancel (const juce::String& title, const juce::String& message) override;
    // `text` fills the field at first and is overwritten only on OK; Cancel or Escape returns
    // false and leaves it unchanged.
    bool askForText (const juce::String& title, const juce::String& message, juce::String& text) override;
    int showPopupMenu (const juce::PopupMenu& menu, juce::Component* target) override;
    // Cancelling gives an invalid File; a blank pattern is taken as "*".
    juce::File chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                 const juce::String& pattern) override;
    // Cancelling gives an invalid File here too, and no extension is added to the chosen name.
    juce::File chooseFileToSave (const juce::String& title, const juce::File& initial,
                                 const juce::String& pattern) override;
    void openWebPage (const juce::URL& page) override;
};
