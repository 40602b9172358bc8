#pragma once

#include <juce_core/juce_core.h>

// How integers, texts, tag sets, gains, ranges and transpositions are packed
// into the 0..1 parameter values. The arithmetic follows the stored files: a
// range or a transposition is divided in single precision, and conversions to
// integers truncate toward zero.
namespace ParameterEncoding
{
    // Index encoding: clamp (i, -32767, 32767) / 65536 + 0.5; 0.5 means none.
    float encodeIndex (int i) noexcept;
    int decodeIndex (float v) noexcept;       // int ((v - 0.5) * 65536), v taken as stored

    // Tag encoding: an 11-place mask m as (m + 0.5) / 4096.
    float encodeTags (int mask) noexcept;
    int decodeTags (float v) noexcept;

    // Gain of a volume or send control: 4 v^3 in single precision (0.63 is about unity).
    inline float gain (float v) noexcept { return v * v * v * 4.0f; }

    // Key, velocity and zone ranges: 0..127 stored as k / 127.
    int decodeRange (float v) noexcept;

    // Transposition: -24..+24 semitones stored as (k + 24) / 48.
    int decodeTranspose (float v) noexcept;

    // Text: one byte per parameter as byte / 256, ended by 0 or by the last slot.
    juce::String decodeText (const float* values, int slots);

    // The integer a text line (a ZMR or layout file line) starts with, read as
    // atoi reads it: leading white space, an optional sign, decimal digits up
    // to the first other character; 0 when there are no digits. Digits beyond
    // the int range saturate instead of overflowing.
    int leadingInteger (const juce::String& line);

    // Finite and inside [0, 1]; anything not finite counts as 0.
    float sanitise (float v) noexcept;
}
