// Writing the current sound as a preset file, and the name blocks that carry
// the preset and bank names inside the parameter array.

#include "processor/PluginProcessor.h"

#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "processor/PresetPaths.h"

void PluginProcessor::writeNameIntoParameters (int base, const juce::String& name)
{
    for (int i = 0; i < NAME_SLOTS; ++i)
        setParameter (base + i, 0.125f);

    setParameter (base, 0.0f);

    if (name.isEmpty())
        return;

    // One parameter per UTF-8 byte (not per character: a character may take
    // several bytes). Bytes of 128 and above are stored as 0 by the setter's
    // clamp, which ends the text for every reader.
    auto utf8 = name.toUTF8();
    const auto* bytes = utf8.getAddress();
    auto length = juce::jmin ((int) utf8.sizeInBytes() - 1, NAME_SLOTS - 1);

    for (int k = 0; k < length; ++k)
        setParameter (base + k, (float) (signed char) bytes[k] / 256.0f);

    setParameter (base + length, 0.0f);
}

void PluginProcessor::putPresetNameIntoPars()
{
    writeNameIntoParameters (PARAM_PRESET_NAME, presetName);
    writeNameIntoParameters (PARAM_BANK_NAME, bankName);
}

bool PluginProcessor::SaveMasterPreset (const juce::String& name, bool force)
{
    auto n = name.isEmpty() ? presetName : name;
    auto file = PresetPaths::presetFile (bankFolder, bankName, n);

    // A name that is no single file name inside the bank is never written.
    if (file == juce::File())
    {
        MessageString ("Could not save Presert file: " + bankName + "/" + n);
        return false;
    }

    if (file.existsAsFile() && ! force
        && ! MessageStringCancel ("preset " + n + " already exists. Replace ?"))
        return false;

    juce::MemoryBlock chunk;

    // A preset that its own load would refuse is not written.
    if (const auto leftOut = getStateToKeep (chunk); leftOut.isNotEmpty())
    {
        MessageString (leftOut + "\nThe preset " + bankName + "/" + n + " was not saved.");
        return false;
    }

    // Written beside the file and renamed over it: a failed save leaves the
    // old preset whole.
    if (! writeFileAtomically (file, chunk))
    {
        MessageString ("Could not save Presert file: " + bankName + "/" + n);
        return false;
    }

    presetName = n;
    presetEdited = false;
    originalState = std::move (chunk);
    guiRebuildRequest = true;
    return true;
}
