#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "support/TempHome.h"

// Every test binary runs with the JUCE message loop set up and HOME pointing at
// a throw-away folder; tests that need a clean folder of their own make one more.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    TempHome home;
    return RUN_ALL_TESTS();
}
