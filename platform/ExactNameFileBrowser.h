#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

// JUCE's own file browser, with every entry it lists opened and chosen by its
// own name.
//
// JUCE's list makes each entry's path with File::getChildFile, which reads a
// name starting with "~" as a home folder: such a folder could not be opened,
// and choosing such a file left the name box with the file chosen before, or
// named something in another folder. Those entries are found again by their
// names; the name box gets "./" before such a name, which JUCE reads as that
// name in the folder shown.
//
// JUCE's listing reads every name as UTF-8, whatever its bytes: a name whose
// bytes are no UTF-8 is shown as other characters, which name another entry
// or none. Such entries are not listed, nor one whose shown name such an
// entry shares (the two rows could not be told apart).
class ExactNameFileBrowser : public juce::FileBrowserComponent,
                             private juce::AsyncUpdater
{
public:
    // As juce::FileBrowserComponent's, without a preview.
    ExactNameFileBrowser (int flags, const juce::File& initialFileOrDirectory, const juce::FileFilter* filter);
    ~ExactNameFileBrowser() override;

    bool isFileSuitable (const juce::File& file) const override;
    bool isDirectorySuitable (const juce::File& file) const override;
    void selectionChanged() override;
    void fileClicked (const juce::File& file, const juce::MouseEvent& e) override;
    void fileDoubleClicked (const juce::File& file) override;

    // The entry a row of the list stands for: the file JUCE made for it, or
    // the entry of the folder shown whose "~" name it misread; an invalid
    // File when that entry cannot be told.
    juce::File entryFor (const juce::File& listed) const;

private:
    // JUCE's browser starts listing its first folder from its constructor, on
    // a thread of its own that asks the filter above, which is not there
    // before this class is whole: it is given a place to start that lists
    // nothing (a file inside a folder that is none), and the real one after.
    static juce::File unlistable();

    void handleAsyncUpdate() override;
    juce::File initialFile;

    // What one folder's listing says of its names, kept while the folder's
    // status stays the same.
    struct FolderNames
    {
        juce::String path;
        juce::int64 device = 0, inode = 0, modifiedNanos = 0, changedNanos = 0, listedAt = 0;
        bool valid = false;
        juce::StringArray unclear;      // shown names of entries that no text gives back
        juce::StringArray tildeNames;   // names starting with "~"
    };

    bool listedAsItself (const juce::File& file) const;
    juce::StringArray tildeNamesIn (const juce::File& folder) const;
    const FolderNames& namesIn (const juce::File& folder) const; // with the lock held
    juce::TextEditor* nameBox() const;
    void showInNameBox (const juce::String& name);

    mutable std::mutex lock;
    mutable FolderNames names;

    JUCE_DECLARE_NON_COPYABLE (ExactNameFileBrowser)
};
