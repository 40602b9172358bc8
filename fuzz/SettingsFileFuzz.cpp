// Feeds arbitrary bytes as "Kaleon.settings" (the processor's settings: the
// window scale and the plug-in type) to the processor's settings reader, the
// same one its start-up runs. These must hold: a file set aside is kept
// whole; the window scale parameter is one an editor can use (0.5 to 1), the
// settings object holds that same scale, and the file is left readable with
// it.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "platform/PropertiesReading.h"
#include "support/ProcessorHarness.h"

#include <cstdint>

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = *harness().processor;

    // Let go of the previous input's settings before its file is replaced, so
    // that nothing pending is written over the new input.
    p.settings.reset();
    writeInput (p.settingsFile, data, size);
    p.readSettings();

    const auto aside = p.settingsFile.getSiblingFile (p.settingsFile.getFileName() + ".damaged");
    juce::MemoryBlock kept;

    if (aside.existsAsFile() && (! aside.loadFileAsData (kept) || kept != juce::MemoryBlock (data, size)))
        fail ("a settings file set aside otherwise than whole", (int) kept.getSize());

    removeSetAsideCopies (p.settingsFile);

    const float scale = p.parameterValues[(size_t) PARAM_SCALE].load();

    if (! std::isfinite (scale) || scale < 0.5f || scale > 1.0f)
        fail ("window scale outside 0.5..1", (int) (scale * 1000.0f));

    if (p.settings == nullptr || (float) p.settings->getDoubleValue ("scale") != scale)
        fail ("settings hold another scale", 0);

    (void) p.settings->getValue ("pluginsType");

    // The file as saved now reads back with the same scale: read by JUCE's
    // reader, or over many values (where that reader, which looks each key
    // up among all the keys before it, would take minutes) by the guarded
    // reading, which reads what it reads.
    if (p.settings->getAllProperties().size() <= 2048)
    {
        juce::PropertiesFile reread (p.settingsFile, p.settingsOptions);

        if (! reread.isValidFile() || (float) reread.getDoubleValue ("scale") != scale)
            fail ("saved settings read back to another scale", 0);
    }
    else
    {
        juce::MemoryBlock saved;
        const auto reread = p.settingsFile.loadFileAsData (saved) ? PropertiesReading::read (saved) : std::nullopt;

        if (! reread.has_value() || (float) reread->values["scale"].getDoubleValue() != scale)
            fail ("saved settings read back to another scale", 0);
    }

    return 0;
}
