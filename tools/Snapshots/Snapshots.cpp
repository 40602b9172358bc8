// Draws the editor's front pages - layers, effects, manager and
// multi-control - at window scales 0.5 and 1.0, one PNG each, for the
// application and (files starting "multi-output-") for the multi-output
// plug-in:
//
//   KaleonSnapshots <output folder>
//
// The processor behind the editor has four test instruments in its layers and
// a small bank of saved presets, all under a throw-away HOME that is removed
// at the end. Run it under an X display (`xvfb-run -a KaleonSnapshots out`),
// as the editor would be run.

#include "EditorSnapshotter.h"
#include "SnapshotStage.h"

#include "platform/FileNames.h"
#include "processor/PluginProcessor.h"
#include "support/TempHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PngFile.h"

#include <cstdio>


int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: KaleonSnapshots <output folder>\n");
        return 2;
    }

    // Resolved before anything else changes, HOME included.
    const auto outputFolder = FileNames::fileFromArgument (argv[1]);

    if (outputFolder == juce::File())
    {
        std::fprintf (stderr, "KaleonSnapshots: the output folder's name (or the working folder's) is not UTF-8\n");
        return 2;
    }

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::fprintf (stderr, "KaleonSnapshots needs an X display; try xvfb-run -a\n");
        return 1;
    }

    if (! outputFolder.createDirectory())
    {
        std::fprintf (stderr, "could not make %s\n", outputFolder.getFullPathName().toRawUTF8());
        return 1;
    }

    // Before JUCE starts: nothing of this run may reach the user's own folders.
    TempHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    int failures = 0;

    {
        SnapshotStage stage;

        for (auto& problem : stage.problems())
            std::fprintf (stderr, "warning: %s\n", problem.toRawUTF8());

        const auto takeAll = [&] (PluginProcessor& processor, const auto& pages, bool multiOutput)
        {
            EditorSnapshotter snapshotter (processor);

            for (auto scale : EditorSnapshotter::scales)
                for (auto& page : pages)
                {
                    const auto file = outputFolder.getChildFile (EditorSnapshotter::fileNameFor (page, scale, multiOutput));
                    const auto image = snapshotter.take (page, scale);

                    if (! image.isValid() || ! writePngFile (image, file))
                    {
                        std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
                        ++failures;
                        continue;
                    }

                    std::printf ("%s: %d x %d\n", file.getFullPathName().toRawUTF8(), image.getWidth(),
                                 image.getHeight());
                }
        };

        takeAll (stage.processor(), EditorSnapshotter::pages, false);
        takeAll (stage.multiOutputProcessor(), EditorSnapshotter::multiOutputPages, true);
    }

    return failures == 0 ? 0 : 1;
}
