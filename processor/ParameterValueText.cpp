// The value texts of the parameters as the processor holds them. Those that
// read its live state are made here: the gains its setter keeps, a layer's
// instrument, the output buses and an effect unit's type and sync switches;
// the rest follow from the value alone (ParameterText).

#include "processor/PluginProcessor.h"

#include "dsp/FxType.h"
#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/ParameterText.h"
#include "params/SharedTables.h"
#include "plugin/OutputBuses.h"

#include <array>

const juce::String PluginProcessor::getParameterText (int index)
{
    if (index < 0 || index >= NUM_HOST_PARAMETERS)
        return {};

    auto v = getParameter (index);

    if (isLayerParameter (index))
    {
        auto L = layerOfParameter (index);
        auto o = layerOffsetOf (index);

        if (L < 0 || L >= NUM_LAYERS || o < 0 || o >= LAYER_BLOCK_SIZE)
            return {};

        if (o == LAYER_VOLUME)
            return float2db (mixGains[layerGainSlot (L)].load()) + " db";

        if (o >= LAYER_FX_SEND && o < LAYER_FX_SEND + NUM_FX_UNITS)
            return float2db (mixGains[sendGainSlot (o - LAYER_FX_SEND, L)].load()) + " db";

        // Only the plug-in has buses to name.
        if (o == LAYER_OUTPUT_BUS)
            return multiOutputBuild ? juce::String (OutputBuses::nameOfValue (v)) : juce::String();

        if (o >= LAYER_EASY_VALUE && o < LAYER_EASY_VALUE + NUM_EASY_CONTROLS)
        {
            auto* layer = getLayer (L);

            if (layer == nullptr)
                return {};

            auto a = ParameterEncoding::decodeIndex (getParameter (index + NUM_EASY_CONTROLS));
            return a > 0 ? layer->getHostedParameterText (a) : juce::String();
        }

        return ParameterText::layerValueText (o, v);
    }

    if (index == PARAM_MASTER_VOLUME)
        return float2db (mixGains[MASTER_GAIN].load()) + " db";

    if (index >= PARAM_FX_PARAMS && index < PARAM_FX_PARAMS + 4 * kFxLabelsPerType)
    {
        auto p = (index - PARAM_FX_PARAMS) / 4;
        auto u = (index - PARAM_FX_PARAMS) % 4;
        const int t = fxTypeOfValue (getParameter (PARAM_FX_TYPE + u));

        std::array<float, 10> unit {};
        for (int q = 0; q < kFxLabelsPerType; ++q)
            unit[(size_t) q] = getParameter (PARAM_FX_PARAMS + 4 * q + u);

        return ParameterText::effectParameterText (t, p, unit);
    }

    return ParameterText::globalValueText (index, v);
}
