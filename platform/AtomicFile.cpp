#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Every byte, through short writes and interrupted calls.
    bool writeAll (int fd, const void* data, size_t numBytes)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = ::write (fd, bytes, numBytes);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            bytes += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    // The mark that tells Kaleon's temporary files from every other file: a
    // word of the product's own and a fixed count of hexadecimal digits.
    constexpr char temporaryMark[] = ".kaleon-tmp-";
    constexpr size_t markLength = sizeof (temporaryMark) - 1;
    constexpr size_t digitCount = 16;
    constexpr char lowerHexDigits[] = "0123456789abcdef";

    // The most bytes a name of one entry in a folder may have.
    constexpr size_t maxNameBytes = NAME_MAX;

    // The name of the temporary file a write of the target uses: hidden, and
    // without the target's extension at its end, so that if the program dies
    // mid-write the leftover is never taken for a preset or a list. Every name
    // that fits in a folder must be writable, so the target's part gives way
    // to the mark and the digits where the whole would be too long; it is cut
    // where a character starts, so what is left is still whole UTF-8.
    std::string temporaryPrefix (const juce::File& target)
    {
        auto name = target.getFileName().toStdString();
        const auto room = maxNameBytes - 1 - markLength - digitCount;

        if (name.size() > room)
        {
            auto cut = room;

            while (cut > 0 && (static_cast<unsigned char> (name[cut]) & 0xc0) == 0x80)
                --cut;

            name.resize (cut);
        }

        return "." + name + temporaryMark;
    }

    // 64 random bits as 16 digits. Each thread draws from a generator of its
    // own: writers of one file on several threads at once must never draw
    // the same name, and JUCE's shared generator is not safe to call so.
    juce::String temporaryName (const juce::File& target)
    {
        thread_local std::mt19937_64 generator = []
        {
            std::random_device device;
            std::seed_seq seed { device(), device(), device(), device() };
            return std::mt19937_64 (seed);
        }();

        char digits[digitCount + 1];
        std::snprintf (digits, sizeof (digits), "%016llx", (unsigned long long) generator());
        return juce::String (juce::CharPointer_UTF8 ((temporaryPrefix (target) + digits).c_str()));
    }

    bool areTemporaryDigits (const char* digits)
    {
        return std::strlen (digits) == digitCount && std::strspn (digits, lowerHexDigits) == digitCount;
    }

    // A temporary file of this target's writes.
    bool isTemporaryName (const char* name, const std::string& prefix)
    {
        return std::strncmp (name, prefix.c_str(), prefix.size()) == 0 && areTemporaryDigits (name + prefix.size());
    }

    // A temporary file of any target's writes: "." + a name of at least one
    // character + the mark + the digits.
    bool isAnyTemporaryName (const char* name)
    {
        const auto length = std::strlen (name);

        return name[0] == '.' && length >= 2 + markLength + digitCount
            && std::memcmp (name + length - digitCount - markLength, temporaryMark, markLength) == 0
            && areTemporaryDigits (name + length - digitCount);
    }

    // The name juce::TemporaryFile gives the temporary file of a save of the
    // target: the target's name without its extension, "_temp", a random
    // 32-bit number in lower-case hexadecimal (no leading zero), and the
    // extension.
    bool isJuceTemporaryName (const char* name, const std::string& prefix, const std::string& suffix)
    {
        const auto length = std::strlen (name);

        if (length <= prefix.size() + suffix.size()
            || std::strncmp (name, prefix.c_str(), prefix.size()) != 0
            || std::strcmp (name + length - suffix.size(), suffix.c_str()) != 0)
            return false;

        const char* digits = name + prefix.size();
        const auto count = length - prefix.size() - suffix.size();
        return count <= 8 && std::strspn (digits, lowerHexDigits) >= count && (digits[0] != '0' || count == 1);
    }

    // Whether any program holds a record lock (fcntl, of the process or of
    // the open file) on any part of the open file. When that cannot be told,
    // it counts as held.
    bool holdsRecordLock (int fd)
    {
        for (const int command : { F_OFD_GETLK, F_GETLK })
        {
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;

            if (::fcntl (fd, command, &probe) == 0)
                return probe.l_type != F_UNLCK;
        }

        return true;
    }

    // Removes one temporary file that a write cut short left: a regular file
    // (a link or a folder of that name is not ours), last changed before the
    // given time, that no running write holds. A write of Kaleon's (another
    // thread, or the application and the plug-in at once) holds a lock
    // (flock) on its temporary file from just after making it until it is
    // renamed, and the age covers the moment in between, as it covers the
    // writes of JUCE's that hold none: no write takes a minute. A file that
    // some program holds a record lock on is in use, and stays too.
    void removeIfLeftover (const std::string& path, time_t changedBefore)
    {
        struct stat named;

        if (::lstat (path.c_str(), &named) != 0 || ! S_ISREG (named.st_mode) || named.st_mtime >= changedBefore)
            return;

        const int fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            return;

        // The file opened is the one looked at, and still as old.
        struct stat opened;

        if (::fstat (fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
            && S_ISREG (opened.st_mode) && opened.st_mtime < changedBefore
            && ::flock (fd, LOCK_EX | LOCK_NB) == 0 && ! holdsRecordLock (fd))
            ::unlink (path.c_str());

        ::close (fd);
    }

    // Files last changed before this are old enough to be what a write cut
    // short left: over a minute ago.
    time_t leftoverCutoff()
    {
        return std::time (nullptr) - 60;
    }

    // Removes what earlier writes of this target left when they were cut
    // short (the program killed or the machine stopped mid-write): the files
    // beside it named as its temporary files are, and nothing else.
    void removeLeftovers (const juce::File& target)
    {
        const auto folder = target.getParentDirectory().getFullPathName().toStdString();
        const auto prefix = temporaryPrefix (target);
        const auto changedBefore = leftoverCutoff();
        DIR* dir = ::opendir (folder.c_str());

        if (dir == nullptr)
            return;

        while (const auto* entry = ::readdir (dir))
            if (isTemporaryName (entry->d_name, prefix))
                removeIfLeftover (folder + "/" + entry->d_name, changedBefore);

        ::closedir (dir);
    }

    void removeOldLeftovers (const std::string& folder, time_t changedBefore, bool subFolders)
    {
        DIR* dir = ::opendir (folder.c_str());

        if (dir == nullptr)
            return;

        while (const auto* entry = ::readdir (dir))
        {
            const char* name = entry->d_name;

            if (isAnyTemporaryName (name))
            {
                removeIfLeftover (folder + "/" + name, changedBefore);
            }
            else if (subFolders && std::strcmp (name, ".") != 0 && std::strcmp (name, "..") != 0
                     && (entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN))
            {
                // A link or an entry of unknown kind is tried as a folder: the
                // listing fails at once when it is none.
                removeOldLeftovers (folder + "/" + name, changedBefore, false);
            }
        }

        ::closedir (dir);
    }

    // The bytes in a new file, on the disk before the call returns: the rename
    // that follows must never put a name on data still in the page cache,
    // which a power cut would leave as an empty or partial file. The file
    // stays open, and locked against the removal of leftovers, until the
    // caller has renamed it; the descriptor is returned, or -1 when the write
    // failed.
    int writeDurably (const juce::File& file, const std::function<bool (int)>& content)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

        if (fd < 0)
            return -1;

        ::flock (fd, LOCK_EX | LOCK_NB);

        if (content (fd) && ::fsync (fd) == 0)
            return fd;

        ::close (fd);
        return -1;
    }

    // Makes a rename inside the folder durable. Some file systems cannot sync a
    // folder; the new content is in place by then either way, so a failure
    // here is not a failed write.
    void syncFolder (const juce::File& folder)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return;

        ::fsync (fd);
        ::close (fd);
    }
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    return writeFileAtomically (target, [data, numBytes] (int fd) { return numBytes == 0 || writeAll (fd, data, numBytes); });
}

