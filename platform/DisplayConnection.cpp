#include "platform/DisplayConnection.h"

// The window system's class is declared only beside the Xlib headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

bool DisplayConnection::isAvailable()
{
    const char* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
        return false;

    // JUCE's window system is made under its own lock. When it cannot open
    // the display it holds no connection and does not try again, and every
    // window it would make is one that crashes.
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr && windowSystem->getDisplay() != nullptr;
}
