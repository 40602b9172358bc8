// Category tags, stars and search over every preset of every bank.

#include "processor/PluginProcessor.h"

void PluginProcessor::scanBankPresetTag()
{
    presetTagTable.clear();
    starredPresetNames.clear();
}
