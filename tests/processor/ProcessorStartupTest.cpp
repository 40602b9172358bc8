#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TempHome.h"
#include "support/ScriptedDialogs.h"

TEST (ProcessorStartup, FirstStartInAnEmptyHome)
{
    TempHome home;
    ScriptedDialogs dialogs;
    PluginProcessor p;

    auto product = home.folder().getChildFile (".local/share/Velmorane/Kaleon");
    EXPECT_TRUE (product.getChildFile ("Bank Folder/99 Default Preset/Default Preset.prm").existsAsFile());
    EXPECT_EQ (p.getParameters().size(), 1507);
    EXPECT_EQ (p.getNumParameters(), 1507);
}
