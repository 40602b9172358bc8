// The "Set Value" dialog of the knobs and sliders: the value typed in the
// units of the parameter's text, written as a change the host hears of.

#include "processor/PluginProcessor.h"

#include "params/NumericEntry.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/ParameterText.h"
#include "platform/Dialogs.h"

void PluginProcessor::setParameterNumericValue (int index)
{
    using namespace NumericEntry;

    const auto kind = kindOf (index);

    if (kind == Kind::none)
        return;

    const float old = getParameter (index);
    juce::String initial;

    switch (kind)
    {
        case Kind::gain:
            initial = float2db (index == PARAM_MASTER_VOLUME ? mixGains[MASTER_GAIN].load() : ParameterEncoding::gain (old));
            break;
        case Kind::centred:
            initial = juce::String ((int) (((double) old - 0.5) * 200.0));
            break;
        case Kind::percent:
            initial = juce::String ((int) (100.0f * old));
            break;
        case Kind::plain:
        case Kind::none:
            initial = plainText (old);
            break;
    }

    const auto typed = InputBox ("Set new value", hintFor (kind), initial);

    if (typed.isEmpty())
        return;

    const float value = valueFromText (kind, typed);

    if (value == old)
        return;

    setParameterNotifyingHost (index, value);
}
