#include "standalone/KaleonAppApplication.h"

#include "platform/DisplayConnection.h"
#include "platform/KaleonFolders.h"
#include "standalone/QuitSignalWatcher.h"
#include "standalone/StandaloneFilterWindow.h"

#include <cstdio>
#include <cstdlib>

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
    // First of all, before the display is opened (JUCE then runs gsettings)
    // or an instrument is loaded: what the application starts or hosts
    // finds the home Kaleon uses through HOME.
    KaleonFolders::putHomeInEnvironment();

    // The application is its window: without a display there is nothing it
    // can do, and JUCE would crash placing the window. It says so and ends
    // before anything is read or written.
    if (! DisplayConnection::isAvailable())
    {
        // The variable's bytes as they stand: they need not be UTF-8.
        if (const char* display = std::getenv ("DISPLAY"); display != nullptr && *display != 0)
            std::fprintf (stderr, "Kaleon cannot start: no X display can be reached at DISPLAY=\"%s\".\n", display);
        else
            std::fprintf (stderr, "Kaleon cannot start: no X display can be reached (DISPLAY is not set).\n");

        setApplicationReturnValue (1);
        quit();
        return;
    }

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
