/*
 * Answers the host's questions about one parameter by asking the processor for the same index.
 * Reads and writes go straight through getParameter and setParameter, so a host write has all the
 * side effects of any other. Default, label and step count are the same for each index.
 */
#include "processor/KaleonHostedParameter.h"
#include "processor/PluginProcessor.h"

KaleonHostedParameter::KaleonHostedParameter (PluginProcessor& owner, int parameterIndex)
    : processor (owner), index (parameterIndex)
{
}

float KaleonHostedParameter::getValue() const             { return processor.getParameter (index); }
void KaleonHostedParameter::setValue (float newValue)     { processor.setParameter (index, newValue); }
float KaleonHostedParameter::getDefaultValue() const      { return 0.0f; }
juce::String KaleonHostedParameter::getLabel() const      { return {}; }
int KaleonHostedParameter::getNumSteps() const            { return juce::AudioProcessor::getDefaultNumParameterSteps(); }
bool KaleonHostedParameter::isDiscrete() const            { return false; }
bool KaleonHostedParameter::isBoolean() const             { return false; }
// Typed text is not turned back into a value: whatever the host passes in gives 0.
float KaleonHostedParameter::getValueForText (const juce::String&) const { return 0.0f; }
bool KaleonHostedParameter::isOrientationInverted() const { return false; }
bool KaleonHostedParameter::isAutomatable() const         { return true; }
bool KaleonHostedParameter::isMetaParameter() const       { return processor.isMetaParameter (index); }
// The ID is the index in decimal, so moving a parameter to another index changes the ID a host
// knows it by.
juce::String KaleonHostedParameter::getParameterID() const { return juce::String (index); }

juce::AudioProcessorParameter::Category KaleonHostedParameter::getCategory() const
{
    return genericParameter;
}

juce::String KaleonHostedParameter::getName (int maximumStringLength) const
{
    // A limit below one leaves no room for a character, so the processor is not asked.
    if (maximumStringLength < 1)
        return {};

    return processor.getParameterName (index).substring (0, maximumStringLength);
}

juce::String KaleonHostedParameter::getText (float value, int maximumStringLength) const
{
    // Only the current value has a text of its own; the processor formats from
    // its stored array, so any other value has none.
    if (maximumStringLength < 1 || value != getValue())
        return {};

    return getCurrentValueAsText().substring (0, maximumStringLength);
}

juce::String KaleonHostedParameter::getCurrentValueAsText() const
{
    return processor.getParameterText (index);
}
