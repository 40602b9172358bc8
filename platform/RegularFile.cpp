/*
 * Asks the system for a path's status without opening it, taking an empty path or a failed call as
 * a no.
 */
#include "platform/RegularFile.h"

#include <sys/stat.h>

bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return file.getFullPathName().isNotEmpty()
        && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool entryExists (const juce::File& file)
{
    struct stat info;
    return file.getFullPathName().isNotEmpty() && ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}
