#pragma once

#include <juce_core/juce_core.h>

#include <string>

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
    std::string previousHome;   // as bytes: a HOME that is no UTF-8 is put back as it was
    bool hadHome = false;
    JUCE_DECLARE_NON_COPYABLE (TempHome)
};
