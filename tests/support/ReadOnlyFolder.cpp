/*
 * Makes a folder refuse writes through its mode bits, and for root also by switching the thread's
 * file-system user, since root bypasses those bits.
 */
#include "support/ReadOnlyFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder (const juce::File& f) : folder (f)
{
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

    if (::geteuid() == 0)
    {
        previousIdentity = (unsigned) ::setfsuid (65534);   // "nobody"
        identityChanged = true;
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // Identity first: the chmod below needs the owner's or root's rights.
    if (identityChanged)
        ::setfsuid (previousIdentity);

    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

bool ReadOnlyFolder::holds() const
{
    const auto probe = folder.getChildFile (".probe").getFullPathName();
    const int fd = ::open (probe.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    // Other errors, such as EEXIST from a leftover .probe, do not count as refusal.
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS;

    ::close (fd);
    ::unlink (probe.toRawUTF8());
    return false;
}
