#include "platform/FileNames.h"

#include "platform/Utf8Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileNames
{
    juce::String textOf (const char* bytes)
    {
        // JUCE's decoder reads each maximal subpart of bytes that is no UTF-8
        // as one U+FFFD, and never past their end.
        return bytes == nullptr ? juce::String() : juce::String (juce::CharPointer_UTF8 (bytes));
    }

    juce::String shownName (const char* bytes)
    {
        // Strict UTF-8 reads, character by character, as the very bytes it
        // was read from.
        if (! Utf8Text::isStrictUtf8 (bytes))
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

    juce::String textOfPath (const char* bytes)
    {
        return bytes == nullptr ? juce::String() : shownName (bytes);
    }

    bool isFullPath (const juce::String& path)
    {
        return path.startsWithChar ('/');
    }

    juce::File fileFromArgument (const char* bytes)
    {
        const auto text = textOfPath (bytes);

        if (text.isEmpty())
            return {};

        if (isFullPath (text))
            return juce::File (text);

        // JUCE's own working folder is its bytes read unchecked.
        std::vector<char> buffer (4096);

        while (::getcwd (buffer.data(), buffer.size()) == nullptr)
        {
            if (errno != ERANGE)
                return {};

            buffer.resize (buffer.size() * 2);
        }

        // Joined as one full path, which JUCE tidies of its "." and ".."
        // steps: getChildFile would take a name starting with "~" for a home
        // folder, and read HOME unchecked to find it.
        const auto folder = textOfPath (buffer.data());
        return isFullPath (folder) ? juce::File (juce::File::addTrailingSeparator (folder) + text) : juce::File();
    }

    juce::String escaped (const char* bytes)
    {
        if (bytes == nullptr)
            return {};

        std::string shown;
        const auto* b = reinterpret_cast<const unsigned char*> (bytes);

        while (*b != 0)
        {
            // A lead byte's sequence is kept when it reads back as itself.
            const size_t length = *b < 0x80 ? 1 : (*b & 0xe0) == 0xc0 ? 2 : (*b & 0xf0) == 0xe0 ? 3
                                : (*b & 0xf8) == 0xf0 ? 4 : 0;
            std::string sequence;

            for (size_t i = 0; i < length && b[i] != 0; ++i)
                sequence.push_back ((char) b[i]);

            if (length > 0 && sequence.size() == length && shownName (sequence.c_str()).isNotEmpty())
            {
                shown += sequence;
                b += length;
                continue;
            }

            char hex[8];
            std::snprintf (hex, sizeof (hex), "\\x%02x", (unsigned) *b++);
            shown += hex;
        }

        return juce::String (juce::CharPointer_UTF8 (shown.c_str()));
    }

    namespace
    {
        bool kindOf (const Entry& entry, mode_t kind)
        {
            if (entry.type == DT_DIR || entry.type == DT_REG)
                return (entry.type == DT_DIR) == (kind == S_IFDIR);

            struct stat info;
            return ::fstatat (entry.folder, entry.bytes, &info, 0) == 0 && (info.st_mode & S_IFMT) == kind;
        }
    }

    bool Entry::isDirectory() const { return kindOf (*this, S_IFDIR); }
    bool Entry::isRegular() const   { return kindOf (*this, S_IFREG); }

    bool eachEntry (int folderDescriptor, const std::function<void (const Entry&)>& use)
    {
        if (folderDescriptor < 0)
            return false;

        // A descriptor that can be read, from the start, which the listing closes.
        const int listed = ::openat (folderDescriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = listed >= 0 ? ::fdopendir (listed) : nullptr;

        if (dir == nullptr)
        {
            if (listed >= 0)
                ::close (listed);
            return false;
        }

        // readdir tells its end from a failure only by errno.
        for (errno = 0; auto* e = ::readdir (dir); errno = 0)
        {
            if (std::strcmp (e->d_name, ".") == 0 || std::strcmp (e->d_name, "..") == 0)
                continue;

            Entry entry;
            entry.bytes = e->d_name;
            entry.name = shownName (e->d_name);
            entry.folder = listed;
            entry.type = e->d_type;
            use (entry);
        }

        const bool complete = errno == 0;
        ::closedir (dir);
        return complete;
    }

    bool eachEntry (const juce::File& folder, const std::function<void (const Entry&)>& use)
    {
        // A File's path is always text that writes back as UTF-8.
        if (folder.getFullPathName().isEmpty())
            return false;

        const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

        if (descriptor < 0)
            return false;

        const bool complete = eachEntry (descriptor, use);
        ::close (descriptor);
        return complete;
    }
}
