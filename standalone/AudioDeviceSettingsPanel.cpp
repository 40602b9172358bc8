/*
 * Keeps one output box and up to two buttons in step with the device manager, whose state is what
 * counts: the controls are refreshed from it after a change message or a choice. A choice in the
 * box goes to the manager as a new setup, and the panel then shows whichever device is really
 * open, the chosen one or not. Construction makes no controls; they come with the first
 * updateAllControls, so layout, selection and clicks allow for null ones. Layout needs an
 * AudioDeviceSelectorComponent1 above the panel and ends by setting the panel's own height.
 */
#include "standalone/AudioDeviceSettingsPanel.h"

#include "platform/DialogService.h"
#include "standalone/juce_AudioDeviceSelectorComponent1.h"

juce::String getNoDeviceString()
{
    return "<< " + TRANS ("none") + " >>";
}

AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, juce::AudioDeviceManager& manager,
                                                    int outputChannelCount)
    : ioDeviceType (type), audioManager (manager), outputChannels (outputChannelCount)
{
    // A device type has to be scanned before its names and indexes may be asked for.
    ioDeviceType.scanForDevices();
    audioManager.addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    audioManager.removeChangeListener (this);
    resetButton.reset();
    controlPanelButton.reset();
    outputLabel.reset();
    outputBox.reset();
}

bool AudioDeviceSettingsPanel::openDeviceHasControlPanel() const
{
    auto* device = audioManager.getCurrentAudioDevice();
    return device != nullptr && device->hasControlPanel();
}

void AudioDeviceSettingsPanel::updateAllControls()
{
    // A type without separate inputs and outputs has one box for both directions, so it gets the
    // box even when no output channels are wanted.
    if (outputChannels > 0 || ! ioDeviceType.hasSeparateInputsAndOutputs())
    {
        if (outputBox == nullptr)
        {
            outputBox = std::make_unique<juce::ComboBox>();
            outputBox->addListener (this);
            addAndMakeVisible (outputBox.get());
            outputBox->setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
            outputBox->setColour (juce::ComboBox::textColourId, juce::Colours::lightgrey);

            outputLabel = std::make_unique<juce::Label> (juce::String(), ioDeviceType.hasSeparateInputsAndOutputs()
                                                                             ? TRANS ("Output:")
                                                                             : TRANS ("Device:"));
            outputLabel->attachToComponent (outputBox.get(), true);
        }

        addNamesToDeviceBox (*outputBox, false);
    }

    // Refilling the box has cleared its selection, so it is set again from the open device.
    selectOpenDevice();
    updateControlPanelButton();

    if (openDeviceHasControlPanel())
    {
        // The reset button is kept across refreshes, unlike the control panel button, which
        // updateControlPanelButton makes anew each time.
        if (resetButton == nullptr)
        {
            resetButton = std::make_unique<juce::TextButton> (TRANS ("Reset device"),
                TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
            addAndMakeVisible (resetButton.get());
            resetButton->addListener (this);
            resized();
        }
    }
    else
    {
        resetButton.reset();
    }

    sendLookAndFeelChange();
    resized();

    int lowest = 0;
    for (auto* child : getChildren())
        lowest = juce::jmax (lowest, child->getBottom());

    // Resizing runs the layout again, which settles the height the rows need.
    setSize (getWidth(), lowest + 4);
}

void AudioDeviceSettingsPanel::selectOpenDevice()
{
    if (outputBox == nullptr)
        return;

    // Item ids are list indexes plus one, as a combo box keeps 0 for no selection: the third
    // device, index 2, has id 3, and a device the type does not list, index -1, gives 0 and a
    // blank box. Notifications stay off, or merely showing the open device would run
    // comboBoxChanged and set it up again.
    if (auto* device = audioManager.getCurrentAudioDevice())
        outputBox->setSelectedId (ioDeviceType.getIndexOfDevice (device, false) + 1, juce::dontSendNotification);
    else
        outputBox->setSelectedId (-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    controlPanelButton.reset();

    if (openDeviceHasControlPanel())
    {
        controlPanelButton = std::make_unique<juce::TextButton> (TRANS ("Control panel"),
                                                                 TRANS ("Opens the device's own control panel"));
        addAndMakeVisible (controlPanelButton.get());
        controlPanelButton->addListener (this);
    }

    resized();
}

void AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& box, bool isInput)
{
    const auto names = ioDeviceType.getDeviceNames (isInput);
    box.clear (juce::dontSendNotification);

    // Device ids start at 1, so comboBoxChanged can tell this item by its negative id.
    if (names.isEmpty())
    {
        box.addItem (getNoDeviceString(), -1);
        box.setSelectedId (-1, juce::dontSendNotification);
        return;
    }

    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);
}

