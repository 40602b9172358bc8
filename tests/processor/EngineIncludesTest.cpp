#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// The engine (parameters, processor, layers, effects) builds without any page
// code: none of its files includes a header of the editor, the layer pages or
// the widgets. The one exception is the editor shell that the processor's
// createEditor makes.

namespace engineIncludesTest
{
const char* const engineFolders[] { "params", "processor", "layers", "dsp" };
const char* const pageFolders[] { "layerui", "widgets", "editor" };

// The page folder an include line reaches into, or "" when it reaches none.
juce::String pageFolderIncluded (const juce::String& line)
{
    const auto text = line.trimStart();

    if (! text.startsWithChar ('#'))
        return {};

    const auto directive = text.substring (1).trimStart();

    if (! directive.startsWith ("include"))
        return {};

    const auto target = directive.substring (7).trimStart();

    if (! target.startsWithChar ('"') && ! target.startsWithChar ('<'))
        return {};

    const auto path = target.substring (1);

    for (auto* folder : pageFolders)
        if (path.startsWith (juce::String (folder) + "/"))
            return folder;

    return {};
}

juce::File sourceRoot()
{
    return juce::File (KALEON_SOURCE_DIR);
}
} // namespace engineIncludesTest

using namespace engineIncludesTest;

TEST (EngineIncludes, IncludeLinesAreReadForTheFolderTheyReachInto)
{
    struct Row { const char* line; const char* folder; };
    const Row rows[] {
        { "#include \"layerui/PluginWindow.h\"", "layerui" },
        { "  #  include <widgets/myKnob.h>", "widgets" },
        { "#include \"editor/SubhostView.h\" // the view", "editor" },
        { "#include \"layers/HostedEditorWindows.h\"", "" },
        { "#include \"processor/editor/Thing.h\"", "" },
        { "#include <juce_gui_basics/juce_gui_basics.h>", "" },
        { "// #include \"editor/SubhostView.h\"", "" },
        { "#pragma once", "" },
        { "const char* name = \"editor/x\";", "" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (pageFolderIncluded (r.line), juce::String (r.folder)) << r.line;
}

TEST (EngineIncludes, NoEngineFileIncludesPageCode)
{
    const auto root = sourceRoot();
    ASSERT_TRUE (root.getChildFile ("processor").getChildFile ("PluginProcessor.h").existsAsFile())
        << "the sources are not at " << root.getFullPathName();

    juce::StringArray found;
    int filesRead = 0;

    for (auto* folder : engineFolders)
    {
        const auto dir = root.getChildFile (folder);
        ASSERT_TRUE (dir.isDirectory()) << folder;

        for (const auto& file : dir.findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            ++filesRead;
            const auto relative = file.getRelativePathFrom (root);
            juce::StringArray lines;
            file.readLines (lines);

            for (int i = 0; i < lines.size(); ++i)
            {
                if (pageFolderIncluded (lines[i]).isEmpty())
                    continue;

                // The processor makes the editor shell, and only that.
                if (relative == "processor/PluginProcessor.cpp" && lines[i].contains ("\"editor/PluginEditor.h\""))
                    continue;

                found.add (relative + ":" + juce::String (i + 1) + ": " + lines[i].trim());
            }
        }
    }

    EXPECT_GT (filesRead, 0);
    EXPECT_TRUE (found.isEmpty()) << found.joinIntoString ("\n");
}
