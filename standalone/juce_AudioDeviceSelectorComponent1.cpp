#include "standalone/juce_AudioDeviceSelectorComponent1.h"

#include "standalone/AudioDeviceSettingsPanel.h"
#include "standalone/MidiInputSelectorComponentListBox.h"

AudioDeviceSelectorComponent1::AudioDeviceSelectorComponent1 (juce::AudioDeviceManager& manager, int outputChannelCount,
                                                              MidiInputAccess midiAccess)
    : audioManager (manager), outputChannels (outputChannelCount)
{
    setName ("AudioDeviceSelectorComponent");

    const auto& types = audioManager.getAvailableDeviceTypes();

    if (types.size() > 1)
    {
        typeBox = std::make_unique<juce::ComboBox>();

        for (int i = 0; i < types.size(); ++i)
            typeBox->addItem (types.getUnchecked (i)->getTypeName(), i + 1);

        // The box draws only its text: on a machine where no type could open
        // a device (no sound card, no JACK server) nothing would show where
        // the box is to be clicked.
        typeBox->setTextWhenNothingSelected ("---");

        addAndMakeVisible (typeBox.get());
        typeBox->addListener (this);

        typeLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
        typeLabel->setJustificationType (juce::Justification::centredRight);
        typeLabel->attachToComponent (typeBox.get(), true);
    }

    midiInputList = std::make_unique<MidiInputSelectorComponentListBox> (
        audioManager, "(" + TRANS ("No MIDI inputs available") + ")", std::move (midiAccess));
    addAndMakeVisible (midiInputList.get());
    midiInputList->setColour (juce::ListBox::backgroundColourId, juce::Colours::black);
    midiInputList->setColour (juce::ListBox::textColourId, juce::Colours::lightgrey);

    midiInputLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Active MIDI Inputs:"));
    midiInputLabel->setJustificationType (juce::Justification::topLeft);
    midiInputLabel->attachToComponent (midiInputList.get(), true);

    audioManager.addChangeListener (this);
    updateAllControls();
}

AudioDeviceSelectorComponent1::~AudioDeviceSelectorComponent1()
{
    audioManager.removeChangeListener (this);
    midiInputLabel.reset();
    midiInputList.reset();
    devicePanel.reset();
    typeLabel.reset();
    typeBox.reset();
}

void AudioDeviceSelectorComponent1::updateAllControls()
{
    const auto currentType = audioManager.getCurrentAudioDeviceType();

    if (typeBox != nullptr)
        typeBox->setText (currentType, juce::dontSendNotification);

    if (devicePanel == nullptr || devicePanelType != currentType)
    {
        devicePanelType = currentType;
        devicePanel.reset();

        // The box shows no item when the current type is not one of them:
        // then there is no type to build a panel for.
        const auto index = typeBox != nullptr ? typeBox->getSelectedId() - 1 : 0;
        const auto& types = audioManager.getAvailableDeviceTypes();

        if (auto* type = juce::isPositiveAndBelow (index, types.size()) ? types.getUnchecked (index) : nullptr)
        {
            devicePanel = std::make_unique<AudioDeviceSettingsPanel> (*type, audioManager, outputChannels);
            addAndMakeVisible (devicePanel.get());
            devicePanel->updateAllControls();
        }
    }

    if (midiInputList != nullptr)
    {
        midiInputList->updateContent();
        midiInputList->repaint();
    }

    resized();
    sendChangeMessage();
}

void AudioDeviceSelectorComponent1::resized()
{
    // Rows are taken from a tall strip, not from the component's height: the
    // dialog is sized to the content, so nothing here is ever squeezed.
    juce::Rectangle<int> rest (juce::roundToInt (0.35f * (float) getWidth()), 15,
                               juce::roundToInt (0.6f * (float) getWidth()), 3000);
    const auto space = lineHeight / 4;

    if (typeBox != nullptr)
    {
        typeBox->setBounds (rest.removeFromTop (lineHeight));
        rest.removeFromTop (space * 3);
    }

    if (devicePanel != nullptr)
    {
        devicePanel->resized();
        const auto panelHeight = juce::jmin (devicePanel->getHeight(), rest.getHeight());
        devicePanel->setBounds (0, rest.getY(), juce::jmax (getWidth(), 0), panelHeight);
        rest.removeFromTop (panelHeight);
        rest.removeFromTop (space);
    }

    rest.removeFromTop (space * 3);

    if (midiInputList != nullptr)
    {
        const auto outline = midiInputList->getOutlineThickness();
        const auto rowHeight = midiInputList->getRowHeight();
        const auto preferred = juce::jmin (getHeight() - rest.getY() - space - lineHeight, 8 * lineHeight);
        const auto natural = midiInputList->getNumRows() * rowHeight + 2 * outline;
        const auto listHeight = juce::jmax (2 * (rowHeight + outline), juce::jmin (preferred, natural));

        midiInputList->setBounds (rest.removeFromTop (listHeight));
        rest.removeFromTop (space);
    }
}

void AudioDeviceSelectorComponent1::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || box != typeBox.get())
        return;

    const auto& types = audioManager.getAvailableDeviceTypes();
    const auto index = box->getSelectedId() - 1;
    auto* type = juce::isPositiveAndBelow (index, types.size()) ? types.getUnchecked (index) : nullptr;

    if (type == nullptr)
        return;

    devicePanel.reset();
    // A device of the new type that does not open shows as an empty output
    // box in the new panel; the manager's error text adds nothing to that.
    audioManager.setCurrentAudioDeviceType (type->getTypeName(), true);
    updateAllControls();
}

void AudioDeviceSelectorComponent1::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}
