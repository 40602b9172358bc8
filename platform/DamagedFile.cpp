#include "platform/DamagedFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
    // Renames without ever replacing what lies at the new name: 0, or the
    // error (EEXIST when the name is taken). A file system that cannot refuse
    // to replace in the same call gets a look first; the look and the rename
    // are then two steps, which only another writer of the same name in that
    // instant could come between.
    int renameWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        const auto* source = from.getFullPathName().toRawUTF8();
        const auto* target = to.getFullPathName().toRawUTF8();

        if (::renameat2 (AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
            return 0;

        if (errno != EINVAL && errno != ENOSYS)
            return errno;

        struct stat info;

        if (::lstat (target, &info) == 0)
            return EEXIST;

        return std::rename (source, target) == 0 ? 0 : errno;
    }

    juce::File asideName (const juce::File& file, int number)
    {
        auto name = file.getFileName() + ".damaged";

        if (number > 1)
            name << "-" << number;

        return file.getSiblingFile (name);
    }
}

SetAsideFile setAsideAsDamaged (const juce::File& file)
{
    // Far more than anyone keeps; past it the file stays where it is.
    constexpr int mostCopies = 10000;

    for (int number = 1; number <= mostCopies; ++number)
    {
        const auto aside = asideName (file, number);
        const auto error = renameWithoutReplacing (file, aside);

        if (error == 0)
            return { SetAsideFile::Outcome::moved, aside };

        if (error == ENOENT)
        {
            // The file itself is gone, or its folder is: a missing aside name
            // cannot be the cause.
            struct stat info;
            if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
                return { SetAsideFile::Outcome::gone, {} };

            break;
        }

        if (error != EEXIST)
            break;
    }

    return { SetAsideFile::Outcome::leftInPlace, {} };
}

juce::String damagedFileNotice (const juce::String& whatItIs, const juce::File& file,
                                const SetAsideFile& setAside, const juce::String& instead)
{
    const auto start = whatItIs + " " + file.getFullPathName() + " could not be read";

    switch (setAside.outcome)
    {
        case SetAsideFile::Outcome::moved:
            return start + ". It was set aside as " + setAside.copy.getFullPathName() + ". " + instead + ".";

        case SetAsideFile::Outcome::leftInPlace:
            return start + " and could not be set aside, so it was left where it is; nothing will be written over it. "
                   + instead + ".";

        case SetAsideFile::Outcome::gone:
            break;
    }

    return {};
}
