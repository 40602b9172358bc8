#include "platform/FileNames.h"

#include <string>

namespace FileNames
{
    namespace
    {
        // The characters JUCE reads the bytes as, written back as UTF-8. The
        // decoder looks no further than the bytes' own end: a continuation
        // byte is never a NUL.
        std::string readAndWrittenBack (const char* bytes)
        {
            std::string written;
            juce::CharPointer_UTF8 source (bytes);

            while (const auto c = source.getAndAdvance())
            {
                char encoded[8] {};
                juce::CharPointer_UTF8 out (encoded);
                out.write (c);
                written.append (encoded, (size_t) (out.getAddress() - encoded));
            }

            return written;
        }
    }

    juce::String textOf (const char* bytes)
    {
        if (bytes == nullptr)
            return {};

        // Bytes as JUCE itself writes characters, which it reads back alike.
        const auto written = readAndWrittenBack (bytes);
        return juce::String (juce::CharPointer_UTF8 (written.c_str()));
    }

    juce::String shownName (const char* bytes)
    {
        if (bytes == nullptr || readAndWrittenBack (bytes) != bytes)
            return {};

        return juce::String (juce::CharPointer_UTF8 (bytes));
    }

    juce::File child (const juce::File& folder, const juce::String& name)
    {
        if (folder.getFullPathName().isEmpty() || name.isEmpty())
            return {};

        // The folder's path is already a whole one; the name is put after it
        // as it is, with nothing in it read as a step or a home folder.
        return juce::File::createFileWithoutCheckingPath (juce::File::addTrailingSeparator (folder.getFullPathName())
                                                          + name);
    }
}
