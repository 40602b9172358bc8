#include "processor/PresetTagCache.h"

#include "platform/ParallelWork.h"
#include "processor/ChunkLayout.h"
#include "processor/OpenFolder.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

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
    // when it could not be opened). Only regular files are opened (a FIFO or
    // device named "x.prm" would block or feed the scan endlessly): the caller
    // knows the kind. A file that cannot be read has no tags; a file too short
    // for all six parameters has tags only from the floats that are wholly
    // present.
    PresetPaths::FileStamp readTags (const OpenFolder& folder, const juce::String& fileName,
                                     std::array<bool, 66>& tags)
    {
        tags.fill (false);
        const int fd = folder.openForReading (fileName);

        if (fd < 0)
            return {};

        // The stamp of the file that is read, before its bytes: a change
        // after this shows in the next stamp.
        const auto stamp = PresetPaths::stampOfOpenFile (fd);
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

        return stamp;
    }

    // Two names share their text when one was copied from the other, as the
    // table's records are copied from the cache: then no characters need
    // comparing.
    bool sameName (const juce::String& a, const juce::String& b)
    {
        return a.getCharPointer().getAddress() == b.getCharPointer().getAddress() || a == b;
    }

    // How many file statuses are worth a thread of their own. Starting one
    // costs about what a few dozen statuses do.
    constexpr size_t statusesPerThread = 1000;

    juce::int64 nanosecondsOf (juce::int64 seconds, juce::int64 nanoseconds)
    {
        return seconds * 1000000000 + nanoseconds;
    }

    juce::int64 realTime()
    {
        struct timespec now {};
        ::clock_gettime (CLOCK_REALTIME, &now);
        return nanosecondsOf ((juce::int64) now.tv_sec, (juce::int64) now.tv_nsec);
    }

    bool changedLately (const PresetPaths::FileStamp& stamp, juce::int64 readAt)
    {
        const auto latest = juce::jmax (nanosecondsOf (stamp.modifiedSeconds, stamp.modifiedNanos),
                                        nanosecondsOf (stamp.changedSeconds, stamp.changedNanos));
        return ! FileTimes::hadSettled (latest, readAt);
    }

    // Whether a folder with this stamp, read at this moment, has to be listed
    // again even while its stamp stays the same. One whose status could not
    // be read is never trusted.
    bool folderReadAgainAfter (const PresetPaths::FileStamp& stamp, juce::int64 readAt)
    {
        return ! stamp.valid || changedLately (stamp, readAt);
    }

    // The same for a file. One without a status (a link to nothing) had
    // nothing read; it is read when its status comes back.
    bool fileReadAgainAfter (const PresetPaths::FileStamp& stamp, juce::int64 readAt)
    {
        return stamp.valid && changedLately (stamp, readAt);
    }
}

//==============================================================================
PresetTagCache::PresetTagCache() : clock (realTime)
{
}

void PresetTagCache::setClock (std::function<juce::int64()> nanosecondsNow)
{
    clock = nanosecondsNow != nullptr ? std::move (nanosecondsNow) : std::function<juce::int64()> (realTime);
}

PresetTagCache::OneLook::OneLook (PresetTagCache& cacheToLookWith) : cache (cacheToLookWith)
{
    if (cache.lookDepth++ == 0)
    {
        // Never 0, which stands for no look.
        cache.lastLook = cache.lastLook + 1 != 0 ? cache.lastLook + 1 : 1;
        cache.look = cache.lastLook;
    }
}

PresetTagCache::OneLook::~OneLook()
{
    if (--cache.lookDepth == 0)
        cache.look = 0;
}

