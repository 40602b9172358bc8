#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "support/TempHome.h"

// The benchmarks that host instruments and build processors need JUCE's
// message thread set up, as a host has it, and a HOME of their own so that
// nothing reaches the real user's folders. (Defining main here keeps the
// library's own runner, and the test runner in the support library, out.)
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TempHome home;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
