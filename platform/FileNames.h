#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// How a name that a folder listing gives becomes text, and how a name becomes
// a path again. File names on Linux are bytes; the program names files by
// juce::String, which a path turns back into UTF-8 bytes.
namespace FileNames
{
    // The text a name's bytes read as in JUCE's decoder, one U+FFFD for each
    // maximal subpart of them that is no UTF-8: what JUCE's own folder
    // listing shows for the name.
    juce::String textOf (const char* bytes);

    // The text an entry's name is listed and opened by, or the empty string
    // when no text names that entry: its bytes are text only when they are
    // strict UTF-8 (Utf8Text). Others (a stray byte 0xff, an overlong form
    // such as 0xc0 0x80) read as other characters, and the path made from
    // those names another entry or none; or (a surrogate, a value above
    // U+10FFFF) they read as no character that can be shown.
    juce::String shownName (const char* bytes);

    // The entry `name` directly inside `folder`, joined as text. The name is
    // never read as a path: juce::File::getChildFile would take a leading
    // "~" for a home folder and "." or ".." for steps up the tree. The caller
    // knows the name is one entry's name (no separator, not "." or "..");
    // an empty name, or a folder without a path, gives an invalid File.
    juce::File child (const juce::File& folder, const juce::String& name);

    // A path that the system hands over as bytes (the environment, a program
    // argument), as text: empty when its bytes are no UTF-8 (as shownName
    // judges), which JUCE's decoder must never see.
    juce::String textOfPath (const char* bytes);

    // Whether a path names its file from the root, starting with "/". Only
    // such a path may become a juce::File as it stands: JUCE counts one that
    // starts with "~" as whole too, and finds it by reading HOME unchecked
    // (over again, for ever, when HOME itself starts with "~"), and reads a
    // relative one from the working folder.
    bool isFullPath (const juce::String& path);

    // The file a program argument names, a relative one taken from the
    // working folder (a leading "~" is part of a name there: a shell has
    // already made its home folder of any it meant as one); an invalid File
    // when the argument or the working folder is not UTF-8 (or the argument
    // is empty).
    juce::File fileFromArgument (const char* bytes);

    // The bytes shown with every byte that is no part of UTF-8 written as
    // "\xNN", for telling the user which path is meant.
    juce::String escaped (const char* bytes);

    // One entry of a folder as the system lists it. The name is checked
    // before it becomes text: `name` is empty when no text gives the bytes
    // back (shownName), and such an entry is one that no listing shows.
    struct Entry
    {
        const char* bytes = nullptr;   // the name as the folder holds it
        juce::String name;
        int folder = -1;               // the listed folder, open during the call
        unsigned char type = 0;        // as the listing gives it (DT_...)

        // The entry's kind, the link followed; asked of the system only
        // where the listing does not say.
        bool isDirectory() const;
        bool isRegular() const;
    };

    // Every entry of the folder but "." and "..", in the file system's own
    // order, straight from the folder's bytes: no name passes through JUCE's
    // decoder on the way. Gives whether the folder was read to its end; a
    // folder that cannot be opened lists nothing.
    bool eachEntry (const juce::File& folder, const std::function<void (const Entry&)>& use);
    // The same for a folder already open (any descriptor of it, O_PATH too).
    bool eachEntry (int folderDescriptor, const std::function<void (const Entry&)>& use);
}