void PresetTagCache::readPreset (const OpenFolder& folder, const PresetPaths::EntryStatus& status, Preset& preset,
                                 juce::int64 readAt, int& filesRead)
{
    ++filesRead;
    preset.tags.fill (false);
    auto stamp = status.isRegular ? readTags (folder, preset.fileName, preset.tags) : PresetPaths::FileStamp();

    // A regular file that could not be opened (no descriptor to be had at the
    // moment, say) had nothing read: it is read again at the next scan rather
    // than kept without tags until it changes.
    const bool unread = status.isRegular && ! stamp.valid;

    // Entries of other kinds, and a regular file that could not be opened,
    // still have a time.
    if (! stamp.valid)
        stamp = status.stamp.valid ? status.stamp : folder.status (preset.fileName).stamp;

    preset.stamp = stamp;
    preset.readAgain = unread || fileReadAgainAfter (stamp, readAt);
}

bool PresetTagCache::readBank (const OpenFolder& folder, Bank& bank, juce::int64 readAt, int& filesRead)
{
    auto kept = std::move (bank.presets);
    auto keptPosition = std::move (bank.positionOf);
    bank.presets.clear();
    bank.positionOf.clear();
    bank.foldersNamedAsPresets.clear();
    bank.byName.clear();
    bank.byNameMade = false;

    bool listedWhole = false;

    for (const auto& entry : folder.list (false, &listedWhole))
    {
        auto name = PresetPaths::presetNameOf (entry.name);

        if (name.isEmpty())
            continue;

        // A file kept from the last read is asked for its status, to see
        // whether what was read still holds; what the listing alone gives is
        // enough for a file that is read anyway.
        const auto found = keptPosition.find (name);
        const bool mayKeep = found != keptPosition.end() && ! kept[(size_t) found->second].readAgain;
        const auto status = mayKeep ? folder.status (entry.name) : static_cast<const PresetPaths::EntryStatus&> (entry);

        if (status.isDirectory)
        {
            bank.foldersNamedAsPresets.push_back (entry.name);
            continue;
        }

        Preset preset;

        if (mayKeep && status.stamp == kept[(size_t) found->second].stamp)
        {
            preset = std::move (kept[(size_t) found->second]);
        }
        else
        {
            preset.name = std::move (name);
            preset.lowerCaseName = preset.name.toLowerCase();
            preset.fileName = entry.name;
            readPreset (folder, status, preset, readAt, filesRead);
        }

        bank.positionOf.emplace (preset.name, (int) bank.presets.size());
        bank.presets.push_back (std::move (preset));
    }

    return listedWhole;
}

bool PresetTagCache::readChangedFiles (const OpenFolder& folder, Bank& bank, juce::int64 readAt, const Listing* seen,
                                       int& filesRead)
{
    // What the listing of this look saw of the same folder stands for the
    // files' statuses, entry for entry.
    if (seen != nullptr && (seen->presets.size() != bank.presets.size()
                            || seen->foldersNamedAsPresets != bank.foldersNamedAsPresets))
        seen = nullptr;

    if (seen == nullptr)
        for (const auto& fileName : bank.foldersNamedAsPresets)
            if (! folder.status (fileName).isDirectory)
                return false;

    for (size_t i = 0; i < bank.presets.size(); ++i)
    {
        auto& preset = bank.presets[i];
        const auto* listed = seen != nullptr ? &seen->presets[i] : nullptr;
        const auto status = listed != nullptr && sameName (listed->fileName, preset.fileName)
                                ? listed->status
                                : folder.status (preset.fileName);

        if (status.isDirectory)
            return false;

        if (status.stamp != preset.stamp || preset.readAgain)
            readPreset (folder, status, preset, readAt, filesRead);
    }

    return true;
}

const PresetTagCache::Listing* PresetTagCache::listingOfThisLook (const juce::File& root, const Bank& bank,
                                                                   const PresetPaths::FileStamp& stamp) const
{
    const bool seen = look != 0 && listing.look == look && listing.root == root && listing.bank == bank.name
                      && listing.folder.stamp == stamp;
    return seen ? &listing : nullptr;
}

