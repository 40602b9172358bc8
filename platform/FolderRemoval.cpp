#include "platform/FolderRemoval.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The walk is depth first and iterative, and only the folder being emptied is
// open. The path from the removed folder down to it is kept as names, each
// with the identity (device and inode) the folder had when it was entered,
// and with the names it listed that are still to be removed.
//
// Down: a sub-folder is opened by its name in the open folder, as itself
// (O_NOFOLLOW), so a link is never entered; the folder above is closed then.
// Up: the open folder's ".." is taken only when it is the folder the walk
// came from, by its identity. A folder that another program moved meanwhile
// has another ".."; then the folder above is found again from the top, name
// by name, each step as itself and checked by its identity. When even that
// fails, the walk has lost its place in the tree and stops: whatever it could
// still have reached from there is left, and counted as far as it is known.
// Holding one descriptor per level instead ran out of descriptors on a deep
// tree (1,024 is the usual limit) and left the bank half emptied.

namespace
{
    constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool known = false;

        bool sameAs (const Identity& other) const
        {
            return known && other.known && device == other.device && inode == other.inode;
        }
    };

    Identity identityOf (int descriptor)
    {
        struct stat info;

        if (::fstat (descriptor, &info) != 0)
            return {};

        return { info.st_dev, info.st_ino, true };
    }

    // One folder on the path from the removed folder down to the open one.
    struct Level
    {
        std::string name;                 // in the folder above
        Identity identity;
        std::vector<std::string> names;   // listed when it was entered
        size_t next = 0;                  // the first of them not yet taken
    };

    // The names in the open folder but "." and "..". The names first, then
    // the removals: a folder changed while it is read may list an entry twice
    // or not at all. The listing reads through a copy of the descriptor,
    // which the listing closes; the folder stays open.
    std::vector<std::string> namesIn (int folder)
    {
        std::vector<std::string> names;
        const int copy = ::dup (folder);

        if (copy < 0)
            return names;

        DIR* dir = ::fdopendir (copy);

        if (dir == nullptr)
        {
            ::close (copy);
            return names;
        }

        while (auto* e = ::readdir (dir))
            if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                names.emplace_back (e->d_name);

        ::closedir (dir);
        return names;
    }

    // The folder above the open one (the last of `levels`): its ".." when
    // that is still the folder recorded there, else that folder found again
    // from `top` by the recorded names. -1 when it is not where it was.
    int reopenAbove (int open, const std::vector<Level>& levels, int top)
    {
        const int up = ::openat (open, "..", folderFlags);

        if (up >= 0 && identityOf (up).sameAs (levels.back().identity))
            return up;

        if (up >= 0)
            ::close (up);

        int at = -1;

        for (const auto& level : levels)
        {
            const int next = ::openat (at < 0 ? top : at, level.name.c_str(), folderFlags | O_NOFOLLOW);

            if (at >= 0)
                ::close (at);

            at = next;

            if (at < 0)
                return -1;

            if (! identityOf (at).sameAs (level.identity))
            {
                ::close (at);
                return -1;
            }
        }

        return at;
    }

    // Counts the entry `name` in the folder at the end of `levels` (in the
    // folder above the removed one, whose path is `above`, when `levels` is
    // empty) as one that stays, and names the first such.
    void noteLeft (FolderRemoval& result, const std::string& above, const std::vector<Level>& levels,
                   const std::string& name)
    {
        ++result.entriesLeft;

        if (result.firstLeft.isNotEmpty())
            return;

        auto path = above;

        for (const auto& level : levels)
            path += "/" + level.name;

        path += "/" + name;
        result.firstLeft = FileNames::escaped (path.c_str());
    }

    // Empties and removes the folder `name` in `top` (whose path is `above`).
    // True when it is gone.
    bool removeTree (int top, const std::string& above, const std::string& name, FolderRemoval& result)
    {
        std::vector<Level> levels;
        int open = -1;

        const auto left = [&] (const std::string& entry) { noteLeft (result, above, levels, entry); };

        const auto removeFolder = [&left] (int in, const std::string& entry)
        {
            if (::unlinkat (in, entry.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
                return true;

            left (entry);
            return false;
        };

        // Opens the folder `entry` in `in` as itself and makes it the open one.
        const auto descend = [&levels, &open] (int in, const std::string& entry)
        {
            const int inner = ::openat (in, entry.c_str(), folderFlags | O_NOFOLLOW);

            if (inner < 0)
                return false;

            levels.push_back ({ entry, identityOf (inner), namesIn (inner), 0 });

            if (open >= 0)
                ::close (open);

            open = inner;
            return true;
        };

        if (! descend (top, name))
            return removeFolder (top, name); // an empty folder needs no reading

        while (true)
        {
            auto& level = levels.back();

            if (level.next < level.names.size())
            {
                const auto entry = level.names[level.next++];
                struct stat info;

                if (::fstatat (open, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                {
                    if (errno != ENOENT)
                        left (entry);
                }
                else if (! S_ISDIR (info.st_mode))
                {
                    // A link (or anything else) goes as itself.
                    if (::unlinkat (open, entry.c_str(), 0) != 0 && errno != ENOENT)
                        left (entry);
                }
                else if (! descend (open, entry))
                {
                    removeFolder (open, entry);
                }

                continue;
            }

            // This folder is emptied as far as it could be: it is removed
            // from the folder above.
            const auto done = std::move (level.name);
            levels.pop_back();

            if (levels.empty())
            {
                ::close (open);
                return removeFolder (top, done);
            }

            const int up = reopenAbove (open, levels, top);
            ::close (open);
            open = up;

            if (open < 0)
            {
                // Lost: the folder just emptied and every folder above it
                // stay, as far as the walk can tell.
                left (done);

                while (! levels.empty())
                {
                    const auto entry = levels.back().name;
                    levels.pop_back();
                    left (entry);
                }

                return false;
            }

            removeFolder (open, done);
        }
    }
}

FolderRemoval removeFolderWhole (const juce::File& folder)
{
    FolderRemoval result;
    const auto path = folder.getFullPathName();

    if (path.isEmpty() || folder.getParentDirectory() == folder)
    {
        result.entriesLeft = 1;
        result.firstLeft = path;
        return result;
    }

    const auto parentPath = folder.getParentDirectory().getFullPathName().toStdString();
    const auto name = folder.getFileName().toStdString();
    const auto above = parentPath == "/" ? std::string() : parentPath;
    const int parent = ::open (parentPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);

    if (parent < 0)
    {
        noteLeft (result, above, {}, name);
        return result;
    }

    struct stat info;

    if (::fstatat (parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        result.gone = errno == ENOENT;
    }
    else if (! S_ISDIR (info.st_mode))
    {
        // A link (or anything else) in the folder's place goes as itself.
        result.gone = ::unlinkat (parent, name.c_str(), 0) == 0 || errno == ENOENT;
    }
    else
    {
        result.gone = removeTree (parent, above, name, result);
    }

    if (! result.gone && result.entriesLeft == 0)
        noteLeft (result, above, {}, name);

    ::close (parent);
    return result;
}
