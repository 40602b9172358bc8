// Placeholder entry point until the application object lands.
#include <juce_gui_basics/juce_gui_basics.h>

class StandaloneFilterApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Kaleon"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    void initialise (const juce::String&) override { quit(); }
    void shutdown() override {}
};

START_JUCE_APPLICATION (StandaloneFilterApp)
