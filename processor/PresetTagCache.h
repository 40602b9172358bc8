#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

struct presetBankTag;

// What the tag scan keeps between scans, so that a library of tens of
// thousands of presets is not read again whole each time the manager page is
// shown.
//
// The banks: each bank folder's presets (names and tags, in the folder's
// listing order) with the folder's stamp (device, inode, modification and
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
// The index: where each bank and preset pair first stands in the processor's
// tag table, and the table's preset names in lower case, so that a star
// query is one look-up and the find mode does not lower-case every name on
// each rebuild. The processor re-indexes after each change it makes to the
// table; a table changed behind its back is noticed by its size or by a
// record that no longer matches, and indexed again.
class PresetTagCache
{
public:
    struct Preset
    {
        juce::String name, lowerCaseName;
        std::array<bool, 66> tags {};
    };

    struct Bank
    {
        juce::String name;
        std::vector<Preset> presets;
    };

    // Brings the banks up to date with the bank root: its bank folders in
    // listing order (safe names only), each with the ".prm" presets of safe
    // names in its own listing order.
    void refresh (const juce::File& root);
    void clear();

    const std::vector<Bank>& banks() const { return bankList; }

    // How many bank folders the last refresh had to read.
    int foldersReadByLastRefresh() const { return foldersRead; }

    //==============================================================================
    // Indexes the table, whose preset names in lower case are given
    // position for position.
    void indexTable (const juce::Array<presetBankTag>& table, std::vector<juce::String> lowerCaseNames);

    // Indexes the table after the record at `from` was moved to its end.
    void recordMovedToEnd (const juce::Array<presetBankTag>& table, int from);

    // Indexes the table again, lower-casing only names that changed.
    void reindex (const juce::Array<presetBankTag>& table);

    // The first position of this bank and preset in the table, or -1.
    int find (const juce::Array<presetBankTag>& table, const juce::String& bank, const juce::String& preset);

    // The preset name of the table's record at this position, in lower case.
    const juce::String& lowerCaseName (const juce::Array<presetBankTag>& table, int position);

private:
    struct Stamp
    {
        bool valid = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 modifiedSeconds = 0, modifiedNanos = 0, changedSeconds = 0, changedNanos = 0;

        bool operator== (const Stamp& other) const;
    };

    struct Folder
    {
        Stamp stamp;
        bool readAgain = true;
    };

    static Stamp stampOf (const std::string& path);
    static void readBank (const juce::File& folder, Bank& bank);

    std::vector<Bank> bankList;
    std::vector<Folder> folders;   // position for position with bankList
    int foldersRead = 0;

    bool isCurrent (const juce::Array<presetBankTag>& table) const;
    void buildPositions (const juce::Array<presetBankTag>& table);

    std::unordered_map<juce::String, std::unordered_map<juce::String, int>> positions;
    std::vector<juce::String> indexedNames, lowerCaseNames;
};
