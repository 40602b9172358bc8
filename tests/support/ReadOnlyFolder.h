#pragma once

#include <juce_core/juce_core.h>

// A folder in which nothing can be made, renamed or removed, for as long as
// this object lives: its write permission is taken away. Folder permissions do
// not hold for root, and the tests may run as root; then the calling thread
// also takes an ordinary user's identity for file access meanwhile (its
// file-system user id alone, which is the thread's own), so that the folder
// refuses it as it would refuse any user. Only file access from the calling
// thread is held back; the folder's parents and its files keep the rights
// they were made with (readable by everyone under the usual umask).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folder);
    ~ReadOnlyFolder();

    // Whether the folder does refuse a new file from this thread (the test
    // cannot show anything otherwise).
    bool holds() const;

private:
    juce::File folder;
    bool identityChanged = false;
    unsigned previousIdentity = 0;

    JUCE_DECLARE_NON_COPYABLE (ReadOnlyFolder)
};
