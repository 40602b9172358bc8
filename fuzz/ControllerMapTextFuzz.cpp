// Feeds arbitrary bytes as a ZMR file (the MIDI-controller map as text) to the
// processor: the file is read into lines as the back panel reads it and handed
// to setZMR. Then every controller is sent once through the audio road, so
// whatever target a line named is driven, and these must hold: every
// parameter finite and inside 0..1, entry k the clamped integer its line
// starts with (entries past the last line unchanged), and the map written back
// with getZMR reads in again to the same text.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "support/ProcessorHarness.h"

#include <array>
#include <cstdint>

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& h = harness();
    auto& p = *h.processor;

    // Every input starts from the defaults, with a map that is not all "none",
    // so that entries a short file leaves alone can be told apart.
    p.setDefaultVariables();

    std::array<float, NUM_ZMR_ENTRIES> before {};

    for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
    {
        p.setParameter (PARAM_ZMR_MAP + n, (float) (n % 7) / 65536.0f + 0.5f);
        before[(size_t) n] = p.parameterValues[(size_t) (PARAM_ZMR_MAP + n)].load();
    }

    const auto file = p.zmrFolder.getChildFile ("Fuzz.zmr");
    writeInput (file, data, size);

    juce::StringArray lines;
    file.readLines (lines);
    p.setZMR (lines, lines.size());

    for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
    {
        const float v = p.parameterValues[(size_t) (PARAM_ZMR_MAP + n)].load();
        const float expected = n < lines.size() ? (float) expectedIndex (lines[n]) / 65536.0f + 0.5f
                                                : before[(size_t) n];
        if (v != expected)
            fail ("map entry differs from its line", n);
    }

    juce::Array<juce::String> written;
    p.getZMR (&written);

    if (written.size() != NUM_ZMR_ENTRIES)
        fail ("getZMR gave a wrong number of lines", written.size());

    juce::StringArray again (written);
    p.setZMR (again, again.size());

    juce::Array<juce::String> rewritten;
    p.getZMR (&rewritten);

    for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
        if (rewritten[n] != written[n])
            fail ("map text does not read back to itself", n);

    // One controller message per controller, so each entry drives its target.
    juce::AudioBuffer<float> buffer (2, ProcessorHarness::blockSize);
    buffer.clear();
    juce::MidiBuffer midi;

    for (int c = 0; c < 128; ++c)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + c % 16, c, (c * 37) % 128), c % ProcessorHarness::blockSize);

    p.processBlock (buffer, midi);

    for (int t = 0; t < 3; ++t)
        p.timerCallback();

    checkParameterRange (p);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                fail ("output not finite", i);

    return 0;
}
