#pragma once

#include <juce_core/juce_core.h>

#include "processor/PresetPaths.h"

#include <array>
#include <unordered_map>
#include <vector>

struct presetBankTag;

// What the tag scan keeps between scans, so that a library of tens of
// thousands of presets is not read again whole each time the manager page is
// shown, and what the preset table keeps between two reads of one bank.
//
// The banks: each bank folder's presets (names, tags and file times, in the
// folder's listing order) with the folder's stamp (device, inode, modification and
// status-change times). A folder whose stamp is unchanged keeps its presets;
// any other is read again whole. Adding, deleting or renaming a preset
// changes its folder's times, and so does every save of this program, as a
// file is written beside its target and renamed over it. A file rewritten in
// place by another program changes no folder time: its old tags stay until
// its folder changes.
//
// File-system times are coarse (a clock tick), so a folder changed in the same
// tick as it was read would keep its stamp. A folder whose times are not at
// least a second older than the moment it was read is therefore read again at
// the next scan as well.
//
// The listing of one bank: the preset names of the bank last asked for, by
// date and by name, for the preset table. A bank switch asks for the same bank twice
// (the switch itself, then the menus), and the manager page has just read
// every bank: while the bank folder's stamp is the one it was read with (and
// had settled then), neither lists the folder again. The same rules hold as for
// the banks; a preset file rewritten in place by another program keeps its old
// time, and so its place in the date order, until its folder changes.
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
        juce::String name, lowerCaseName;
        std::array<bool, 66> tags {};
        juce::int64 modifiedMillis = 0;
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
    };

    // Brings the banks up to date with the bank root: its bank folders in
    // listing order (safe names only), each with the ".prm" presets of safe
    // names in its own listing order.
    void refresh (const juce::File& root);
    void clear();

    const std::vector<Bank>& banks() const { return bankList; }

    // How many bank folders the last refresh had to read.
    int foldersReadByLastRefresh() const { return foldersRead; }

    // The ".prm" presets of safe names in root/bank, by their files'
    // modification times (PresetPaths::FileStamp::modifiedMillis) and by
    // name; nullptr when the bank is no safe name or no folder that can be
    // found. Valid until the next call or clear().
    const PresetOrders* listBank (const juce::File& root, const juce::String& bank);

    // How many times listBank had to list a folder itself.
    int foldersListed() const { return listedFolders; }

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
    struct Folder
    {
        PresetPaths::FileStamp stamp;
        bool readAgain = true;
    };

    static void readBank (const juce::File& folder, Bank& bank);

    juce::File refreshedRoot;
    std::vector<Bank> bankList;
    std::vector<Folder> folders;   // position for position with bankList
    std::unordered_map<juce::String, size_t> bankPosition;
    int foldersRead = 0;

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

    // The bank listBank last answered for.
    struct Listing
    {
        juce::File root;
        juce::String bank;
        Folder folder;
        PresetOrders orders;
    };

    struct DatedPreset
    {
        juce::String name;
        juce::int64 modifiedMillis = 0;
    };

    Listing listing;
    int listedFolders = 0;

    bool listingFromBanks (const juce::File& root, const PresetPaths::FileStamp& stamp, std::vector<DatedPreset>& presets);
    void sortListing (std::vector<DatedPreset>& presets);
};
