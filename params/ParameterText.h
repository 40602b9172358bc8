#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The texts that the host and the editor show for parameter values, in the
// units a musician reads ("-6 db", "1/8T", "640 Hz", "Ratio 11:1").
//
// Every routine builds its text in storage of its own call and returns it as
// a new juce::String, so any number of threads may format at once. Numbers are
// written with std::to_chars, which follows the C conventions (a "." for the
// decimal point) whatever locale the user or the host has set, and rounds the
// way printf's "%.Nf" does, so the digits match the printf formats named
// beside each routine.
//
// The arithmetic is single precision unless a routine says otherwise: the
// texts then agree digit for digit with what the effects actually do.

// A linear gain as whole decibels: "+1", "0", "-6", "-100" (gains of 0.00001
// and below count as -100). Anything between -1 and +1 dB reads "0".
juce::String float2db (float gain);

namespace ParameterText
{
    // A delay length: a note value ("1/8T") when sync is above 0.5, otherwise
    // 2^(12 v) as "%.0f ms" (1 to 4096 ms).
    juce::String getDelayLenStr (float v, float sync);

    // A filter frequency 20 * 2^(10 v): "640 Hz" below 1 kHz, else "3.6 kHz".
    juce::String ToFilterStrC (float v);

    // A modulation rate 2^(10 v) * 55/4096 as "%4.2f hz"; "off" below 0.0001.
    juce::String ToFreqStr (float v);

    // A short envelope time 2^(8.002815 v) - 0.5: "15.52 ms", "256 ms"; "Off"
    // below 0.001.
    juce::String envShortLenString (float v);

    // A level v * (max - min) + min as "+%.1f dB" above 0, else "%.1f dB".
    juce::String dbStr (float v, float min, float max);

    // Text of effect parameter p (0..9) of a unit running effect type t
    // (0..32), given the unit's ten effect parameter values (the sync switches
    // are read from there). "-" for type 0, for a parameter the type does not
    // use and for anything out of range.
    juce::String effectParameterText (int type, int p, const std::array<float, 10>& unitValues);

    // The texts that follow from a parameter's value alone: of layer offset o
    // (0..199) and of a global index. Empty for every parameter that has no
    // text and for those whose text reads the processor's live state (the
    // gains its setter keeps, a layer's instrument, the output buses, an
    // effect unit's type and sync switches): PluginProcessor::getParameterText
    // gives those.
    juce::String layerValueText (int o, float v);
    juce::String globalValueText (int index, float v);
}