void AudioDeviceSettingsPanel::paint (juce::Graphics& g)
{
    auto* selector = findParentComponentOfClass<AudioDeviceSelectorComponent1>();

    if (selector == nullptr)
        return;

    // The same 35 and 60 percent as in resized, so the frame lines up with the output box: in a
    // panel 500 wide it starts at x 175 and is 300 wide.
    const auto x = juce::roundToInt (0.35f * (float) getWidth());
    const auto w = juce::roundToInt (0.6f * (float) getWidth());
    const auto h = juce::jmin (selector->lineHeight, 3000);

    g.setColour (juce::Colours::grey);
    g.drawRect (x, 2, w, h, 1);
    g.setColour (juce::Colours::black);
    g.fillRect (x + 1, 3, w - 2, h - 2);
}

// Places the controls from the top down, then fits the height to them. With a row height of 24 the
// gap is 6: the box takes 0 to 24, the button row starts at 48, and the panel becomes 78 high, or
// 48 without buttons. The closing setSize runs this method again when the height changes; that
// pass ends it, since the old height plays no part in the result.
void AudioDeviceSettingsPanel::resized()
{
    auto* selector = findParentComponentOfClass<AudioDeviceSelectorComponent1>();

    if (selector == nullptr)
        return;

    const auto lineHeight = selector->lineHeight;
    const auto space = lineHeight / 4;
    juce::Rectangle<int> rest (juce::roundToInt (0.35f * (float) getWidth()), 0,
                               juce::roundToInt (0.6f * (float) getWidth()), 3000);

    if (outputBox != nullptr)
    {
        outputBox->setBounds (rest.removeFromTop (lineHeight));
        rest.removeFromTop (space);
    }

    rest.removeFromTop (space * 2);
    rest.removeFromTop (space);

    auto row = rest.removeFromTop (lineHeight);
    const auto hasButtons = controlPanelButton != nullptr || resetButton != nullptr;

    for (auto* button : { controlPanelButton.get(), resetButton.get() })
    {
        if (button == nullptr)
            continue;

        if (button != controlPanelButton.get() && controlPanelButton != nullptr)
            row.removeFromLeft (space);

        button->setVisible (true);
        // This sets the button's width from its text, so it must come before that width is cut
        // from the row.
        button->changeWidthToFitText (lineHeight);
        button->setBounds (row.removeFromLeft (button->getWidth()));
    }

    const auto height = hasButtons ? row.getBottom() + juce::jmin (space, rest.getHeight()) : row.getY();
    setSize (getWidth(), height);
}

void AudioDeviceSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || box != outputBox.get())
        return;

    // Starting from the current setup keeps what is not changed here, such as the sample rate and
    // buffer size.
    auto setup = audioManager.getAudioDeviceSetup();
    setup.outputDeviceName = box->getSelectedId() < 0 ? juce::String() : box->getText();

    // One device serves both directions in such a type, so the two names must agree.
    if (! ioDeviceType.hasSeparateInputsAndOutputs())
        setup.inputDeviceName = setup.outputDeviceName;

    setup.useDefaultOutputChannels = true;

    // The true marks the setup as the user's own choice, which the manager then keeps in its saved
    // state.
    const auto error = audioManager.setAudioDeviceSetup (setup, true);

    // If opening failed, the box now shows the device that is open instead of the one picked.
    selectOpenDevice();
    updateControlPanelButton();
    resized();

    // The warning comes from the message loop, so that the choice is already
    // handled and the panel refreshed when it shows; it holds no reference to
    // the panel, which may be gone by then.
    if (error.isNotEmpty())
        juce::MessageManager::callAsync ([error]
        {
            DialogService::get().showWarning (TRANS ("Error when trying to open audio device!"), error);
        });
}

void AudioDeviceSettingsPanel::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == controlPanelButton.get())
    {
        showControlPanel();
    }
    else if (button != nullptr && button == resetButton.get())
    {
        // The restart does nothing while a device is open, so the close has to come first.
        audioManager.closeAudioDevice();
        audioManager.restartLastAudioDevice();
    }
}

void AudioDeviceSettingsPanel::showControlPanel()
{
    auto* device = audioManager.getCurrentAudioDevice();

    if (device == nullptr)
        return;

    // The device's panel runs a loop of its own, in which the dialog, and this
    // panel with it, may be closed: nothing below may rely on the panel.
    auto& manager = audioManager;
    juce::Component::SafePointer<AudioDeviceSettingsPanel> self (this);
    bool changed = false;

    {
        // Nothing in the application takes input while the device's own panel is up.
        juce::Component blocker;
        blocker.setOpaque (true);
        blocker.addToDesktop (0);
        blocker.enterModalState (false);

        // The blocker is destroyed at the end of this block, which ends its modal state before the
        // device is reopened.
        changed = device->showControlPanel();
    }

    if (! changed)
        return;

    manager.closeAudioDevice();
    manager.restartLastAudioDevice();

    // The device is restarted even when the panel is gone; only raising the window needs it.
    if (self != nullptr)
        if (auto* top = self->getTopLevelComponent())
            top->toFront (true);
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The refresh only reads from the manager, so it cannot set off another change message.
    updateAllControls();
}
