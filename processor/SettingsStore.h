#pragma once

#include "platform/PropertiesReading.h"
#include "processor/SettingsProperties.h"
#include "processor/StateFiles.h"

#include <memory>

// Settings files that several owners in one process share.
//
// "Kaleon.settings" is kept by the processor ("scale", "pluginsType") and, in
// the application, by the holder around it ("audioSetup", "tempo", window
// position ...). If each owned a properties object of its own, every save would
// write only the keys that side knows and drop the other's. Instead, every
// owner of one file gets the same object, so each save writes all keys.
class SettingsStore
{
public:
    // The properties object of that file, shared with every other owner that
    // opened it and is still alive. The file is read (once, and checked) when
    // it is first opened; the options apply when it is first opened.
    static std::shared_ptr<SettingsProperties> open (const juce::File& file,
                                                       const juce::PropertiesFile::Options& options);

    // The largest settings file read: the largest this program writes, its
    // quit having stored the longest state the processor takes
    // (StateFiles::maxFileBytes). A larger file is set aside, from its size,
    // before any of it is read. A binary form past the reader's own bound
    // (PropertiesReading), far below this one, is read and then refused.
    static constexpr juce::int64 maxFileBytes = StateFiles::maxFileBytes;
    static_assert (maxFileBytes >= 4 + (juce::int64) PropertiesReading::maxBinaryBytes);

    // When the open that read the file had to set a damaged file aside (or
    // leave it in place, unread and never written over), the text that tells
    // the user so; given once, to the first caller after that open, and empty
    // otherwise. The processor shows it as it starts, whichever owner opened
    // the file first.
    static juce::String takeDamageNotice (const juce::File& file);
};
