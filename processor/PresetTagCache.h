#pragma once

#include <juce_core/juce_core.h>

#include "platform/FileTimes.h"
#include "processor/PresetPaths.h"

#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

class OpenFolder;
struct presetBankTag;

// What the tag scan keeps between scans, so that a library of tens of
// thousands of presets is not read again whole each time the manager page is
// shown, and what the preset table keeps between two reads of one bank. Both
// answer exactly as a fresh read of the folders would.
//
// The banks: each bank folder's presets (names, tags and file stamps, in the
// folder's listing order) with the folder's own stamp. A stamp is what a
// status says of a file: device, inode, size, modification and status-change
// times.
//
// Each file is decided on its own. A scan asks every kept preset file for its
// status again (a status, not a read) and reads again only the files whose
// stamp changed. A file that another program writes over in place (a copy
// over it, a sync tool, a backup restore) changes no folder time, but always
// its status-change time, which no program can set back; it is read again at
// the next scan, with its new tags and date. Asking costs a call into the
// system per file: with thousands of them, the calls are shared out among
// the cores the process may use.
//
// A folder's listing is read again only when the folder's stamp changed:
// adding, deleting or renaming a preset changes its folder's times, and so
// does every save of this program, as a file is written beside its target and
// renamed over it. The files of a listed folder whose stamps are unchanged
// keep what was read of them. An entry that turned from a folder into a file
// or back (a link whose target was replaced) has its folder listed again, as
// it moves in or out of the presets.
//
// File-system times are coarse (a clock tick), so a file or folder changed in
// the same tick as it was read would keep its stamp (as does a file written
// through a memory mapping after its first write). The coarsest tick is two
// seconds: FAT and exFAT sticks, which a bank may be a link to, stamp times
// that way. One whose times are not at least settleNanoseconds older than the
// moment it was read is therefore read again at the next scan as well, each
// file by its own times.
//
// The listing of one bank: the preset names of the bank last asked for, by
// date and by name, for the preset table. A bank switch asks for the same bank
// twice (the switch itself, then the menus), and the manager page has just read
// every bank: while the bank folder's stamp is the one it was read with (and
// had settled then), neither lists the folder again. Every preset's time is
// asked again each time (once within a look, below), and the date order
// sorted again when one changed, so a preset rewritten in place takes its new
// place at once. The order by name depends on the names alone and is kept
// with the bank.
//
// Within one page rebuild or bank switch (OneLook) the preset table and the
// tag scan share what they asked of each file.
//
// The index: where each bank and preset pair first stands in the processor's
// tag table, and the table's preset names in lower case, so that a star
// query is a look-up and the find mode does not lower-case every name on
// each rebuild. A table just built from the banks, in their order, is
// answered from the banks themselves; once the processor moves or renames
// records, from a map of the table. A table changed behind the index's back
// is noticed by its size or by a record that no longer matches, and indexed
// again.
class PresetTagCache
{
public:
    struct Preset
    {
        juce::String name, lowerCaseName, fileName;
        std::array<bool, 66> tags {};
        PresetPaths::FileStamp stamp;   // as the file was read
        bool readAgain = true;          // changed too close to the read, or not opened
    };

    // A bank's preset names in the two orders the preset table lists them.
    struct PresetOrders
    {
        juce::StringArray newestFirst;   // files of the same time in listing order
        juce::StringArray byName;        // ignoring case
    };

    struct Bank
    {
        juce::String name;
        std::vector<Preset> presets;
        std::unordered_map<juce::String, int> positionOf;   // preset name -> position in presets
        std::vector<juce::String> foldersNamedAsPresets;      // entries named like presets that are folders

        // The names sorted as the preset table lists them, made when a
        // listing first asks for them after the bank was listed.
        juce::StringArray byName;
        bool byNameMade = false;
    };

    PresetTagCache();

    // How much older than the moment it was read a file's or folder's times
    // must be before its stamp alone is trusted (the platform's one rule).
    static constexpr juce::int64 settleNanoseconds = FileTimes::settleNanoseconds;

    // Brings the banks up to date with the bank root: its bank folders in
    // listing order (safe names only), each with the ".prm" presets of safe
    // names in its own listing order.
    void refresh (const juce::File& root);
    void clear();

    const std::vector<Bank>& banks() const { return bankList; }

    // How many bank folders the last refresh had to list, and how many
    // preset files it had to read.
    int foldersReadByLastRefresh() const { return foldersRead; }
    int filesReadByLastRefresh() const { return filesRead; }

    // The ".prm" presets of safe names in root/bank, by their files'
    // modification times (PresetPaths::FileStamp::modifiedMillis) and by
    // name; nullptr when the bank is no safe name or no folder that can be
    // found. Valid until the next call or clear().
    const PresetOrders* listBank (const juce::File& root, const juce::String& bank);

    // How many times listBank had to list a folder itself.
    int foldersListed() const { return listedFolders; }

