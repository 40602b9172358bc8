#pragma once

#include <juce_core/juce_core.h>

// How a name that a folder listing gives becomes text, and how a name becomes
// a path again. File names on Linux are bytes; the program names files by
// juce::String, which a path turns back into UTF-8 bytes.
namespace FileNames
{
    // The text a name's bytes read as, character by character as JUCE's UTF-8
    // decoder takes them, up to the first character it reads as NUL; this is
    // what JUCE's own folder listing shows for the name. It is made without
    // ever holding the bytes themselves as a text: a juce::String made straight
    // from bytes that are no UTF-8 counts its size by the characters and
    // copies the bytes, which may be more.
    juce::String textOf (const char* bytes);

    // The text an entry's name is listed and opened by, or the empty string
    // when no text names that entry: bytes that are no UTF-8 (a stray byte
    // 0xff, an overlong form such as 0xc0 0x80) read as other characters, and
    // the path made from those names another entry or none. A name counts
    // only when its text gives back exactly its bytes.
    juce::String shownName (const char* bytes);

    // The entry `name` directly inside `folder`, joined as text. The name is
    // never read as a path: juce::File::getChildFile would take a leading
    // "~" for a home folder and "." or ".." for steps up the tree. The caller
    // knows the name is one entry's name (no separator, not "." or "..");
    // an empty name, or a folder without a path, gives an invalid File.
    juce::File child (const juce::File& folder, const juce::String& name);
}
