#pragma once

class PluginProcessor;

namespace ViewLayout
{
    // The scale the editor's pages open at: the one the settings keep, as
    // windowScaleFor reads it; 0.5 without a processor or settings.
    float windowScaleOf (const PluginProcessor* processor);
}
