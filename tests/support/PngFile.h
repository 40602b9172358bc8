#pragma once

#include <juce_graphics/juce_graphics.h>

// Writes the image as a PNG file, replacing what is there; false on failure.
bool writePngFile (const juce::Image& image, const juce::File& file);
