#include "platform/FileNames.h"

#include <cstring>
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

    namespace
    {
        // Whether every character JUCE reads from the bytes writes back as
        // the very bytes it was read from, up to their end. Asked of every
        // entry of every folder listed, so it compares in place: names are
        // nearly always plain ASCII, which reads back as itself at once.
        bool readsBackAsItself (const char* bytes)
        {
            const auto* plain = reinterpret_cast<const unsigned char*> (bytes);

            while (*plain != 0 && *plain < 0x80)
                ++plain;

            juce::CharPointer_UTF8 source (reinterpret_cast<const char*> (plain));

            for (;;)
            {
                const auto* start = source.getAddress();
                const auto c = source.getAndAdvance();

                // The decoder ends at a real end, or at a character it reads
                // as NUL (an overlong form of it), which is no end.
                if (c == 0)
                    return *start == 0;

                char encoded[8] {};
                juce::CharPointer_UTF8 out (encoded);
                out.write (c);
                const auto length = (size_t) (out.getAddress() - encoded);

                if (length != (size_t) (source.getAddress() - start) || std::memcmp (encoded, start, length) != 0)
                    return false;
            }
        }
    }

    juce::String shownName (const char* bytes)
    {
        if (bytes == nullptr || ! readsBackAsItself (bytes))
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
