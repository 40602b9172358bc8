#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// The multi-selection of presets that the preset grid and the category pane's
// preset list share. It lives in the processor (selectedPresets and the shift
// range), so both lists show and extend the same selection.
namespace PresetSelection
{
    // Removes index k from the selection when it is there (the later ones move
    // up), appends it otherwise.
    void selectProgram (PluginProcessor& processor, int k);

    // A press on entry k with shift or control held:
    // - shift starts a range at k (emptying the selection) or, when one is
    //   started, extends it to k, appending every index of the range not yet
    //   selected;
    // - otherwise the range is forgotten, and control toggles k.
    // Returns true when the press was a selecting one (shift or control); a
    // plain press is left to the caller, which empties the selection and loads.
    bool extend (PluginProcessor& processor, int k, juce::ModifierKeys mods);
}