bool writeAllBytes (int descriptor, const void* data, size_t numBytes)
{
    return writeAll (descriptor, data, numBytes);
}

bool writeFileAtomically (const juce::File& target, const std::function<bool (int descriptor)>& content)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    removeLeftovers (target);

    // The temporary file is deleted when this goes out of scope, unless it
    // was renamed over the target.
    juce::TemporaryFile temp (target, target.getSiblingFile (temporaryName (target)));

    const int fd = writeDurably (temp.getFile(), content);

    if (fd < 0)
        return false;

    const bool renamed = temp.overwriteTargetFileWithTemporary();
    ::close (fd);

    if (! renamed)
        return false;

    syncFolder (target.getParentDirectory());
    return true;
}

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileAtomically (target, data.getData(), data.getSize());
}

bool writeFileAtomically (const juce::File& target, const juce::String& text)
{
    auto utf8 = text.toUTF8();
    return writeFileAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

void removeLeftoverTemporaryFiles (const juce::File& folder, bool subFolders)
{
    if (folder.getFullPathName().isEmpty())
        return;

    removeOldLeftovers (folder.getFullPathName().toStdString(), leftoverCutoff(), subFolders);
}

void removeLeftoverJuceTemporaryFiles (const juce::File& target)
{
    if (target.getFullPathName().isEmpty())
        return;

    const auto folder = target.getParentDirectory().getFullPathName().toStdString();
    const auto prefix = (target.getFileNameWithoutExtension() + "_temp").toStdString();
    const auto suffix = target.getFileExtension().toStdString();
    const auto changedBefore = leftoverCutoff();
    DIR* dir = ::opendir (folder.c_str());

    if (dir == nullptr)
        return;

    while (const auto* entry = ::readdir (dir))
        if (isJuceTemporaryName (entry->d_name, prefix, suffix))
            removeIfLeftover (folder + "/" + entry->d_name, changedBefore);

    ::closedir (dir);
}
