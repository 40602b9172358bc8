#pragma once

#include <functional>

// Runs the message loop of the calling (message) thread until the condition
// holds or the time runs out; returns whether the condition held.
bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMs = 5000);

// Runs the message loop for the given time.
void runMessageLoopFor (int milliseconds);
