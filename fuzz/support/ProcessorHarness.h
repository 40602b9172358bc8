#pragma once

// What every processor-level fuzz target needs, made once per process: the
// JUCE message manager (the fuzzing thread is the message thread), dialogs that
// answer at once and keep nothing, a home folder of its own so nothing reaches
// the real user's files, and one long-lived processor with its timers stopped
// (the targets drive the ticks themselves).
//
// The processor is never destroyed: torn down during static destruction it
// would outlive the JUCE objects it uses. Only the home folder is removed at
// exit. JUCE's leak detector reports the processor's objects then; that report
// is expected and does not change the exit status.

#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace fuzzing
{
    class SilentDialogs final : public DialogService
    {
    public:
        void showMessage (const juce::String&, const juce::String&) override {}
        void showWarning (const juce::String&, const juce::String&) override {}
        bool askOkCancel (const juce::String&, const juce::String&) override { return true; }
        bool askForText (const juce::String&, const juce::String&, juce::String&) override { return false; }
    };

    struct ProcessorHarness
    {
        // beforeProcessor runs in the fresh home before the processor is
        // built, e.g. to install instruments that its start-up scan finds.
        explicit ProcessorHarness (const std::function<void (const juce::File&)>& beforeProcessor = {})
        {
            home = juce::File::createTempFile ("kaleon-fuzz-home");
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_DATA_HOME");
            unsetenv ("XDG_CONFIG_HOME");

            if (beforeProcessor)
                beforeProcessor (home);

            processor = std::make_unique<PluginProcessor>();
            processor->stopTimer();

            for (int L = 0; L < NUM_LAYERS; ++L)
                if (auto* layer = processor->getLayer (L))
                    layer->stopTimer();

            processor->prepareToPlay (44100.0, blockSize);
        }

        static constexpr int blockSize = 64;

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        SilentDialogs dialogs;
        DialogService::ScopedOverride installed { dialogs };
        juce::File home;
        std::unique_ptr<PluginProcessor> processor;
    };

    // The one harness of this process, made on first use.
    inline ProcessorHarness& harness (const std::function<void (const juce::File&)>& beforeProcessor = {})
    {
        static ProcessorHarness* h = [&]
        {
            auto* made = new ProcessorHarness (beforeProcessor);
            std::atexit ([] { harness().home.deleteRecursively(); });
            return made;
        }();

        return *h;
    }

    [[noreturn]] inline void fail (const char* what, int index)
    {
        std::fprintf (stderr, "invariant broken: %s (%d)\n", what, index);
        std::abort();
    }

    // Replaces a file's bytes with the input, making its folder if needed.
    inline void writeInput (const juce::File& file, const uint8_t* data, size_t size)
    {
        file.getParentDirectory().createDirectory();

        if (! file.replaceWithData (data, size))
            fail ("could not write the input file", (int) size);
    }

    // Removes the copies that the readers set aside beside a damaged file,
    // which would otherwise pile up, one for every damaged input.
    inline void removeSetAsideCopies (const juce::File& file)
    {
        for (auto& copy : file.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                    file.getFileName() + ".damaged*"))
            copy.deleteFile();
    }

    // atoi's reading, independent of the project's: leading white space, an
    // optional sign, decimal digits; saturating instead of overflowing, then
    // clamped to the index range.
    inline int expectedIndex (const juce::String& line)
    {
        // Byte by byte, as the C library reads a number: a malformed UTF-8
        // sequence such as the overlong C0 B6 is no digit, even though JUCE's
        // decoder would turn it into '6'.
        const char* p = line.toRawUTF8();

        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = (*p++ == '-');

        long long v = 0;

        while (*p >= '0' && *p <= '9')
        {
            v = juce::jmin (v * 10 + (int) (*p++ - '0'), 1000000LL);
        }

        return (int) juce::jlimit (-32767LL, 32767LL, negative ? -v : v);
    }

    inline void checkParameterRange (PluginProcessor& p)
    {
        for (int i = 0; i < NUM_PARAMETERS; ++i)
        {
            const float v = p.parameterValues[(size_t) i].load();

            if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                fail ("parameter outside 0..1", i);
        }
    }
}
