#pragma once

#include <juce_graphics/juce_graphics.h>

// One look for all of the editor's art, the generated images and the few
// frames that the views draw over them where a control comes and goes: dark
// graphite panels, light grey text, amber accents.
namespace Palette
{
    inline const juce::Colour backgroundTop (0xff1d2026);
    inline const juce::Colour backgroundBottom (0xff111317);
    inline const juce::Colour header (0xff0e1013);
    inline const juce::Colour panel (0xff22262d);
    inline const juce::Colour panelEdge (0xff343a44);
    inline const juce::Colour panelInner (0xff1a1d22);
    inline const juce::Colour well (0xff0b0c0f);
    inline const juce::Colour wellEdge (0xff2e333b);
    inline const juce::Colour knobBody (0xff2c3038);
    inline const juce::Colour knobFace (0xff22252b);
    inline const juce::Colour knobEdge (0xff424852);
    inline const juce::Colour track (0xff2a2e35);
    inline const juce::Colour pointer (0xffe9ebef);
    inline const juce::Colour textDim (0xff7d848f);
    inline const juce::Colour textLight (0xffd5d9df);
    inline const juce::Colour ledOff (0xff3a3f47);
    inline const juce::Colour amber (0xffe3a21a);
    inline const juce::Colour orange (0xffff8a1f);
    inline const juce::Colour pink (0xffff6fae);
    inline const juce::Colour engravedDark (0xff0a0b0d);
    inline const juce::Colour engravedLight (0xff353a43);
}

inline juce::Font boldFont (float height)
{
    return juce::Font ("DejaVu Sans", height, juce::Font::bold);
}
