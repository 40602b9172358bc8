#include "standalone/KaleonAppApplication.h"

#include "standalone/QuitSignalWatcher.h"
#include "standalone/StandaloneFilterWindow.h"

KaleonAppApplication::KaleonAppApplication() = default;

KaleonAppApplication::~KaleonAppApplication()
{
    quitSignals.reset();
    mainWindow.reset();
}

const juce::String KaleonAppApplication::getApplicationName()    { return "Kaleon"; }
const juce::String KaleonAppApplication::getApplicationVersion() { return "1.1.3"; }
bool KaleonAppApplication::moreThanOneInstanceAllowed()          { return true; }
void KaleonAppApplication::anotherInstanceStarted (const juce::String&) {}

void KaleonAppApplication::initialise (const juce::String&)
{
    mainWindow.reset();
    mainWindow = std::make_unique<StandaloneFilterWindow> (getApplicationName(), juce::Colours::lightgrey);
    mainWindow->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    mainWindow->setVisible (true);

    // A terminal's Ctrl-C or a service manager's stop quits like the close
    // button, so the settings are saved on the way out.
    quitSignals = std::make_unique<QuitSignalWatcher> ([this] { systemRequestedQuit(); });
}

void KaleonAppApplication::shutdown()
{
    quitSignals.reset();
    mainWindow.reset();
}

void KaleonAppApplication::systemRequestedQuit()
{
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
