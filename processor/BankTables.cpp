// The bank folders and the preset tables built from them.

#include "processor/PluginProcessor.h"

void PluginProcessor::loadBankTable()
{
    bankNames.clear();
    bankCount = 0;
    currentBankIndex = 0;
}

void PluginProcessor::loadPresetTable()
{
    presetNames.clear();
    presetNamesByDate.clear();
    visiblePresetNames.clear();
    presetCount = 0;
    currentPresetIndex = 0;
}
