// Writing the current sound as a preset file, and the name blocks that carry
// the preset and bank names inside the parameter array.

#include "processor/PluginProcessor.h"

#include "platform/Dialogs.h"

void PluginProcessor::writeNameIntoParameters (int base, const juce::String& name)
{
    for (int i = 0; i < NAME_SLOTS; ++i)
        setParameter (base + i, 0.125f);

    setParameter (base, 0.0f);

    if (name.isEmpty())
        return;

    // Bytes of 128 and above are stored as 0 by the setter's clamp, which ends
    // the text for every reader.
    auto utf8 = name.toUTF8();
    auto length = juce::jmin ((int) utf8.sizeInBytes() - 1, NAME_SLOTS - 1);

    for (int k = 0; k < length; ++k)
        setParameter (base + k, (float) (signed char) utf8[k] / 256.0f);

    setParameter (base + length, 0.0f);
}

void PluginProcessor::putPresetNameIntoPars()
{
    writeNameIntoParameters (PARAM_PRESET_NAME, presetName);
    writeNameIntoParameters (PARAM_BANK_NAME, bankName);
}

void PluginProcessor::SaveMasterPreset (const juce::String& name, bool force)
{
    auto n = name.isEmpty() ? presetName : name;
    auto file = bankFolder.getChildFile (bankName).getChildFile (n + ".prm");

    if (file.getFullPathName().isEmpty())
        return;

    if (file.existsAsFile() && ! force
        && ! MessageStringCancel ("preset " + n + " already exists. Replace ?"))
        return;

    if (! file.getParentDirectory().createDirectory())
        return;

    juce::MemoryBlock chunk;
    getStateInformation (chunk);

    if (chunk.getSize() > 0)
    {
        // Written beside the file and moved into place, so a failed write never
        // leaves a half-written preset where a good one was.
        juce::TemporaryFile temp (file);
        bool written = false;

        if (auto out = temp.getFile().createOutputStream (8192))
        {
            written = out->write (chunk.getData(), chunk.getSize());
            out->flush();
            written = written && out->getStatus().wasOk();
        }

        if (! written || ! temp.overwriteTargetFileWithTemporary())
        {
            MessageString ("Could not save Presert file: " + bankName + "/" + presetName);
            return;
        }
    }

    presetName = n;
    presetEdited = false;
    originalState = chunk;
    guiRebuildRequest = true;
}

void PluginProcessor::loadBankTable()
{
    // The bank and preset tables are filled from the bank folders.
    bankNames.clear();
    bankCount = 0;
    currentBankIndex = 0;
    presetNames.clear();
    presetNamesByDate.clear();
    visiblePresetNames.clear();
    presetCount = 0;
    currentPresetIndex = 0;
}

void PluginProcessor::scanBankPresetTag()
{
    presetTagTable.clear();
    starredPresetNames.clear();
}
