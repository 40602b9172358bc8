#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class StandaloneFilterWindow;
class QuitSignalWatcher;

// The standalone application: one main window, made at start and deleted at
// shutdown (which saves the settings). Quitting, by the system's quit
// command, the window's close button, SIGINT or SIGTERM, only stops the
// message loop; nothing asks before it.
class KaleonAppApplication : public juce::JUCEApplication
{
public:
    KaleonAppApplication();
    ~KaleonAppApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    std::unique_ptr<StandaloneFilterWindow> mainWindow;

private:
    std::unique_ptr<QuitSignalWatcher> quitSignals;
};
