#pragma once

#include "params/SharedGlobals.h"

// The audio settings that every processor shares, put back as they were when
// a test ends; `zeroed` also clears them for the test, as before any device
// has opened.
class SavedDeviceSetup
{
public:
    enum Mode { kept, zeroed };

    explicit SavedDeviceSetup (Mode mode)
        : sampleRate (deviceSetup.sampleRate), bufferSize (deviceSetup.bufferSize)
    {
        if (mode == zeroed)
        {
            deviceSetup.sampleRate = 0.0;
            deviceSetup.bufferSize = 0;
        }
    }

    ~SavedDeviceSetup()
    {
        deviceSetup.sampleRate = sampleRate;
        deviceSetup.bufferSize = bufferSize;
    }

    SavedDeviceSetup (const SavedDeviceSetup&) = delete;
    SavedDeviceSetup& operator= (const SavedDeviceSetup&) = delete;

private:
    const double sampleRate;
    const int bufferSize;
};
