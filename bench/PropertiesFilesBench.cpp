#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "platform/PropertiesReading.h"
#include "processor/SettingsStore.h"
#include "standalone/SessionFile.h"

#include <juce_core/juce_core.h>

#include <string>

// What reading the worst settings or session file inside the reader's bounds
// costs: JUCE's binary form holding as many values as it may (65,536), short
// ones (about 145 KB compressed), and as long as the bound on the unpacked
// bytes lets them be (240 bytes each, 16.3 MB). The settings are opened as
// the processor opens them at its start (checked, then handed to the
// properties object), the session as "Load session" reads it. Each value has
// a key of its own, as the reader keeps one value to a key.
//
// And settings in the XML form that Kaleon writes, whose keys all hash alike
// in JUCE's String::hash (which takes no seed, so a file can choose them),
// beside as many ordinary keys of the same length.

namespace
{

constexpr int valueCount = PropertiesReading::maxBinaryValues;

// "PROP" or "CPRP", a count, then zero-ended keys and values.
juce::MemoryBlock binaryForm (int valueBytes, bool compressed)
{
    juce::MemoryOutputStream data;
    data.writeInt (valueCount);

    for (int i = 0; i < valueCount; ++i)
    {
        const auto key = "key" + std::to_string (i);
        auto value = std::to_string (i);
        value.resize ((size_t) valueBytes, 'v');
        data.write (key.c_str(), key.size() + 1);
        data.write (value.c_str(), value.size() + 1);
    }

    juce::MemoryOutputStream file;
    file.write (compressed ? "CPRP" : "PROP", 4);

    if (compressed)
    {
        juce::GZIPCompressorOutputStream zipped (file, 9);
        zipped.write (data.getData(), data.getDataSize());
    }
    else
    {
        file.write (data.getData(), data.getDataSize());
    }

    return file.getMemoryBlock();
}

struct Form
{
    int valueBytes;
    bool compressed;
};

constexpr Form shortValues { 8, true };
constexpr Form longValues { 240, false };

juce::File fileOf (const Form& form, const char* extension)
{
    // In the benchmarks' own HOME, removed as they end.
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile (juce::String (form.valueBytes) + (form.compressed ? "-cprp" : "-prop") + extension);

    if (! file.existsAsFile())
    {
        const auto bytes = binaryForm (form.valueBytes, form.compressed);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    return file;
}

void Settings_Open (benchmark::State& state, Form form)
{
    const auto file = fileOf (form, ".settings");
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = -1;

    for (auto _ : state)
    {
        const auto settings = SettingsStore::open (file, options);

        if (settings->getAllProperties().size() != valueCount)
            state.SkipWithError ("the settings were not read whole");

        benchmark::DoNotOptimize (settings->getValue ("key1"));
    }

    state.counters["values"] = valueCount;
    state.counters["file bytes"] = (double) file.getSize();
}

void Session_Read (benchmark::State& state, Form form)
{
    const auto file = fileOf (form, ".ksess");

    for (auto _ : state)
    {
        const auto read = SessionFile::read (file);

        if (! read.contents.has_value())
            state.SkipWithError ("the session was not read");

        benchmark::DoNotOptimize (read.contents);
    }

    state.counters["values"] = valueCount;
    state.counters["file bytes"] = (double) file.getSize();
}

// Keys of two-character blocks, one of two to a block: "a" with a capital E
// grave, and "bc", hash alike, so every key made of them has the same hash;
// "ab" and "cd" make ordinary keys.
juce::File xmlFileOf (int numBlocks, bool colliding)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile ((colliding ? "colliding-" : "ordinary-") + juce::String (numBlocks) + ".settings");

    if (! file.existsAsFile())
    {
        const char* const blocks[2][2] = { { "ab", "cd" }, { "a\xc3\x88", "bc" } };
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";

        for (int i = 0; i < (1 << numBlocks); ++i)
        {
            text += "  <VALUE name=\"";

            for (int b = 0; b < numBlocks; ++b)
                text += blocks[colliding][(i >> b) & 1];

            text += "\" val=\"" + std::to_string (i) + "\"/>\n";
        }

        text += "</PROPERTIES>\n";
        file.replaceWithData (text.data(), text.size());
    }

    return file;
}

void Settings_OpenKeys (benchmark::State& state, int numBlocks, bool colliding)
{
    const auto file = xmlFileOf (numBlocks, colliding);
    juce::PropertiesFile::Options options;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = -1;

    for (auto _ : state)
    {
        const auto settings = SettingsStore::open (file, options);

        if (settings->getAllProperties().size() != 1 << numBlocks)
            state.SkipWithError ("the settings were not read whole");

        benchmark::DoNotOptimize (settings->getValue ("key1"));
    }

    state.counters["values"] = 1 << numBlocks;
    state.counters["file bytes"] = (double) file.getSize();
}

[[maybe_unused]] const bool registered = []
{
    for (auto* b : { benchmark::RegisterBenchmark ("Settings_Open/65536_short_values", Settings_Open, shortValues),
                     benchmark::RegisterBenchmark ("Settings_Open/65536_values_of_240_bytes", Settings_Open, longValues),
                     benchmark::RegisterBenchmark ("Session_Read/65536_short_values", Session_Read, shortValues),
                     benchmark::RegisterBenchmark ("Session_Read/65536_values_of_240_bytes", Session_Read, longValues) })
        reportFastestRepetition (b->Unit (benchmark::kMillisecond));

    for (auto* b : { benchmark::RegisterBenchmark ("Settings_Open/16384_ordinary_keys", Settings_OpenKeys, 14, false),
                     benchmark::RegisterBenchmark ("Settings_Open/16384_keys_that_hash_alike", Settings_OpenKeys, 14, true),
                     benchmark::RegisterBenchmark ("Settings_Open/65536_ordinary_keys", Settings_OpenKeys, 16, false),
                     benchmark::RegisterBenchmark ("Settings_Open/65536_keys_that_hash_alike", Settings_OpenKeys, 16, true) })
        reportFastestRepetition (b->Unit (benchmark::kMillisecond));

    return true;
}();

} // namespace
