#include "processor/PresetTagCache.h"

#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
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

    // The 66 tags of one preset file, and the open file's stamp (not valid
    // when it was not opened). Only regular files are opened (a FIFO or
    // device named "x.prm" would block or feed the scan endlessly): the caller
    // knows the kind from the listing. A file that cannot be read has no tags;
    // a file too short for all six parameters has tags only from the floats
    // that are wholly present.
    PresetPaths::FileStamp readTags (const std::string& path, bool isRegular, std::array<bool, 66>& tags)
    {
        tags.fill (false);

        if (! isRegular)
            return {};

        const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

        if (fd < 0)
            return {};

        char bytes[tagParameterCount * 4] = {};
        const auto got = ::pread (fd, bytes, sizeof (bytes), (off_t) tagBytesOffset);
        // The time the date order needs, from the file already open rather
        // than by its path again.
        const auto stamp = PresetPaths::stampOfOpenFile (fd);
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

        return stamp;
    }

    // The preset a folder entry is, or the empty name when it is none.
    // Exactly ".prm": "Lead.PRM" is no preset. Anything but a folder counts,
    // as a file list has it; ".prm" alone would be a preset without a name.
    juce::String presetNameOf (const PresetPaths::FolderEntry& entry)
    {
        if (entry.isDirectory || ! entry.name.endsWith (".prm"))
            return {};

        auto name = entry.name.dropLastCharacters (4);
        return PresetPaths::isSafeName (name) ? name : juce::String();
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

    // Taken before a folder is looked at: a folder changed after this moment
    // has times no older than it.
    juce::int64 readMoment()
    {
        struct timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);
        return nanosecondsOf ((juce::int64) now.tv_sec, (juce::int64) now.tv_nsec);
    }

    // Whether a folder with this stamp, read at this moment, has to be read
    // again even while its stamp stays the same.
    bool readAgainAfter (const PresetPaths::FileStamp& stamp, juce::int64 readAt)
    {
        const auto latest = juce::jmax (nanosecondsOf (stamp.modifiedSeconds, stamp.modifiedNanos),
                                        nanosecondsOf (stamp.changedSeconds, stamp.changedNanos));
        return ! stamp.valid || latest + settleNanoseconds >= readAt;
    }
}

//==============================================================================
void PresetTagCache::readBank (const juce::File& folder, Bank& bank)
{
    bank.presets.clear();
    bank.positionOf.clear();
    const auto folderPath = folder.getFullPathName().toStdString() + "/";

    for (const auto& file : PresetPaths::listFolder (folder))
    {
        Preset preset;
        preset.name = presetNameOf (file);

        if (preset.name.isEmpty())
            continue;

        preset.lowerCaseName = preset.name.toLowerCase();
        auto stamp = readTags (folderPath + file.name.toStdString(), file.isRegular, preset.tags);

        // Entries of other kinds were asked for their status by the listing;
        // a regular file that could not be opened still has a time.
        if (! stamp.valid)
            stamp = file.stamp.valid ? file.stamp : PresetPaths::stampOf (folder.getChildFile (file.name));

        preset.modifiedMillis = stamp.modifiedMillis();
        bank.positionOf.emplace (preset.name, (int) bank.presets.size());
        bank.presets.push_back (std::move (preset));
    }
}

