#pragma once

namespace juce
{
class Component;
}

namespace testing_support
{

// Where a window on the desktop lies among the X server's top-level windows,
// counted from the bottom of the stack: a higher number lies above a lower
// one. -1 while it is not mapped and viewable (or without a display). Asked
// of the server over a connection of its own, so it sees what the server
// shows, not what JUCE has asked for.
int stackingPosition (juce::Component& window);

} // namespace testing_support
