#pragma once

#include <juce_core/juce_core.h>

// What a removal of a folder with everything in it left behind.
struct FolderRemoval
{
    // The folder is no longer there.
    bool gone = false;

    // The entries whose removal failed, the folder itself included when it
    // stays (a folder that stays only because something in it stayed counts
    // too). Zero when the folder is gone.
    int entriesLeft = 0;

    // The path of the first entry whose removal failed, as the user can be
    // shown it (bytes that are no UTF-8 written as "\xNN"). The walk removes
    // what a folder holds before the folder, so this is the entry that was
    // itself refused rather than a folder left because of it.
    juce::String firstLeft;
};

// Removes a folder with everything in it, by the bytes of each entry's name:
// the names inside are never read as text, so a name that is no UTF-8 is
// removed like any other (JUCE's own removal lists the folder through its
// decoder, which writes past its buffer on some such names). Nothing outside
// the folder is touched: a link inside it is removed as a link, never
// followed, and a sub-folder is entered only as itself (a folder replaced by
// a link meanwhile is not entered). When `folder` itself is a link, the link
// is removed and what it points to is left alone.
//
// However deep the tree, the walk holds no more than four descriptors open at
// once, so no depth runs it out of them. An entry that cannot be
// removed (a folder without write permission, one that cannot be read) is
// left and counted, and the walk goes on with the rest.
FolderRemoval removeFolderWhole (const juce::File& folder);
