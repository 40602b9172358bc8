// Draws every kind of widget of the kit, at the smallest and the largest
// window scale and in the states worth checking, into one PNG:
//
//   KaleonWidgetContactSheet <output.png>
//
// It needs an X display (the popup menu and the alert box are real windows);
// under a bare server run it as `xvfb-run -a KaleonWidgetContactSheet out.png`.
// The processor that the widgets are bound to writes its settings under HOME,
// so HOME points at a throw-away folder while it runs.

#include "ContactSheet.h"
#include "support/TempHome.h"
#include "WidgetGallery.h"
#include "support/XErrors.h"

#include "platform/FileNames.h"
#include "processor/PluginProcessor.h"
#include "widgets/SharedLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PngFile.h"

#include <cstdio>


int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: KaleonWidgetContactSheet <output.png>\n");
        return 2;
    }

    // Resolved before anything else changes, HOME included.
    const auto output = FileNames::fileFromArgument (argv[1]);

    if (output == juce::File())
    {
        std::fprintf (stderr, "KaleonWidgetContactSheet: the output file's name (or the working folder's) is not UTF-8\n");
        return 2;
    }

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::fprintf (stderr, "KaleonWidgetContactSheet needs an X display; try xvfb-run -a\n");
        return 1;
    }

    TempHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    tolerateXErrors();

    juce::Image image;
    juce::StringArray blank;

    {
        SharedLookAndFeel look;
        PluginProcessor processor;
        ContactSheet sheet (1600);
        WidgetGallery gallery (processor, look.get(), sheet);

        gallery.addSection (0.5f);
        gallery.addSection (1.0f);

        image = sheet.render();
        blank = sheet.blankCells();
    }

    for (const auto& cell : blank)
        std::fprintf (stderr, "warning: nothing drawn in %s\n", cell.toRawUTF8());

    if (! writePngFile (image, output))
    {
        std::fprintf (stderr, "could not write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s: %d x %d\n", output.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return 0;
}
