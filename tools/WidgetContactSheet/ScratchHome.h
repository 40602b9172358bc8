#pragma once

#include <juce_core/juce_core.h>

// Points HOME at a fresh empty folder (and clears the XDG folder variables)
// for as long as it lives, then deletes the folder. The processor writes its
// settings, default bank and preset under HOME; drawing the widgets must not
// leave any of that in the real user's folders.
class ScratchHome
{
public:
    ScratchHome();
    ~ScratchHome();

    const juce::File& folder() const { return home; }

private:
    juce::File home;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (ScratchHome)
};
