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

    // JUCE's window system is made under its own lock. When it cannot load
    // Xlib, open the display or find a visual it can draw with, it marks X
    // as missing and does not try again, and every window it would make is
    // one that crashes.
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr && windowSystem->isX11Available() && windowSystem->getDisplay() != nullptr;
}
