#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Replaces a file's content as one step: the bytes are written to a temporary
// file beside it and synced to the disk, the temporary file is renamed over the
// target, and the folder is synced so the rename lasts. A failed or interrupted
// write (a power cut included) leaves the old file whole. The temporary file is
// hidden and carries Kaleon's own mark: "." + the target's name +
// ".kaleon-tmp-" + 16 lower-case hexadecimal digits (random); of a name too long
// to take the mark within a file name's 255 bytes, only as many whole
// characters from its start as leave room for it. A write holds a
// lock (flock) on it until it is renamed. Those that killed earlier writes of
// the same target left behind are removed by the next write, by the rules of
// removeLeftoverTemporaryFiles below (so a write never removes the fresh file of
// another write of the same target running at the same time). Missing parent
// folders are created. Returns false when anything failed, a failed sync of the
// bytes included (the target is then as it was and the temporary file gone).
bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes);
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data);
bool writeFileAtomically (const juce::File& target, const juce::String& text);

// The same, with content too large to be held at once: content writes it to
// the temporary file's descriptor (writeAllBytes, or a copy between
// descriptors) and returns false when it could not.
bool writeFileAtomically (const juce::File& target, const std::function<bool (int descriptor)>& content);

// Every byte to the descriptor, through short writes and interrupted calls.
bool writeAllBytes (int descriptor, const void* data, size_t numBytes);

// Removes what writes cut short (the program killed, the machine stopped
// mid-write) left in a folder: the files named exactly as the temporary files
// above are, "." + a name of at least one character + ".kaleon-tmp-" + 16
// lower-case hexadecimal digits, whatever file they were written for. Only
// regular files (links are never followed to one, nor removed) are removed,
// and only those last changed more than a minute ago that neither a write
// still running (its flock) nor any other program (a record lock, fcntl)
// holds. With subFolders, each folder directly inside it (or reached by a link
// there) is swept the same way, one level down, as the bank folders lie in
// theirs. One listing per folder, and only names of that form are looked at
// any further, so a large preset library costs little more than reading its
// folders. Every other file stays, whoever made it, temporary files of other
// programs and of earlier forms of Kaleon's own included; a missing folder is
// no error.
void removeLeftoverTemporaryFiles (const juce::File& folder, bool subFolders = false);

// The same for the temporary files that JUCE's own writers (juce::TemporaryFile,
// through which juce::PropertiesFile saves) leave beside a target when cut
// short: the target's name without its extension + "_temp" + a number of one to
// eight lower-case hexadecimal digits with no leading zero + the extension
// ("Kaleon_temp1a2b3c.settings" for "Kaleon.settings"). Nothing else in the
// folder is looked at; the same age and lock rules apply.
void removeLeftoverJuceTemporaryFiles (const juce::File& target);
