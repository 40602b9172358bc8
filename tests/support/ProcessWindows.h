#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support
{

// The mapped top-level windows that a process has put on the X display (JUCE
// marks each of its windows with _NET_WM_PID), by their titles, from the
// bottom of the stack to the top. Asked of the server over a connection of
// its own; empty without a display. A test that asks calls tolerateXErrors()
// first: a window of another process can go between the listing and the
// question about it.
std::vector<std::string> mappedWindowsOfProcess (pid_t process);

} // namespace testing_support
