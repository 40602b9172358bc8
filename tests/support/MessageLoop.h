#pragma once

#include <functional>

// Runs the message loop of the calling (message) thread until the condition
// holds or the time runs out; returns whether the condition held. The limit
// is generous: a passing test returns as soon as the condition holds, and a
// loaded machine must not fail one that is only slow.
bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMs = 60000);

// Delivers every message posted to the calling (message) thread before this
// call, and what those post in turn, a few rounds deep: what a test checks
// afterwards has seen every notification that was on its way, however busy
// the machine. Returns whether they all came within the limit. Timers are
// not messages already on their way: a test drives those by hand.
bool deliverQueuedMessages (int rounds = 3, int timeoutMs = 60000);

// Runs the message loop for the given time.
void runMessageLoopFor (int milliseconds);
