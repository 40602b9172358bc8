#include "processor/PresetTagCache.h"

#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Where the tag parameters lie in a preset file, which is a state chunk
    // as this program writes it (with all its layers).
    constexpr juce::int64 tagBytesOffset = ChunkLayout::writtenValueOffset (PARAM_CATEGORY_TAGS);
    constexpr int tagParameterCount = 6;
    constexpr int tagsPerParameter = 11;

    // The mask a tag parameter holds, as the tag encoding stores it. Values no
    // valid file holds (not finite, or beyond any int) give no tags rather
    // than an undefined conversion.
    int tagMaskOf (float v)
    {
        const auto scaled = (double) v * 4096.0;

        if (! std::isfinite (scaled) || scaled >= 2147483648.0 || scaled <= -2147483649.0)
            return 0;

        return (int) (v * 4096.0f);
    }

    // The 66 tags of one preset file. Only regular files are opened (a FIFO or
    // device named "x.prm" would block or feed the scan endlessly): the caller
    // knows the kind from the listing. A file that cannot be read has no tags;
    // a file too short for all six parameters has tags only from the floats
    // that are wholly present.
    void readTags (const std::string& path, bool isRegular, std::array<bool, 66>& tags)
    {
        tags.fill (false);

        if (! isRegular)
            return;

        const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

        if (fd < 0)
            return;

        char bytes[tagParameterCount * 4] = {};
        const auto got = ::pread (fd, bytes, sizeof (bytes), (off_t) tagBytesOffset);
        ::close (fd);

        for (int p = 0; p < tagParameterCount && (p + 1) * 4 <= got; ++p)
        {
            const auto bits = juce::ByteOrder::littleEndianInt (bytes + 4 * p);
            float v;
            std::memcpy (&v, &bits, sizeof (v));

            const auto mask = tagMaskOf (v);

            for (int b = 0; b < tagsPerParameter; ++b)
                tags[(size_t) (tagsPerParameter * p + b)] = ((mask / (1 << b)) % 2) != 0;
        }
    }

    // Two names share their text when one was copied from the other, as the
    // table's records are copied from the cache: then no characters need
    // comparing.
    bool sameName (const juce::String& a, const juce::String& b)
    {
        return a.getCharPointer().getAddress() == b.getCharPointer().getAddress() || a == b;
    }

    // A folder's times closer than this to the moment it was read may still
    // change within the same clock tick without its stamp showing it.
    constexpr juce::int64 settleNanoseconds = 1000000000;

    juce::int64 nanosecondsOf (juce::int64 seconds, juce::int64 nanoseconds)
    {
        return seconds * 1000000000 + nanoseconds;
    }
}

//==============================================================================
bool PresetTagCache::Stamp::operator== (const Stamp& other) const
{
    return valid && other.valid && device == other.device && inode == other.inode
           && modifiedSeconds == other.modifiedSeconds && modifiedNanos == other.modifiedNanos
           && changedSeconds == other.changedSeconds && changedNanos == other.changedNanos;
}

PresetTagCache::Stamp PresetTagCache::stampOf (const std::string& path)
{
    Stamp stamp;
    struct stat info;

    if (::stat (path.c_str(), &info) != 0)
        return stamp;

    stamp.valid = true;
    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
    stamp.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
    stamp.modifiedNanos = (juce::int64) info.st_mtim.tv_nsec;
    stamp.changedSeconds = (juce::int64) info.st_ctim.tv_sec;
    stamp.changedNanos = (juce::int64) info.st_ctim.tv_nsec;
    return stamp;
}

void PresetTagCache::readBank (const juce::File& folder, Bank& bank)
{
    bank.presets.clear();
    const auto folderPath = folder.getFullPathName().toStdString() + "/";

    for (const auto& file : PresetPaths::listFolder (folder))
    {
        if (file.isDirectory || ! file.name.endsWith (".prm"))
            continue;

        Preset preset;
        preset.name = file.name.dropLastCharacters (4);

        if (! PresetPaths::isSafeName (preset.name))
            continue;

        preset.lowerCaseName = preset.name.toLowerCase();
        readTags (folderPath + file.name.toStdString(), file.isRegular, preset.tags);
        bank.presets.push_back (std::move (preset));
    }
}

