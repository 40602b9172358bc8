#pragma once

#include <juce_core/juce_core.h>

class StandalonePluginHolder;

// "Save session" and "Load session" of the main window's File menu, working on
// the holder's device manager, processor and play head. Choosers and error
// boxes go through DialogService.
class SessionCommands
{
public:
    explicit SessionCommands (StandalonePluginHolder& holder);

    // Asks for a file and writes the session there. A write that fails is
    // reported, and the session name stays what it was.
    void save();

    // Asks for a file and applies the session in it: the device state, the
    // processor's state and the tempo, each on its own. A file that is no
    // session file at all is reported and nothing of it is applied.
    void load();

private:
    // Where the choosers open. Nothing is made for them.
    juce::File chooserStart() const;

    StandalonePluginHolder& holder;
};
