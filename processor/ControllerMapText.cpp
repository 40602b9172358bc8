// The MIDI-controller map as text: one decimal target index per controller,
// controller 0 first, as the back panel's ZMR files hold it.
//
// Lines come from files anybody may have edited. A line only ever sets the map
// entry of its own position, clamped to the index range; what a target index
// then drives is checked where controller messages are applied.

#include "processor/PluginProcessor.h"

#include "params/ParameterEncoding.h"

void PluginProcessor::getZMR (juce::Array<juce::String>* lines)
{
    if (lines == nullptr)
        return;

    // The value as the store hands it out (clamped to 0..1), so a stored 1.0
    // reads as 32768, one above what a line can set.
    for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
        lines->add (juce::String (ParameterEncoding::decodeIndex (getParameter (PARAM_ZMR_MAP + n))));
}

void PluginProcessor::setZMR (juce::StringArray& lines, int count)
{
    // Never more entries than the map has or lines were given, whatever the
    // caller counted.
    const auto n = juce::jmin (count, NUM_ZMR_ENTRIES, lines.size());

    // Entries past the last line keep their values.
    for (int k = 0; k < n; ++k)
        setParameter (PARAM_ZMR_MAP + k, ParameterEncoding::encodeIndex (ParameterEncoding::leadingInteger (lines[k])));
}