void PresetTagCache::refresh (const juce::File& root)
{
    // Taken before any folder is looked at: a folder changed after this
    // moment has times no older than it.
    struct timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const auto readAt = nanosecondsOf ((juce::int64) now.tv_sec, (juce::int64) now.tv_nsec);

    std::unordered_map<juce::String, size_t> previous;
    previous.reserve (bankList.size());
    for (size_t i = 0; i < bankList.size(); ++i)
        previous.emplace (bankList[i].name, i);

    std::vector<Bank> nextBanks;
    std::vector<Folder> nextFolders;
    foldersRead = 0;

    const auto rootPath = root.getFullPathName().toStdString() + "/";

    for (const auto& entry : PresetPaths::listFolder (root))
    {
        // The same banks as the bank table lists.
        if (! entry.isDirectory || ! PresetPaths::isSafeName (entry.name))
            continue;

        // The stamp is taken before the folder is listed: a change in
        // between shows in the next stamp, not only in the listing.
        Folder folder;
        folder.stamp = stampOf (rootPath + entry.name.toStdString());

        Bank bank;
        const auto found = previous.find (entry.name);

        if (found != previous.end() && ! folders[found->second].readAgain
            && folders[found->second].stamp == folder.stamp)
        {
            bank = std::move (bankList[found->second]);
        }
        else
        {
            bank.name = entry.name;
            readBank (root.getChildFile (entry.name), bank);
            ++foldersRead;
        }

        const auto latest = juce::jmax (nanosecondsOf (folder.stamp.modifiedSeconds, folder.stamp.modifiedNanos),
                                        nanosecondsOf (folder.stamp.changedSeconds, folder.stamp.changedNanos));
        folder.readAgain = ! folder.stamp.valid || latest + settleNanoseconds >= readAt;

        nextBanks.push_back (std::move (bank));
        nextFolders.push_back (folder);
    }

    bankList = std::move (nextBanks);
    folders = std::move (nextFolders);
}

void PresetTagCache::clear()
{
    bankList.clear();
    folders.clear();
    foldersRead = 0;
    positions.clear();
    indexedNames.clear();
    lowerCaseNames.clear();
}

//==============================================================================
void PresetTagCache::indexTable (const juce::Array<presetBankTag>& table, std::vector<juce::String> lowerNames)
{
    jassert ((int) lowerNames.size() == table.size());
    lowerCaseNames = std::move (lowerNames);
    buildPositions (table);
}

void PresetTagCache::recordMovedToEnd (const juce::Array<presetBankTag>& table, int from)
{
    if (from >= 0 && (size_t) from < lowerCaseNames.size() && lowerCaseNames.size() == indexedNames.size())
    {
        auto name = std::move (lowerCaseNames[(size_t) from]);
        lowerCaseNames.erase (lowerCaseNames.begin() + from);
        lowerCaseNames.push_back (std::move (name));
        auto indexed = std::move (indexedNames[(size_t) from]);
        indexedNames.erase (indexedNames.begin() + from);
        indexedNames.push_back (std::move (indexed));
    }

    reindex (table);
}

void PresetTagCache::reindex (const juce::Array<presetBankTag>& table)
{
    const auto size = (size_t) table.size();
    lowerCaseNames.resize (size);
    indexedNames.resize (size);

    for (size_t i = 0; i < size; ++i)
    {
        const auto& name = table.getReference ((int) i).presetName;
        if (! sameName (indexedNames[i], name))
            lowerCaseNames[i] = name.toLowerCase();
    }

    buildPositions (table);
}

void PresetTagCache::buildPositions (const juce::Array<presetBankTag>& table)
{
    positions.clear();
    indexedNames.clear();
    indexedNames.reserve ((size_t) table.size());

    // Records of one bank mostly follow each other and share the bank's
    // name: its map is looked up once per run of them.
    const juce::String* lastBank = nullptr;
    std::unordered_map<juce::String, int>* bankPositions = nullptr;

    for (int i = 0; i < table.size(); ++i)
    {
        const auto& record = table.getReference (i);

        if (lastBank == nullptr || ! sameName (*lastBank, record.bankName))
        {
            bankPositions = &positions[record.bankName];
            lastBank = &record.bankName;
        }

        // The first record of a name wins, as a walk from the start finds it.
        bankPositions->emplace (record.presetName, i);
        indexedNames.push_back (record.presetName);
    }
}

bool PresetTagCache::isCurrent (const juce::Array<presetBankTag>& table) const
{
    return indexedNames.size() == (size_t) table.size() && lowerCaseNames.size() == indexedNames.size();
}

int PresetTagCache::find (const juce::Array<presetBankTag>& table, const juce::String& bank, const juce::String& preset)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (! isCurrent (table))
        {
            reindex (table);
            continue;
        }

        int position = -1;
        const auto inBank = positions.find (bank);

        if (inBank != positions.end())
        {
            const auto found = inBank->second.find (preset);
            if (found != inBank->second.end())
                position = found->second;
        }

        if (position < 0)
            return -1;

        const auto& record = table.getReference (position);
        if (sameName (record.bankName, bank) && sameName (record.presetName, preset))
            return position;

        // The table changed without the index: index it as it is now.
        reindex (table);
    }

    return -1;
}

const juce::String& PresetTagCache::lowerCaseName (const juce::Array<presetBankTag>& table, int position)
{
    if (! isCurrent (table) || ! sameName (indexedNames[(size_t) position], table.getReference (position).presetName))
        reindex (table);

    return lowerCaseNames[(size_t) position];
}
