#include "standalone/AudioSettingsLauncher.h"

#include "standalone/juce_AudioDeviceSelectorComponent1.h"

namespace
{
    // The application's processor always plays one stereo pair.
    constexpr int applicationOutputChannels = 2;
}

juce::DialogWindow* showAudioSettingsDialog (juce::AudioDeviceManager& manager, juce::Component* parent)
{
    // The dialog opens in the middle of the screen, not over the window.
    juce::ignoreUnused (parent);

    auto selector = std::make_unique<AudioDeviceSelectorComponent1> (manager, applicationOutputChannels);
    selector->setName ("AudioDeviceSelectorComponent");
    selector->setSize (500, 450);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("Audio-MIDI Settings");
    options.dialogBackgroundColour = juce::Colour (0xFF282828);
    options.content.setOwned (selector.release());
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    return options.launchAsync();
}
