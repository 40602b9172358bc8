/*
 * Takes away a file's mode on construction and, under root, whose access ignores modes, also
 * switches the thread's file-system user.
 */
#include "support/UnreadableFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

UnreadableFile::UnreadableFile (const juce::File& f) : file (f)
{
    ::chmod (file.getFullPathName().toRawUTF8(), 0);

    if (::geteuid() == 0)
    {
        struct stat info;

        if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
            folderMode = info.st_mode & 07777;

        ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), 0777);
        previousIdentity = (unsigned) ::setfsuid (65534);   // "nobody"
        identityChanged = true;
    }
}

UnreadableFile::~UnreadableFile()
{
    // The identity goes back first: the substitute user may not change the mode of a folder it
    // does not own.
    if (identityChanged)
    {
        ::setfsuid (previousIdentity);
        ::chmod (file.getParentDirectory().getFullPathName().toRawUTF8(), folderMode);
    }

    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
}

bool UnreadableFile::holds() const
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    // Only a refusal for lack of permission counts; a missing file, for instance, gives false.
    if (fd < 0)
        return errno == EACCES || errno == EPERM;

    ::close (fd);
    return false;
}
