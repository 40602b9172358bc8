#include "platform/FolderRemoval.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Empties the folder open as `descriptor`, which it closes.
    void removeEverythingIn (int descriptor)
    {
        DIR* dir = ::fdopendir (descriptor);

        if (dir == nullptr)
        {
            ::close (descriptor);
            return;
        }

        // The names first, then the removals: a folder changed while it is
        // read may list an entry twice or not at all.
        std::vector<std::string> names;

        while (auto* e = ::readdir (dir))
            if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                names.emplace_back (e->d_name);

        const int folder = ::dirfd (dir);

        for (const auto& name : names)
        {
            struct stat info;

            if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;

            if (S_ISDIR (info.st_mode))
            {
                const int inner = ::openat (folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

                if (inner >= 0)
                    removeEverythingIn (inner);

                ::unlinkat (folder, name.c_str(), AT_REMOVEDIR);
            }
            else
            {
                ::unlinkat (folder, name.c_str(), 0);
            }
        }

        ::closedir (dir);
    }
}

bool removeFolderWhole (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (path.isEmpty() || folder.getParentDirectory() == folder)
        return false;

    const auto parentPath = folder.getParentDirectory().getFullPathName();
    const auto name = folder.getFileName();
    const int parent = ::open (parentPath.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (parent < 0)
        return false;

    struct stat info;
    bool gone = false;

    if (::fstatat (parent, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        gone = errno == ENOENT;
    }
    else if (! S_ISDIR (info.st_mode))
    {
        // A link (or anything else) in the folder's place goes as itself.
        gone = ::unlinkat (parent, name.toRawUTF8(), 0) == 0;
    }
    else
    {
        const int inner = ::openat (parent, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (inner >= 0)
            removeEverythingIn (inner);

        gone = ::unlinkat (parent, name.toRawUTF8(), AT_REMOVEDIR) == 0;
    }

    ::close (parent);
    return gone;
}