void PresetTagCache::readBankFolder (const OpenFolder& root, BankRead& read, juce::int64 readAt) const
{
    // The stamp is the open folder's own, taken before anything in it is
    // looked at: a change after it shows in the next stamp.
    const OpenFolder opened (root, read.name);
    const auto stamp = opened.stamp();

    const bool listingKept = read.known && ! read.folder.readAgain && read.folder.stamp == stamp
                             && readChangedFiles (opened, read.bank, readAt,
                                                  listingOfThisLook (refreshedRoot, read.bank, stamp), read.filesRead);

    bool listedWhole = true;

    if (! listingKept)
    {
        read.bank.name = read.name;
        listedWhole = readBank (opened, read.bank, readAt, read.filesRead);
        read.listed = true;
    }

    // A folder that could not be listed whole (no descriptor to be had at
    // the moment, say) is listed again at the next scan.
    read.folder.stamp = stamp;
    read.folder.readAgain = ! listedWhole || folderReadAgainAfter (stamp, readAt);
}

void PresetTagCache::refresh (const juce::File& root)
{
    const auto readAt = clock();
    foldersRead = 0;
    filesRead = 0;
    tableOfBanks = false;
    refreshedRoot = root;

    const OpenFolder rootFolder (root);
    std::vector<BankRead> reads;
    size_t statuses = 0;

    for (const auto& entry : rootFolder.list (false))
    {
        // The same banks as the bank table lists.
        if (! entry.isDirectory || ! PresetPaths::isSafeName (entry.name))
            continue;

        BankRead read;
        read.name = entry.name;
        const auto found = bankPosition.find (entry.name);

        if (found != bankPosition.end())
        {
            read.known = true;
            read.bank = std::move (bankList[found->second]);
            read.folder = folders[found->second];
        }

        statuses += 1 + read.bank.presets.size();
        reads.push_back (std::move (read));
    }

    // Each bank folder is asked about on its own; a library of thousands of
    // presets is asked about on as many cores as the process may use.
    try
    {
        ParallelWork::forEach (reads.size(), ParallelWork::threadsFor (statuses, statusesPerThread),
                               [&] (size_t i) { readBankFolder (rootFolder, reads[i], readAt); });
    }
    catch (...)
    {
        // What was kept went into the reads: nothing of it is trusted now.
        clear();
        throw;
    }

    bankList.clear();
    folders.clear();
    bankPosition.clear();
    bankList.reserve (reads.size());
    folders.reserve (reads.size());
    bankPosition.reserve (reads.size());

    for (auto& read : reads)
    {
        foldersRead += read.listed ? 1 : 0;
        filesRead += read.filesRead;
        bankPosition.emplace (read.name, bankList.size());
        bankList.push_back (std::move (read.bank));
        folders.push_back (read.folder);
    }
}

void PresetTagCache::clear()
{
    refreshedRoot = juce::File();
    listing = {};
    bankList.clear();
    folders.clear();
    bankPosition.clear();
    foldersRead = 0;
    filesRead = 0;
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
    // Asked once already in this look: the answer stands.
    if (look != 0 && listing.look == look && listing.root == root && listing.bank == bank)
        return &listing.orders;

    const auto readAt = clock();
    const auto path = PresetPaths::bankDirectory (root, bank);

    if (path == juce::File())
        return nullptr;

    const OpenFolder folder (path);
    const auto stamp = folder.isOpen() ? folder.stamp() : PresetPaths::stampOf (path);

    if (! stamp.valid)
        return nullptr;

    bool kept = folder.isOpen() && listing.root == root && listing.bank == bank && ! listing.folder.readAgain
                && listing.folder.stamp == stamp;
    bool sortAgain = false;

    if (! kept)
    {
        listing.root = root;
        listing.bank = bank;
        kept = folder.isOpen() && listingFromBanks (root, stamp);
        sortAgain = true;
    }

    if (kept)
    {
        const auto files = checkListedFiles (folder);
        kept = files != ListedFiles::kindChanged;
        sortAgain = sortAgain || files == ListedFiles::timesChanged;
    }

    if (! kept)
    {
        listAgain (folder, stamp, readAt);
        sortByName();
        sortAgain = true;
    }

    if (sortAgain)
        sortByDate();

    listing.look = look;
    return &listing.orders;
}

