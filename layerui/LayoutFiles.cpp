/*
 * Maps an instrument's word to its layout files in one folder and converts their lines to and from
 * text. Listing, the save target and the extension check all go through extensionFor, so they
 * agree on which files belong to a word. Only the folder is kept between calls.
 */
#include "layerui/LayoutFiles.h"

#include "platform/AtomicFile.h"
#include "platform/FolderListing.h"
#include "platform/RegularFile.h"


LayoutFiles::LayoutFiles (const juce::File& layoutsFolder) : folder (layoutsFolder) {}

juce::String LayoutFiles::extensionFor (const juce::String& word)
{
    return "." + word;
}

juce::Array<juce::File> LayoutFiles::list (const juce::String& word) const
{
    // Hidden files count as well: a layout saved as ".name" is still the user's.
    return filesWithExtension (folder, extensionFor (word));
}

juce::File LayoutFiles::defaultSaveTarget (const juce::String& word) const
{
    return folder.getChildFile ("Layout" + extensionFor (word));
}

juce::File LayoutFiles::withExtension (const juce::File& chosen, const juce::String& word)
{
    // The leading :: picks the free function; without it this member would call itself without
    // end.
    return ::withExtension (chosen, extensionFor (word));
}

juce::String LayoutFiles::textOf (const juce::StringArray& lines)
{
    juce::String text;

    for (const auto& line : lines)
        text << line << "\r";

    return text;
}

juce::StringArray LayoutFiles::splitLines (const juce::String& text)
{
    // For example "3\r\n5\r" gives "3", "5" and an empty line: the pair counts once, and the final
    // add runs even with nothing collected.
    juce::StringArray lines;
    juce::String current;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '\r' || c == '\n')
        {
            lines.add (current);
            current.clear();

            // A carriage return with its line feed is one break.
            if (c == '\r' && *p == '\n')
                ++p;
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }

    lines.add (current);
    return lines;
}

bool LayoutFiles::read (const juce::File& file, juce::StringArray& lines)
{
    lines.clear();

    if (! isRegularFile (file))
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    lines = splitLines (in.readEntireStreamAsString());
    return true;
}

bool LayoutFiles::write (const juce::File& file, const juce::StringArray& lines)
{
    return writeFileAtomically (file, textOf (lines));
}

bool LayoutFiles::remove (const juce::File& file)
{
    // deleteFile also reports success when nothing is there, so the existence test comes first to
    // make a missing file return false.
    return file.existsAsFile() && file.deleteFile();
}
