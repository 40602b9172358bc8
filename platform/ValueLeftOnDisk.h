#pragma once

#include "platform/WholeFile.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>

// One value of a properties file in XML form that may be hundreds of times
// larger than all its other values together (a stored processor state), and
// that nobody reading the file needs: it stays on disk. A reader gets the
// file's bytes with the value's text left out, passing over it unread where
// its first bytes tell its length; a save copies it, as the file on disk
// holds it then, into the file that replaces it, without decoding it or
// holding it in memory.
//
// The value is the one of the element JUCE's properties writer makes for its
// key, <VALUE name="key" val="...">: its text runs to the attribute's closing
// quote, which no attribute value holds unescaped. When the file holds the
// key more than once, the last is the one (as the properties reader keeps a
// key's last value).
class ValueLeftOnDisk
{
public:
    // The length in bytes of the whole value, from as many of its first bytes
    // as are at hand (up to lengthLookBytes); nothing when they do not tell it.
    using LengthFromStart = std::function<std::optional<juce::int64> (const char* start, size_t available)>;
    static constexpr size_t lengthLookBytes = 32;

    ValueLeftOnDisk (const juce::String& key, LengthFromStart lengthFromStart);

    struct Read
    {
        WholeFile::Result file;   // the bytes, each value of the key read as empty (val="")
        bool valueFound = false;
    };

    // The file as WholeFile reads it, the value's text left out; maxBytes
    // bounds the file itself.
    Read readWithout (const juce::File& file, juce::int64 maxBytes) const;

    // Writes the text of the value that the file holds now to the
    // descriptor; false when the file holds none or the copy failed.
    bool copyValue (const juce::File& file, int toDescriptor) const;

    // Writes text in place of the target, atomically, with the value of its
    // last element of the key (written with no value: val="") put in by
    // value, which writes it to the descriptor. False when the text holds no
    // such element or a write failed; the target is then as it was.
    bool writeWithValue (const juce::File& target, const std::string& text,
                         const std::function<bool (int descriptor)>& value) const;

private:
    struct Span { juce::int64 offset = 0, length = 0; };
    struct Scan;

    void scan (const juce::File& file, juce::int64 maxBytes, bool keepTheRest, Scan& result) const;

    std::string start;
    LengthFromStart lengthFromStart;
};
