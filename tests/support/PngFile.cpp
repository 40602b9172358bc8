/*
 * Deletes the old file first, because juce::FileOutputStream would otherwise append the new PNG to
 * it.
 */
#include "support/PngFile.h"

bool writePngFile (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream) && stream.getStatus().wasOk();
}
