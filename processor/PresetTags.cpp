// Category tags, stars and search over every preset of every bank.
//
// A preset's 66 tags live in its own parameters 10..15, eleven per parameter,
// so the scan reads them straight out of each ".prm" file. Stars live apart
// from the presets, in "Star.txt" in the bank root: one "bank||preset" line per
// starred preset. The lines are only ever compared with the names the scan
// found on disk; no line is turned into a path.

#include "processor/PluginProcessor.h"

#include "platform/AtomicFile.h"
#include "processor/ChunkLayout.h"
#include "processor/PresetPaths.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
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

    const char* const placeholderPresetName = "-- Select Preset --";

    juce::String starLine (const juce::String& bank, const juce::String& preset)
    {
        return bank + "||" + preset;
    }

    // One entry of a folder as the scan needs it. The kind comes from the
    // folder listing itself where the file system gives it, so the scan does
    // not ask for every file's status separately: with thousands of presets
    // that halves the time the manager page takes to open. Links and file
    // systems that give no kind are asked, following the link, as before.
    struct FolderEntry
    {
        juce::String name;
        bool isDirectory = false;
        bool isRegular = false;
    };

    std::vector<FolderEntry> listFolder (const juce::File& folder)
    {
        std::vector<FolderEntry> entries;
        const auto path = folder.getFullPathName().toStdString();
        DIR* dir = ::opendir (path.c_str());

        if (dir == nullptr)
            return entries;

        while (auto* e = ::readdir (dir))
        {
            if (std::strcmp (e->d_name, ".") == 0 || std::strcmp (e->d_name, "..") == 0)
                continue;

            FolderEntry entry;
            entry.name = juce::String::fromUTF8 (e->d_name);

            if (e->d_type == DT_DIR || e->d_type == DT_REG)
            {
                entry.isDirectory = e->d_type == DT_DIR;
                entry.isRegular = e->d_type == DT_REG;
            }
            else
            {
                struct stat info;
                const auto full = path + "/" + e->d_name;
                if (::stat (full.c_str(), &info) == 0)
                {
                    entry.isDirectory = S_ISDIR (info.st_mode);
                    entry.isRegular = S_ISREG (info.st_mode);
                }
            }

            entries.push_back (std::move (entry));
        }

        ::closedir (dir);
        return entries;
    }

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
}

void PluginProcessor::scanBankPresetTag()
{
    presetTagTable.clear();

    juce::StringArray starLines;

    if (starFile.getFullPathName().isNotEmpty() && PresetPaths::isRegularFile (starFile))
        starFile.readLines (starLines);

    const std::set<juce::String> starred (starLines.begin(), starLines.end());

    if (bankFolder.getFullPathName().isEmpty() || ! bankFolder.exists())
        return;

    for (const auto& bankEntry : listFolder (bankFolder))
    {
        const auto& bank = bankEntry.name;

        // The same banks as the bank table lists.
        if (! bankEntry.isDirectory || ! PresetPaths::isSafeName (bank))
            continue;

        const auto bankIndex = bankNames.indexOf (bank);
        const auto bankDir = bankFolder.getChildFile (bank);
        const auto bankPath = bankDir.getFullPathName().toStdString() + "/";

        for (const auto& file : listFolder (bankDir))
        {
            if (file.isDirectory || ! file.name.endsWith (".prm"))
                continue;

            const auto preset = file.name.dropLastCharacters (4);

            if (! PresetPaths::isSafeName (preset))
                continue;

            presetBankTag record;
            record.presetName = preset;
            record.bankName = bank;
            record.bankIndex = bankIndex;
            readTags (bankPath + file.name.toStdString(), file.isRegular, record.tags);
            record.starred = starred.count (starLine (bank, preset)) > 0;
            presetTagTable.add (record);
        }
    }
}

void PluginProcessor::doSearchCategoryPreset (juce::String)
{
    searchResultCount = 0;
    searchResults.clear();

    for (auto& record : presetTagTable)
    {
        if (record.presetName == placeholderPresetName)
            continue;

        bool matches = true;

        for (size_t t = 0; t < searchTags.size() && matches; ++t)
            if (searchTags[t] != 0 && ! record.tags[t])
                matches = false;

        if (matches)
        {
            searchResults.add (record);
            ++searchResultCount;
        }
    }
}

bool PluginProcessor::getIsPresetStarred (juce::String& bank, juce::String& preset)
{
    for (auto& record : presetTagTable)
        if (record.presetName == preset && record.bankName == bank)
            return record.starred;

    return false;
}

void PluginProcessor::toggleStarPresetName (juce::String& bank, juce::String& preset)
{
    const auto wasStarred = getIsPresetStarred (bank, preset);

    for (int i = 0; i < presetTagTable.size(); ++i)
    {
        const auto& record = presetTagTable.getReference (i);

        if (record.presetName == preset && record.bankName == bank)
        {
            // The toggled preset moves to the end of the table, and so to the
            // end of later search results, until the next scan.
            auto moved = record;
            moved.starred = ! wasStarred;
            presetTagTable.remove (i);
            presetTagTable.add (moved);
            break;
        }
    }

    // The file is rebuilt from the table, so lines naming presets that no
    // longer exist drop out. It is only written into an existing bank root.
    if (starFile.getFullPathName().isEmpty() || ! starFile.getParentDirectory().isDirectory())
        return;

    juce::String text;

    for (auto& record : presetTagTable)
    {
        // A name holding a line break would split into lines that star other
        // presets; such a star lasts only until the next scan.
        if (! record.starred || record.bankName.containsAnyOf ("\r\n") || record.presetName.containsAnyOf ("\r\n"))
            continue;

        text << starLine (record.bankName, record.presetName) << "\n";
    }

    // Written beside the old file and renamed over it: an interrupted write
    // never leaves half a star list. A failure is not reported.
    writeFileAtomically (starFile, text);
}

void PluginProcessor::renameStars (const juce::String& oldBank, const juce::String& oldPreset,
                                   const juce::String& newBank, const juce::String& newPreset)
{
    const bool wholeBank = oldPreset.isEmpty() && newPreset.isEmpty();
    const auto renamed = [&] (const juce::String& bank, const juce::String& preset, juce::String& toBank,
                              juce::String& toPreset)
    {
        if (bank != oldBank || (! wholeBank && preset != oldPreset))
            return false;
        toBank = newBank;
        toPreset = wholeBank ? preset : newPreset;
        return true;
    };

    for (auto& record : presetTagTable)
    {
        juce::String bank, preset;
        if (renamed (record.bankName, record.presetName, bank, preset))
        {
            record.bankName = bank;
            record.presetName = preset;
        }
    }

    if (starFile.getFullPathName().isEmpty() || ! PresetPaths::isRegularFile (starFile))
        return;

    juce::StringArray lines;
    starFile.readLines (lines);
    lines.removeEmptyStrings (false);
    bool changed = false;

    for (auto& line : lines)
    {
        const int split = line.indexOf ("||");
        if (split < 0)
            continue;

        juce::String bank, preset;
        if (renamed (line.substring (0, split), line.substring (split + 2), bank, preset))
        {
            line = starLine (bank, preset);
            changed = true;
        }
    }

    // Written beside the old list and renamed over it, as a star toggle does.
    if (changed)
        writeFileAtomically (starFile, lines.joinIntoString ("\n") + "\n");
}
