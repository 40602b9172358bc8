#include "processor/SettingsStore.h"

#include <map>
#include <mutex>

std::shared_ptr<juce::PropertiesFile> SettingsStore::open (const juce::File& file,
                                                           const juce::PropertiesFile::Options& options)
{
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<juce::PropertiesFile>> openFiles;

    const std::lock_guard<std::mutex> guard (mutex);
    auto& entry = openFiles[file.getFullPathName()];

    if (auto existing = entry.lock())
        return existing;

    auto created = std::make_shared<juce::PropertiesFile> (file, options);
    entry = created;
    return created;
}
