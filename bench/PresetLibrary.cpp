#include "PresetLibrary.h"

#include "BenchRig.h"
#include "BenchTiming.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "platform/AtomicFile.h"
#include "processor/ChunkLayout.h"
#include "processor/PresetTagCache.h"

#include <chrono>
#include <cstring>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    // Tag parameter t of preset number n: the six masks spread over all
    // 2048 values.
    int tagMaskFor (int n, int t)
    {
        return (n * 37 + t * 401) % 2048;
    }

    // The preset file's tag values replaced by preset n's, as the processor
    // would have written them (little-endian floats).
    void writeTags (juce::MemoryBlock& file, int n)
    {
        const auto offset = (size_t) ChunkLayout::writtenValueOffset (PARAM_CATEGORY_TAGS);

        for (int t = 0; t < 6 && offset + 4 * (size_t) (t + 1) <= file.getSize(); ++t)
        {
            const float value = ParameterEncoding::encodeTags (tagMaskFor (n, t));
            juce::uint32 bits;
            std::memcpy (&bits, &value, sizeof (bits));
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            std::memcpy (static_cast<char*> (file.getData()) + offset + 4 * (size_t) t, &bits, sizeof (bits));
        }
    }
}

juce::String PresetLibrary::bankNameFor (int b)
{
    return "Bank " + juce::String (b).paddedLeft ('0', 3);
}

juce::String PresetLibrary::presetNameFor (int b, int i) const
{
    static const char* const kinds[] { "Pad", "Lead", "Bass", "Keys", "Strings", "Brass", "Bell", "Choir" };
    return juce::String (kinds[(b + i) % 8]) + " " + juce::String (firstNumber[(size_t) b] + i).paddedLeft ('0', 5);
}

PresetLibrary::PresetLibrary (int banks, int perBank, int starredCount, Making making)
    : PresetLibrary (std::vector<int> ((size_t) banks, perBank), starredCount, making)
{
}

PresetLibrary::PresetLibrary (std::vector<int> sizes, int starredCount, Making making)
    : presetsInBank (std::move (sizes)), bankCount ((int) presetsInBank.size()),
      folder (juce::File::createTempFile ("kaleon-library"))
{
    for (auto size : presetsInBank)
    {
        firstNumber.push_back (presetCount);
        presetCount += size;
    }

    folder.createDirectory();
    const auto start = std::chrono::steady_clock::now();
    make (starredCount, making);
    madeInSeconds = secondsSince (start);

    // Files and folders changed shortly before a scan are read again at the
    // next one, as a change in the same clock tick would not show in their
    // times. A player's library has long settled; the benchmarks measure
    // that, not the moments after it was made.
    juce::Thread::sleep ((int) (PresetTagCache::settleNanoseconds / 1000000) + 100);
}

void PresetLibrary::make (int starredCount, Making making)
{
    BenchRig rig (sampleRate, blockSize, folder);
    ok = rig.loadInstruments();
    rig.setHeaviestRoad();

    auto& p = rig.processor();
    juce::String stars;
    const int starEvery = juce::jmax (1, presetCount / juce::jmax (1, starredCount));

    for (int b = 0; b < bankCount && ok; ++b)
    {
        p.bankName = bankNameFor (b);
        const auto bankDir = p.bankFolder.getChildFile (p.bankName.get());
        bankDir.createDirectory();
        juce::MemoryBlock saved;

        for (int i = 0; i < presetsInBank[(size_t) b] && ok; ++i)
        {
            const int n = firstNumber[(size_t) b] + i;
            const auto name = presetNameFor (b, i);

            if (making == Making::everyPresetSaved || i == 0)
            {
                // Six tag parameters of eleven tags each, spread over the masks.
                for (int t = 0; t < 6; ++t)
                    p.setParameter (PARAM_CATEGORY_TAGS + t, ParameterEncoding::encodeTags (tagMaskFor (n, t)));

                p.SaveMasterPreset (name, true);

                if (making == Making::copiesOfOneSavedPerBank)
                    ok = bankDir.getChildFile (name + ".prm").loadFileAsData (saved) && saved.getSize() > 0;
            }
            else
            {
                writeTags (saved, n);
                juce::FileOutputStream out (bankDir.getChildFile (name + ".prm"));
                ok = out.openedOk() && out.write (saved.getData(), saved.getSize());
            }

            if (starredCount > 0 && n % starEvery == 0)
                stars << p.bankName << "||" << name << "\n";
        }
    }

    ok = ok && writeFileAtomically (p.starFile, stars) && rig.messages().isEmpty();
    bankRoot = p.bankFolder;
}

PresetLibrary::~PresetLibrary()
{
    folder.deleteRecursively();
}
