#pragma once

#include <juce_core/juce_core.h>

// Removes a folder with everything in it, by the bytes of each entry's name:
// the names inside are never read as text, so a name that is no UTF-8 is
// removed like any other (JUCE's own removal lists the folder through its
// decoder, which writes past its buffer on some such names). Nothing outside
// the folder is touched: a link inside it is removed as a link, never
// followed, and a sub-folder is entered only as itself (a folder replaced by
// a link meanwhile is not entered). When `folder` itself is a link, the link
// is removed and what it points to is left alone.
//
// True when the folder is gone afterwards.
bool removeFolderWhole (const juce::File& folder);
