#pragma once

#include <juce_core/juce_core.h>

// Points HOME at a fresh empty folder (and clears the XDG variables) for as long
// as it lives, so nothing a test does reaches the real user's folders.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    const juce::File& folder() const { return home; }

private:
    juce::File home;
    juce::String previousHome;
    bool hadHome = false;
    JUCE_DECLARE_NON_COPYABLE (TempHome)
};
