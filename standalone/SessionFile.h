#pragma once

#include "processor/MemoryBlockText.h"
#include "processor/StateFiles.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// A session file (".ksess"): the device state, the processor's state chunk and
// the tempo, in JUCE's properties-file form, written as XML:
//   <PROPERTIES>
//     <VALUE name="audioSetup"><DEVICESETUP .../></VALUE>
//     <VALUE name="filterState" val="1234.ABC..."/>
//     <VALUE name="tempo" val="120"/>
//   </PROPERTIES>
//
// The file is read and written here rather than through juce::PropertiesFile,
// so that a damaged file reaches JUCE's readers only through the guarded
// reading of PropertiesReading, which reads what juce::PropertiesFile reads:
// the XML form and JUCE's binary forms alike.
class SessionFile
{
public:
    struct Contents
    {
        std::unique_ptr<juce::XmlElement> deviceState;      // null: the device stays as it is
        std::optional<juce::MemoryBlock> processorState;    // none: the state stays as it is
        std::optional<float> tempo;                         // none: the tempo stays as it is
    };

    // Writes the three keys and nothing else, replacing the file as one step;
    // false when the file could not be written.
    static bool write (const juce::File& file, const juce::XmlElement* deviceState,
                       const juce::MemoryBlock& processorState, int tempo);

    // The file's contents, or the reason it cannot be used: a file the
    // properties reader gets nothing from (or that would trouble it, see
    // PropertiesReading) gives nothing at all. Each key is taken on its own, and
    // one that is missing or holds nothing usable leaves its part of the
    // running setup as it is while the others apply: a device setup that
    // holds no element, a state that is empty, has no full stop or decodes to
    // nothing, a tempo that is no positive number (or more than any tempo
    // control makes). Keys of other names are ignored.
    struct ReadResult
    {
        std::optional<Contents> contents;
        juce::String problem; // set when contents is empty
    };

    // A file larger than maxFileBytes is refused from its size, before any of
    // it is read, as one that cannot be read.
    static ReadResult read (const juce::File& file);

    // The largest session this program writes, with the longest state the
    // processor takes (see StateFiles).
    static constexpr juce::int64 maxFileBytes = StateFiles::maxFileBytes;
};