bool PresetTagCache::listingFromBanks (const juce::File& root, const PresetPaths::FileStamp& stamp)
{
    const auto found = bankPosition.find (listing.bank);

    if (root != refreshedRoot || found == bankPosition.end())
        return false;

    const auto& folder = folders[found->second];

    if (folder.readAgain || folder.stamp != stamp)
        return false;

    auto& bank = bankList[found->second];
    listing.folder = folder;
    listing.foldersNamedAsPresets = bank.foldersNamedAsPresets;
    listing.presets.clear();
    listing.presets.reserve (bank.presets.size());

    // The times are those the files are asked for next; the names are the
    // bank's, and so is their order by name, made once per listing of it.
    for (const auto& preset : bank.presets)
        listing.presets.push_back ({ preset.name, preset.fileName, {} });

    if (! bank.byNameMade)
    {
        sortByName();
        bank.byName = listing.orders.byName;
        bank.byNameMade = true;
    }

    listing.orders.byName = bank.byName;
    return true;
}

void PresetTagCache::listAgain (const OpenFolder& folder, const PresetPaths::FileStamp& stamp, juce::int64 readAt)
{
    // The stamp is taken before the listing: a change in between shows in
    // the next stamp. A folder that could not be opened, or not listed whole,
    // is listed again at the next ask.
    bool listedWhole = false;
    auto entries = folder.list (true, &listedWhole);
    listing.folder.stamp = stamp;
    listing.folder.readAgain = ! listedWhole || folderReadAgainAfter (stamp, readAt);
    listing.presets.clear();
    listing.foldersNamedAsPresets.clear();
    ++listedFolders;

    for (auto& entry : entries)
    {
        auto name = PresetPaths::presetNameOf (entry.name);

        if (name.isEmpty())
            continue;

        if (entry.isDirectory)
            listing.foldersNamedAsPresets.push_back (entry.name);
        else
            listing.presets.push_back ({ std::move (name), entry.name, entry });
    }
}

PresetTagCache::ListedFiles PresetTagCache::checkListedFiles (const OpenFolder& folder)
{
    for (const auto& fileName : listing.foldersNamedAsPresets)
        if (! folder.status (fileName).isDirectory)
            return ListedFiles::kindChanged;

    // A bank of thousands is asked about on as many cores as the process may use.
    std::vector<PresetPaths::EntryStatus> statuses (listing.presets.size());
    ParallelWork::forEach (statuses.size(), ParallelWork::threadsFor (statuses.size(), statusesPerThread),
                           [&] (size_t i) { statuses[i] = folder.status (listing.presets[i].fileName); });

    auto result = ListedFiles::unchanged;

    for (size_t i = 0; i < statuses.size(); ++i)
    {
        auto& preset = listing.presets[i];
        const auto& status = statuses[i];

        if (status.isDirectory)
            return ListedFiles::kindChanged;

        if (status.stamp.modifiedMillis() != preset.status.stamp.modifiedMillis())
            result = ListedFiles::timesChanged;

        preset.status = status;
    }

    return result;
}

void PresetTagCache::sortByDate()
{
    // Newest first, files of the same time in listing order. Each file's
    // time was read once, before the sort.
    std::vector<std::pair<juce::int64, const juce::String*>> byDate;
    byDate.reserve (listing.presets.size());
    for (const auto& preset : listing.presets)
        byDate.emplace_back (preset.status.stamp.modifiedMillis(), &preset.name);

    std::stable_sort (byDate.begin(), byDate.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    auto& newestFirst = listing.orders.newestFirst;
    newestFirst.clearQuick();
    newestFirst.ensureStorageAllocated ((int) byDate.size());
    for (const auto& preset : byDate)
        newestFirst.add (*preset.second);
}

void PresetTagCache::sortByName()
{
    // From the listing order, whatever the files' times, so that names
    // equal but for case come in one order however the listing was made.
    auto& byName = listing.orders.byName;
    byName.clearQuick();
    byName.ensureStorageAllocated ((int) listing.presets.size());
    for (const auto& preset : listing.presets)
        byName.add (preset.name);

    byName.sort (true);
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
