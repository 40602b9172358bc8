/*
 * Turns a press on preset k into changes of the processor's selectedPresets and of its two range
 * ends, where a start of -1 means that no range is open. extend passes single indices to
 * selectProgram for toggling and reports whether it used the press.
 */
#include "editor/PresetSelection.h"

#include "processor/PluginProcessor.h"

#include <algorithm>

namespace PresetSelection
{
    void selectProgram (PluginProcessor& processor, int k)
    {
        auto& selected = processor.selectedPresets;
        const int at = selected.indexOf (k);

        if (at >= 0)
            selected.remove (at);
        else
            selected.add (k);
    }

    bool extend (PluginProcessor& processor, int k, juce::ModifierKeys mods)
    {
        if (mods.isShiftDown())
        {
            if (processor.rangeSelectStart == -1)
            {
                // Emptied first, so that the toggle below can only add k.
                processor.selectedPresets.clear();
                processor.rangeSelectStart = k;
                processor.rangeSelectEnd = k;
                selectProgram (processor, k);
                return true;
            }

            processor.rangeSelectEnd = k;

            // Keeps start <= end for the loop: with a start of 5, a press on 2 gives 2 to 5, and a
            // later one on 8 gives 2 to 8.
            if (k < processor.rangeSelectStart)
                std::swap (processor.rangeSelectStart, processor.rangeSelectEnd);

            for (int i = processor.rangeSelectStart; i <= processor.rangeSelectEnd; ++i)
                processor.selectedPresets.addIfNotAlreadyThere (i);

            return true;
        }

        processor.rangeSelectStart = -1;
        processor.rangeSelectEnd = -1;

        // The control key itself: on Linux the command modifier is the same key.
        if (mods.isCtrlDown())
        {
            selectProgram (processor, k);
            return true;
        }

        return false;
    }
}
