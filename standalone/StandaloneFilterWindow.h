#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/StartNotices.h"
#include "standalone/StandalonePluginHolder.h"

#include <memory>

class myLabel2;

// The application's one window: its own title bar with the "File" and
// "Audio Setup" buttons, the session-name and device-name labels, and the
// processor's editor as content. It owns the holder, and with it the whole
// engine, for its lifetime.
class StandaloneFilterWindow : public juce::DocumentWindow,
                               public juce::Button::Listener,
                               public juce::ChangeListener
{
public:
    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                            StandalonePluginHolder::DeviceTypeSetup deviceTypeSetup = {});
    ~StandaloneFilterWindow() override;

    void resized() override;
    void broughtToFront() override;
    void closeButtonPressed() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    // The File menu: shows it under the File button and runs the chosen command.
    void runFileMenu();

    // Replaces the processor by a new one in its default state, with a new
    // editor; the devices keep running.
    void resetToDefault();

    // Deletes the editor, when the content is one.
    void releaseEditor();

    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    // The settings dialog while it is open: it works on the holder's device
    // manager, so it goes before the holder.
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;
    juce::TextButton fileButton, setupButton;
    std::unique_ptr<myLabel2> deviceNameLabel, sessionNameLabel;

    enum MenuIds { saveSessionId = 1, loadSessionId = 2, resetId = 3 };

private:
    // What the start has to tell (a damaged file set aside) waits until the
    // window is on screen: a box shown before it would open under it.
    StartNotices::Hold startNotices;

    void showEditor();
    void placeOnScreen();
    void showCurrentDeviceName();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};
