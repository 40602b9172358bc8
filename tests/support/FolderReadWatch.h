#pragma once

#include <string>

namespace testing_support
{

// Tells when some process has read a folder through to its end: opened it,
// listed it and closed it again (inotify), as a scan of the folder does. The
// watch starts when the object is made; reading without writing is all that
// counts.
class FolderReadWatch
{
public:
    explicit FolderReadWatch (const std::string& folder);
    ~FolderReadWatch();

    bool watching() const { return watch >= 0; }

    // Whether the folder has been read since the watch began (never blocks).
    bool hasBeenRead();

private:
    int descriptor = -1;
    int watch = -1;
    bool read = false;
};

} // namespace testing_support
