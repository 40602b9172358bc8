#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pictures of the kit's two kinds of popup window, drawn by the installed
// look and feel: an opened popup menu and an alert box. Both are the real
// JUCE windows, put on the desktop (an X display is needed) and captured
// without running them modally; neither is ever shown to anyone for long.
class PopupWindowSnapshots
{
public:
    // Opens the menu at the top left of the screen, one item highlighted as
    // if the pointer were on it, captures the menu window and closes it again.
    // Gives an invalid image when no menu window appeared.
    static juce::Image openedMenu (const juce::PopupMenu& menu, int highlightedItemId);

    // An alert box made by the look and feel, as a message box would make it,
    // captured at the size the look and feel gave it.
    static juce::Image alertBox (juce::LookAndFeel& look, const juce::String& title, const juce::String& message,
                                 const juce::String& button1, const juce::String& button2,
                                 juce::MessageBoxIconType icon);

    static juce::Image snapshotOf (juce::Component& component);

private:
    static juce::Component* findMenuWindow();
};
