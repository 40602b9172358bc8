#pragma once

#include <juce_core/juce_core.h>

// The layout files of the Easy page: twelve Easy assignments of one
// instrument, one decimal hosted-parameter index per line, each line ended by
// a carriage return. A layout's extension is its instrument's short word, so
// every instrument lists only its own layouts, and two products sharing a
// word share their layouts.
//
// Only the folder's own entries are ever listed and read by the menu, so a
// layout name (which comes from file names and from the user) can never lead
// outside the folder. Saving goes wherever the user's file dialog points.
class LayoutFiles
{
public:
    explicit LayoutFiles (const juce::File& layoutsFolder);

    // "." followed by the word: "." alone for an instrument without one.
    static juce::String extensionFor (const juce::String& word);

    // The layouts of a word: the files directly in the folder (hidden ones
    // included, sub-folders not searched) whose extension is exactly the
    // word's, letter case included, sorted by name as people read it
    // (numbers by value, letter case ignored). Empty when the folder is not
    // set, does not exist or cannot be listed.
    juce::Array<juce::File> list (const juce::String& word) const;

    // Where the save dialog opens: "Layout" with the word's extension in the folder.
    juce::File defaultSaveTarget (const juce::String& word) const;

    // The file the user chose, with the word's extension added when it does
    // not already end with it.
    static juce::File withExtension (const juce::File& chosen, const juce::String& word);

    // The bytes of a layout: each line followed by one carriage return, no
    // line feed, no byte order mark.
    static juce::String textOf (const juce::StringArray& lines);

    // A layout's text split at every carriage return, line feed or the pair;
    // the text after the last break is one more line (empty when the text
    // ends with a break, so a twelve-line file gives thirteen lines).
    static juce::StringArray splitLines (const juce::String& text);

    // Reads a layout's lines; false (and no lines) when the file cannot be
    // opened, a vanished file included, or is not a regular file (a pipe
    // would make the read wait for ever).
    static bool read (const juce::File& file, juce::StringArray& lines);

    // Replaces the file with these lines in one step: on failure the old file,
    // if any, is left whole. Missing parent folders are created.
    static bool write (const juce::File& file, const juce::StringArray& lines);

    // Deletes a layout file; false when there was no such file or it could not
    // be deleted.
    static bool remove (const juce::File& file);

    const juce::File folder;
};
