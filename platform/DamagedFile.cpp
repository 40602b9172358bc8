#include "platform/DamagedFile.h"

#include <cstdio>

void setAsideAsDamaged (const juce::File& file)
{
    const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
    aside.deleteFile();

    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        file.deleteFile();
}
