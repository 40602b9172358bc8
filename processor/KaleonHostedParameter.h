/*
 * Declares the adapter between JUCE's hosted-parameter interface and the processor's indexed
 * access. The host calls the virtual methods and each either forwards with the stored index or
 * gives a fixed answer.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The host's view of one parameter index. It stores nothing itself: value, name
// and text all come from the processor's flat parameter array.
class KaleonHostedParameter final : public juce::HostedAudioProcessorParameter
{
public:
    KaleonHostedParameter (PluginProcessor& owner, int parameterIndex);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;
    juce::String getCurrentValueAsText() const override;
    juce::String getParameterID() const override;

    // Asked on nearly every call, so the processor must outlive this object.
    PluginProcessor& processor;
    // Must equal the position in the processor's parameter list, since the processor looks
    // parameters up there by this same number.
    const int index;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KaleonHostedParameter)
};
