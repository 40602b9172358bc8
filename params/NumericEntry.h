#pragma once

#include <juce_core/juce_core.h>

// Typing a parameter's value in the units its text shows: decibels for gains,
// −100..+100 for pans and multi-control depths, 0..100 for the multi-control
// faders, the plain 0..1 value for everything else. The dialog itself is
// PluginProcessor::setParameterNumericValue; these are its conversions.
namespace NumericEntry
{
    enum class Kind
    {
        none,    // no entry for this index
        gain,    // decibels, inverse of the gain law 4·v³
        centred, // −100 .. +100 around 0.5
        percent, // 0 .. 100
        plain,   // 0 .. 1
    };

    Kind kindOf (int index) noexcept;

    // The hint the dialog shows ("-100 to +12", ...); empty for Kind::none.
    juce::String hintFor (Kind kind);

    // The leading integer of a text as the C library reads one (whitespace,
    // a sign, digits; 0 without digits), saturated at the int range instead
    // of overflowing.
    int readInteger (const juce::String& text) noexcept;

    // A number in the C locale with up to six significant digits ("0.63",
    // "1", "0").
    juce::String plainText (float value);

    // The value 0..1 for a typed text of a kind.
    float valueFromText (Kind kind, const juce::String& text);
}
