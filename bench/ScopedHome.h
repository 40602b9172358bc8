#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Points HOME at an existing folder (and clears the XDG variables) for as long
// as it lives, then puts back what was there. For a prepared home that
// outlives any one benchmark; TempHome makes a fresh one instead.
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& folder)
    {
        if (const char* h = std::getenv ("HOME"))
        {
            hadHome = true;
            previousHome = h;
        }

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DATA_HOME");
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedHome()
    {
        if (hadHome)
            setenv ("HOME", previousHome.c_str(), 1);
        else
            unsetenv ("HOME");
    }

private:
    std::string previousHome;   // as bytes, put back as they were
    bool hadHome = false;
    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};
