#pragma once

#include <juce_core/juce_core.h>

// A file that the calling thread cannot read, for as long as this object
// lives: its mode is 000. File modes do not hold for root, and the tests may
// run as root; then the calling thread also takes an ordinary user's identity
// for file access meanwhile (its file-system user id alone, which is the
// thread's own), and the file's folder is opened to every user, so that the
// file can still be moved or replaced there as by its owner. The file's mode
// and the folder's are given back at the end.
class UnreadableFile
{
public:
    explicit UnreadableFile (const juce::File& file);
    ~UnreadableFile();

    // Whether the file does refuse to be read by this thread (the test cannot
    // show anything otherwise).
    bool holds() const;

private:
    juce::File file;
    bool identityChanged = false;
    unsigned previousIdentity = 0;
    unsigned folderMode = 0755;

    JUCE_DECLARE_NON_COPYABLE (UnreadableFile)
};