void PresetTagCache::refresh (const juce::File& root)
{
    const auto readAt = readMoment();

    std::vector<Bank> nextBanks;
    std::vector<Folder> nextFolders;
    foldersRead = 0;
    tableOfBanks = false;
    refreshedRoot = root;

    // The stamps are taken with the listing, before any bank folder is
    // listed: a change in between shows in the next stamp, not only in the
    // listing.
    for (const auto& entry : PresetPaths::listFolder (root, true))
    {
        // The same banks as the bank table lists.
        if (! entry.isDirectory || ! PresetPaths::isSafeName (entry.name))
            continue;

        Folder folder;
        folder.stamp = entry.stamp;

        Bank bank;
        const auto found = bankPosition.find (entry.name);

        if (found != bankPosition.end() && ! folders[found->second].readAgain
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

        folder.readAgain = readAgainAfter (folder.stamp, readAt);

        nextBanks.push_back (std::move (bank));
        nextFolders.push_back (folder);
    }

    bankList = std::move (nextBanks);
    folders = std::move (nextFolders);

    bankPosition.clear();
    bankPosition.reserve (bankList.size());
    for (size_t i = 0; i < bankList.size(); ++i)
        bankPosition.emplace (bankList[i].name, i);
}

void PresetTagCache::clear()
{
    refreshedRoot = juce::File();
    listing = {};
    bankList.clear();
    folders.clear();
    bankPosition.clear();
    foldersRead = 0;
    tableOfBanks = false;
    bankStart.clear();
    bankPresetCount = 0;
    positions.clear();
    indexedNames.clear();
    lowerCaseNames.clear();
}

//==============================================================================
const PresetTagCache::PresetOrders* PresetTagCache::listBank (const juce::File& root, const juce::String& bank)
{
    const auto readAt = readMoment();
    const auto folder = PresetPaths::bankDirectory (root, bank);

    if (folder == juce::File())
        return nullptr;

    const auto stamp = PresetPaths::stampOf (folder);

    if (! stamp.valid)
        return nullptr;

    if (listing.root == root && listing.bank == bank && ! listing.folder.readAgain && listing.folder.stamp == stamp)
        return &listing.orders;

    listing.root = root;
    listing.bank = bank;
    std::vector<DatedPreset> presets;

    if (! listingFromBanks (root, stamp, presets))
    {
        // The stamp is taken before the listing: a change in between shows
        // in the next stamp.
        listing.folder.stamp = stamp;
        listing.folder.readAgain = readAgainAfter (stamp, readAt);
        ++listedFolders;

        for (const auto& entry : PresetPaths::listFolder (folder, true))
        {
            auto name = presetNameOf (entry);
            if (name.isNotEmpty())
                presets.push_back ({ std::move (name), entry.stamp.modifiedMillis() });
        }
    }

    sortListing (presets);
    return &listing.orders;
}

bool PresetTagCache::listingFromBanks (const juce::File& root, const PresetPaths::FileStamp& stamp,
                                       std::vector<DatedPreset>& presets)
{
    const auto found = bankPosition.find (listing.bank);

    if (root != refreshedRoot || found == bankPosition.end())
        return false;

    const auto& folder = folders[found->second];

    if (folder.readAgain || folder.stamp != stamp)
        return false;

    listing.folder = folder;
    const auto& kept = bankList[found->second].presets;
    presets.reserve (kept.size());

    for (const auto& preset : kept)
        presets.push_back ({ preset.name, preset.modifiedMillis });

    return true;
}

void PresetTagCache::sortListing (std::vector<DatedPreset>& presets)
{
    // Each file's time was read once, before the sort: newest first, files
    // of the same time in listing order.
    std::stable_sort (presets.begin(), presets.end(),
                      [] (const DatedPreset& a, const DatedPreset& b) { return a.modifiedMillis > b.modifiedMillis; });

    auto& orders = listing.orders;
    orders.newestFirst.clearQuick();
    orders.newestFirst.ensureStorageAllocated ((int) presets.size());
    for (auto& preset : presets)
        orders.newestFirst.add (std::move (preset.name));

    orders.byName = orders.newestFirst;
    orders.byName.sort (true);
}

//==============================================================================
void PresetTagCache::indexTableOfBanks (const juce::Array<presetBankTag>& table)
{
    positions.clear();
    indexedNames.clear();
    lowerCaseNames.clear();

    bankStart.clear();
    bankStart.reserve (bankList.size());
    bankPresetCount = 0;

    for (const auto& bank : bankList)
    {
        bankStart.push_back (bankPresetCount);
        bankPresetCount += (int) bank.presets.size();
    }

    tableOfBanks = true;

    if (! answersFromBanks (table))
    {
        takeNamesFromBanks();
        reindex (table);
    }
}

void PresetTagCache::recordMovedToEnd (const juce::Array<presetBankTag>& table, int from)
{
    if (tableOfBanks)
        takeNamesFromBanks();

    // The names move as the record did; the next index finds them in place.
    if (from >= 0 && (size_t) from < indexedNames.size() && lowerCaseNames.size() == indexedNames.size())
    {
        std::rotate (indexedNames.begin() + from, indexedNames.begin() + from + 1, indexedNames.end());
        std::rotate (lowerCaseNames.begin() + from, lowerCaseNames.begin() + from + 1, lowerCaseNames.end());
    }

    reindex (table);
}

void PresetTagCache::recordsRenamed (const juce::Array<presetBankTag>& table)
{
    if (tableOfBanks)
        takeNamesFromBanks();

    reindex (table);
}

int PresetTagCache::find (const juce::Array<presetBankTag>& table, const juce::String& bank, const juce::String& preset)
{
    const auto matches = [&] (int position)
    {
        const auto& record = table.getReference (position);
        return sameName (record.bankName, bank) && sameName (record.presetName, preset);
    };

    if (answersFromBanks (table))
    {
        const auto position = findInBanks (bank, preset);
        if (position < 0 || matches (position))
            return position;

        // The table changed without the index.
        takeNamesFromBanks();
        reindex (table);
    }

    if (! mapIsCurrent (table))
        reindex (table);

    auto position = findInMap (bank, preset);

    if (position >= 0 && ! matches (position))
    {
        reindex (table);
        position = findInMap (bank, preset);
    }

    return position;
}

const juce::String& PresetTagCache::lowerCaseName (const juce::Array<presetBankTag>& table, int position)
{
    const auto& name = table.getReference (position).presetName;

    if (answersFromBanks (table))
    {
        const auto& preset = presetAt (position);
        if (sameName (preset.name, name))
            return preset.lowerCaseName;

        takeNamesFromBanks();
        reindex (table);
    }

    if (! mapIsCurrent (table) || ! sameName (indexedNames[(size_t) position], name))
        reindex (table);

    return lowerCaseNames[(size_t) position];
}

//==============================================================================
bool PresetTagCache::answersFromBanks (const juce::Array<presetBankTag>& table) const
{
    return tableOfBanks && table.size() == bankPresetCount;
}

int PresetTagCache::findInBanks (const juce::String& bank, const juce::String& preset) const
{
    const auto inRoot = bankPosition.find (bank);
    if (inRoot == bankPosition.end())
        return -1;

    const auto& presets = bankList[inRoot->second].positionOf;
    const auto inBank = presets.find (preset);
    return inBank == presets.end() ? -1 : bankStart[inRoot->second] + inBank->second;
}

const PresetTagCache::Preset& PresetTagCache::presetAt (int position) const
{
    // The last bank starting at or before the position; empty banks start
    // where the next one does, so it is the one holding it.
    const auto next = std::upper_bound (bankStart.begin(), bankStart.end(), position);
    const auto bank = (size_t) (next - bankStart.begin()) - 1;
    return bankList[bank].presets[(size_t) (position - bankStart[bank])];
}

void PresetTagCache::takeNamesFromBanks()
{
    indexedNames.clear();
    lowerCaseNames.clear();
    indexedNames.reserve ((size_t) bankPresetCount);
    lowerCaseNames.reserve ((size_t) bankPresetCount);

    for (const auto& bank : bankList)
    {
        for (const auto& preset : bank.presets)
        {
            indexedNames.push_back (preset.name);
            lowerCaseNames.push_back (preset.lowerCaseName);
        }
    }

    tableOfBanks = false;
}

void PresetTagCache::reindex (const juce::Array<presetBankTag>& table)
{
    tableOfBanks = false;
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

bool PresetTagCache::mapIsCurrent (const juce::Array<presetBankTag>& table) const
{
    return ! tableOfBanks && indexedNames.size() == (size_t) table.size() && lowerCaseNames.size() == indexedNames.size();
}

int PresetTagCache::findInMap (const juce::String& bank, const juce::String& preset) const
{
    const auto inBank = positions.find (bank);
    if (inBank == positions.end())
        return -1;

    const auto found = inBank->second.find (preset);
    return found == inBank->second.end() ? -1 : found->second;
}
