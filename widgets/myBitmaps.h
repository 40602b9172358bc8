#pragma once

#include <cstdint>

#include <juce_core/juce_core.h>

// The editor's pictures, compiled into the program. All four members use the
// same index: entry i of each describes the same image.
namespace myBitmaps
{
    constexpr int numImages = 152;

    // Image names (lower case, digits and "_", each ending in "_png"), followed by nullptr.
    extern const char* const fileNamesList[numImages + 1];

    // The same names as a string list, for searching. Ready before main; code that
    // may run during static initialisation should call names() instead.
    extern const juce::StringArray& fileNamesArray;
    const juce::StringArray& names();

    // Start and length in bytes of each complete PNG file.
    extern const unsigned char* const (&fileData)[numImages];
    extern const std::int32_t (&fileSize)[numImages];
}
