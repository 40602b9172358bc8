// Feeds arbitrary bytes as "installedPlugins.xml" (the known-plug-in list) to
// the processor's start-up reader. These must hold: a file long enough to be a
// list is kept whole, where it was when it is read and under a name of its own
// when it is not; one set aside without a scan leaves the list empty; the list
// comes out sorted by name, and written back as XML it reads in again to the
// same descriptions (in an order that may differ only where a damaged file
// described one plug-in twice). A file too short to be a list makes the
// reader scan the maker's VST folder, which is empty here.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "support/ProcessorHarness.h"

#include <cstdint>

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = *harness().processor;

    writeInput (p.installedPluginsFile, data, size);
    p.scanStatus.clear();
    p.readKnownPluginList();

    const juce::MemoryBlock input (data, size);
    const auto aside = p.installedPluginsFile.getSiblingFile (p.installedPluginsFile.getFileName() + ".damaged");
    const bool scanned = p.scanStatus.isNotEmpty();
    juce::MemoryBlock kept;

    if (aside.existsAsFile())
    {
        if (! aside.loadFileAsData (kept) || kept != input)
            fail ("a list set aside otherwise than whole", (int) kept.getSize());

        if (! scanned && p.knownPlugins.getNumTypes() != 0)
            fail ("a list set aside, no scan, and still instruments", p.knownPlugins.getNumTypes());
    }
    else if (size >= 10 && (! p.installedPluginsFile.loadFileAsData (kept) || kept != input))
    {
        fail ("a list neither read as it is nor set aside", (int) size);
    }

    removeSetAsideCopies (p.installedPluginsFile);

    if (p.scanning)
        fail ("a scan is left running", 0);

    const auto types = p.knownPlugins.getTypes();

    for (int i = 1; i < types.size(); ++i)
        if (types.getReference (i - 1).name.compareNatural (types.getReference (i).name) > 0)
            fail ("list not sorted by name", i);

    // What a rescan would write, read back by the same reader.
    if (auto xml = p.knownPlugins.createXml())
    {
        p.installedPluginsFile.replaceWithText (xml->toString());
        p.readKnownPluginList();

        const auto again = p.knownPlugins.getTypes();

        if (again.size() != types.size())
            fail ("written list reads back to another size", again.size());

        // Entries of a damaged file that describe the same plug-in replace one
        // another, so their order may change; the descriptions may not.
        auto holds = [] (const juce::Array<juce::PluginDescription>& list, const juce::PluginDescription& d)
        {
            for (auto& e : list)
                if (e.isDuplicateOf (d) && e.name == d.name)
                    return true;

            return false;
        };

        for (int i = 0; i < types.size(); ++i)
            if (! holds (again, types.getReference (i)) || ! holds (types, again.getReference (i)))
                fail ("written list reads back to other descriptions", i);
    }

    return 0;
}
