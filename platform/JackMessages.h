#pragma once

// libjack prints each failed attempt to reach a JACK server on the terminal
// ("Cannot connect to server socket ..."). JUCE asks for a server at every
// device scan, so the application started without one would fill the terminal
// with those lines though it runs fine on another device. Called before the
// first scan, this hands libjack a handler that drops its error and info
// messages; JUCE puts its own error handler in place once a client connects.
// Does nothing when libjack is not installed.
void quietenJackConnectionMessages();
