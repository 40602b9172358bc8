#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Every save chooser of Kaleon goes through here, so that each keeps to one
// rule. The name the user types is the whole name: only the chooser's own
// extension comes off when it is there, and is added when it is not, so
// "Pad v1.3" saves "Pad v1.3.prm" and what is saved is listed afterwards; the
// extension typed alone, which names no file, is refused. The chooser itself
// asks nothing; the question before writing over a file is asked here, about
// the file that will really be written, and only once.
namespace SaveChooser
{
    // Given the named file (the chooser's answer with the extension rule
    // applied), the file that will really be written, or an invalid File to
    // stop (having said why).
    using WhereWritten = std::function<juce::File (const juce::File& named)>;

    // Opens the save chooser for files ending in extension ("." included) and
    // returns the file to write, or an invalid File when the user cancelled
    // the chooser or the question, or typed the extension alone (said with
    // MessageUnusableName). "what" names the kind of file in the question:
    // "Replace " + what + "   " + file name + " ?".
    juce::File choose (const juce::String& title, const juce::File& initial, const juce::String& extension,
                       const juce::String& what, const WhereWritten& whereWritten = nullptr);
}
