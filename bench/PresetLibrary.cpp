#include "PresetLibrary.h"

#include "BenchRig.h"
#include "BenchTiming.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "platform/AtomicFile.h"

#include <chrono>

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
}

juce::String PresetLibrary::bankNameFor (int b)
{
    return "Bank " + juce::String (b).paddedLeft ('0', 3);
}

juce::String PresetLibrary::presetNameFor (int b, int i) const
{
    static const char* const kinds[] { "Pad", "Lead", "Bass", "Keys", "Strings", "Brass", "Bell", "Choir" };
    return juce::String (kinds[(b + i) % 8]) + " " + juce::String (b * presetsPerBank + i).paddedLeft ('0', 5);
}

PresetLibrary::PresetLibrary (int banks, int perBank, int starredCount)
    : bankCount (banks), presetsPerBank (perBank), folder (juce::File::createTempFile ("kaleon-library"))
{
    folder.createDirectory();
    const auto start = std::chrono::steady_clock::now();

    BenchRig rig (sampleRate, blockSize, folder);
    ok = rig.loadInstruments();
    rig.setHeaviestRoad();

    auto& p = rig.processor();
    juce::String stars;
    const int total = bankCount * presetsPerBank;
    const int starEvery = juce::jmax (1, total / juce::jmax (1, starredCount));

    for (int b = 0; b < bankCount && ok; ++b)
    {
        p.bankName = bankNameFor (b);
        p.bankFolder.getChildFile (p.bankName.get()).createDirectory();

        for (int i = 0; i < presetsPerBank; ++i)
        {
            // Six tag parameters of eleven tags each, spread over the masks.
            const int n = b * presetsPerBank + i;
            for (int t = 0; t < 6; ++t)
                p.setParameter (PARAM_CATEGORY_TAGS + t, ParameterEncoding::encodeTags ((n * 37 + t * 401) % 2048));

            p.SaveMasterPreset (presetNameFor (b, i), true);

            if (starredCount > 0 && n % starEvery == 0)
                stars << p.bankName << "||" << presetNameFor (b, i) << "\n";
        }
    }

    ok = ok && writeFileAtomically (p.starFile, stars) && rig.messages().isEmpty();
    bankRoot = p.bankFolder;
    madeInSeconds = secondsSince (start);
}

PresetLibrary::~PresetLibrary()
{
    folder.deleteRecursively();
}
