/*
 * Reads the stored "scale" setting through windowScaleFor; a missing processor or settings object
 * passes 0.0, which matches no window size.
 */
#include "editor/WindowScale.h"

#include "editor/ViewLayout.h"
#include "processor/PluginProcessor.h"

namespace ViewLayout
{
    float windowScaleOf (const PluginProcessor* processor)
    {
        if (processor == nullptr || processor->settings == nullptr)
            return windowScaleFor (0.0);
        return windowScaleFor (processor->settings->getDoubleValue ("scale"));
    }
}