    // The clock that tells how long ago a file changed, in nanoseconds since
    // the epoch: the real time, unless a test moves it on instead of waiting.
    void setClock (std::function<juce::int64()> nanosecondsNow);

    // While one of these lives, each preset file is asked for its status
    // once: the preset table and the tag scan of one page rebuild (or of a
    // bank switch and the rebuild that answers it in the same event) see the
    // library as it was when the look began, and agree with each other. A
    // bank switch to a bank of thousands of presets would otherwise ask for
    // each of them three times. Nested ones belong to the outermost.
    class OneLook
    {
    public:
        explicit OneLook (PresetTagCache& cacheToLookWith);
        ~OneLook();

    private:
        PresetTagCache& cache;

        JUCE_DECLARE_NON_COPYABLE (OneLook)
    };

    //==============================================================================
    // Indexes a table just built from banks(): every preset of every bank, in
    // their order.
    void indexTableOfBanks (const juce::Array<presetBankTag>& table);

    // Indexes the table after the record at `from` was moved to its end.
    void recordMovedToEnd (const juce::Array<presetBankTag>& table, int from);

    // Indexes the table after records were renamed in place.
    void recordsRenamed (const juce::Array<presetBankTag>& table);

    // The first position of this bank and preset in the table, or -1.
    int find (const juce::Array<presetBankTag>& table, const juce::String& bank, const juce::String& preset);

    // The preset name of the table's record at this position, in lower case.
    const juce::String& lowerCaseName (const juce::Array<presetBankTag>& table, int position);

private:
    struct Listing;

    struct Folder
    {
        PresetPaths::FileStamp stamp;
        bool readAgain = true;
    };

    std::function<juce::int64()> clock;

    // The look under way (0 when none) and how deep.
    juce::uint32 look = 0, lastLook = 0;
    int lookDepth = 0;

    // One bank folder's part of a refresh, which runs beside the others'.
    struct BankRead
    {
        juce::String name;
        bool known = false;   // kept from the last refresh: bank and folder are what was kept
        Bank bank;
        Folder folder;
        bool listed = false;
        int filesRead = 0;
    };

    void readBankFolder (const OpenFolder& root, BankRead& read, juce::int64 readAt) const;
    // A bank's listing read again, keeping what was read of unchanged files;
    // false when the folder could not be listed whole.
    static bool readBank (const OpenFolder& folder, Bank& bank, juce::int64 readAt, int& filesRead);
    // The files of a bank whose listing is unchanged read again where they
    // changed; false when an entry changed its kind, and so the listing.
    static bool readChangedFiles (const OpenFolder& folder, Bank& bank, juce::int64 readAt, const Listing* seen,
                                  int& filesRead);
    static void readPreset (const OpenFolder& folder, const PresetPaths::EntryStatus& status, Preset& preset,
                            juce::int64 readAt, int& filesRead);

    juce::File refreshedRoot;
    std::vector<Bank> bankList;
    std::vector<Folder> folders;   // position for position with bankList
    std::unordered_map<juce::String, size_t> bankPosition;
    int foldersRead = 0, filesRead = 0;

    // The table as built from the banks: where each bank's records begin.
    bool tableOfBanks = false;
    std::vector<int> bankStart;
    int bankPresetCount = 0;

    bool answersFromBanks (const juce::Array<presetBankTag>& table) const;
    int findInBanks (const juce::String& bank, const juce::String& preset) const;
    const Preset& presetAt (int position) const;

    // Otherwise: a map of the table, with the names it was built from and
    // their lower-case forms, position for position.
    void takeNamesFromBanks();
    void reindex (const juce::Array<presetBankTag>& table);
    void buildPositions (const juce::Array<presetBankTag>& table);
    bool mapIsCurrent (const juce::Array<presetBankTag>& table) const;
    int findInMap (const juce::String& bank, const juce::String& preset) const;

    std::unordered_map<juce::String, std::unordered_map<juce::String, int>> positions;
    std::vector<juce::String> indexedNames, lowerCaseNames;

    // The bank listBank last answered for: its presets in listing order,
    // each with its file's status as last asked.
    struct ListedPreset
    {
        juce::String name, fileName;
        PresetPaths::EntryStatus status;
    };

    struct Listing
    {
        juce::File root;
        juce::String bank;
        Folder folder;
        std::vector<ListedPreset> presets;
        std::vector<juce::String> foldersNamedAsPresets;
        PresetOrders orders;
        juce::uint32 look = 0;   // the look its files were last asked in
    };

    enum class ListedFiles { unchanged, timesChanged, kindChanged };

    Listing listing;
    int listedFolders = 0;

    bool listingFromBanks (const juce::File& root, const PresetPaths::FileStamp& stamp);
    void listAgain (const OpenFolder& folder, const PresetPaths::FileStamp& stamp, juce::int64 readAt);
    ListedFiles checkListedFiles (const OpenFolder& folder);
    void sortByDate();
    void sortByName();
    const Listing* listingOfThisLook (const juce::File& root, const Bank& bank, const PresetPaths::FileStamp& stamp) const;
};
