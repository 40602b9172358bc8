#pragma once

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
    // processor's state and the tempo. A file that cannot be read or holds a
    // damaged value is reported and nothing of it is applied.
    void load();

private:
    void openSessionsFolder();

    StandalonePluginHolder& holder;
};
