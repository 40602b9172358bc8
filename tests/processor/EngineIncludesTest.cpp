#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <map>
#include <set>

// Which of Kaleon's folders each folder may include, besides itself and JUCE:
// the table of docs/architecture.md. The engine (parameters, processor,
// layers, effects) builds without any page code; the one exception is the
// editor shell that the processor's createEditor makes. The parameter model
// sits below the processor, and the effects and the platform layer include
// nothing of Kaleon's at all.

namespace engineIncludesTest
{
struct Rule
{
    std::set<juce::String> folders;   // the folders it may include
    std::set<juce::String> headers;   // single headers of other folders besides
};

const std::map<juce::String, Rule>& includeTable()
{
    static const std::map<juce::String, Rule> table {
        { "platform",   { {}, {} } },
        { "dsp",        { {}, {} } },
        { "params",     { { "dsp", "platform" }, {} } },
        { "processor",  { { "params", "layers", "dsp", "platform", "plugin" }, { "editor/PluginEditor.h" } } },
        { "layers",     { { "params", "processor", "platform" }, {} } },
        { "widgets",    { { "params", "processor", "platform" }, {} } },
        { "editor",     { { "layerui", "widgets", "params", "processor", "layers", "dsp", "platform", "plugin" }, {} } },
        { "layerui",    { { "editor", "widgets", "params", "processor", "layers", "platform" }, {} } },
        { "standalone", { { "processor", "layers", "platform", "widgets" }, {} } },
        { "plugin",     { { "processor", "params" }, {} } },
    };
    return table;
}

// The single header that may be included by one file only.
const char* const editorShellIncluder = "processor/PluginProcessor.cpp";

const char* const engineFolders[] { "params", "processor", "layers", "dsp" };
const char* const pageFolders[] { "layerui", "widgets", "editor" };

// The programs around the product: nothing of the product includes them.
const char* const outerFolders[] { "tools", "bench", "fuzz", "tests" };

bool isKaleonFolder (const juce::String& name)
{
    if (includeTable().count (name) != 0)
        return true;

    for (auto* folder : outerFolders)
        if (name == folder)
            return true;

    return false;
}

// The path an include line names, or "" when the line includes nothing.
juce::String includedPath (const juce::String& line)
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

    const auto close = target.startsWithChar ('"') ? '"' : '>';
    auto path = target.substring (1).upToFirstOccurrenceOf (juce::String::charToString (close), false, false);

    while (path.startsWith ("../"))
        path = path.substring (3);

    return path;
}

// Kaleon's folder an include line reaches into, or "" when it reaches none
// (JUCE, the system, a header beside the including file).
juce::String kaleonFolderIncluded (const juce::String& line)
{
    const auto path = includedPath (line);

    if (! path.containsChar ('/'))
        return {};

    const auto folder = path.upToFirstOccurrenceOf ("/", false, false);
    return isKaleonFolder (folder) ? folder : juce::String();
}

juce::File sourceRoot()
{
    return juce::File (KALEON_SOURCE_DIR);
}

// The folders and single headers that a "may include" cell of the
// architecture notes names: "params, layers, `editor/PluginEditor.h` only".
Rule ruleOfCell (const juce::String& cell)
{
    Rule rule;
    juce::StringArray words;
    words.addTokens (cell.removeCharacters ("`,"), " ", "");

    for (const auto& word : words)
    {
        const auto folder = word.upToFirstOccurrenceOf ("/", false, false);

        if (! isKaleonFolder (folder))
            continue;

        if (word.containsChar ('/') && word.fromFirstOccurrenceOf ("/", false, false).isNotEmpty())
            rule.headers.insert (word);
        else
            rule.folders.insert (folder);
    }

    return rule;
}

juce::String describe (const std::set<juce::String>& names)
{
    juce::StringArray list;
    for (const auto& n : names)
        list.add (n);
    return list.joinIntoString (", ");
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
        { "#include \"layers/HostedEditorWindows.h\"", "layers" },
        { "#include \"processor/editor/Thing.h\"", "processor" },
        { "#include \"../editor/SubhostView.h\"", "editor" },
        { "#include \"support/TempHome.h\"", "" },
        { "#include \"SharedTables.h\"", "" },
        { "#include <sys/stat.h>", "" },
        { "#include <juce_gui_basics/juce_gui_basics.h>", "" },
        { "// #include \"editor/SubhostView.h\"", "" },
        { "#pragma once", "" },
        { "const char* name = \"editor/x\";", "" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (kaleonFolderIncluded (r.line), juce::String (r.folder)) << r.line;
}

// The table keeps the engine free of page code: only the editor shell, and
// only for the processor.
TEST (EngineIncludes, TheTableLetsNoEngineFolderIncludePageCode)
{
    for (auto* engine : engineFolders)
    {
        const auto& rule = includeTable().at (engine);

        for (auto* page : pageFolders)
            EXPECT_EQ (rule.folders.count (page), 0u) << engine << " may include " << page;

        for (const auto& header : rule.headers)
            EXPECT_EQ (header, juce::String ("editor/PluginEditor.h")) << engine;
    }
}

TEST (EngineIncludes, EveryFolderIncludesOnlyWhatTheTableAllows)
{
    const auto root = sourceRoot();
    ASSERT_TRUE (root.getChildFile ("processor").getChildFile ("PluginProcessor.h").existsAsFile())
        << "the sources are not at " << root.getFullPathName();

    juce::StringArray found;

    for (const auto& [folder, rule] : includeTable())
    {
        const auto dir = root.getChildFile (folder);
        ASSERT_TRUE (dir.isDirectory()) << folder;
        int filesRead = 0;

        for (const auto& file : dir.findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            ++filesRead;
            const auto relative = file.getRelativePathFrom (root);
            juce::StringArray lines;
            file.readLines (lines);

            for (int i = 0; i < lines.size(); ++i)
            {
                const auto reached = kaleonFolderIncluded (lines[i]);

                if (reached.isEmpty() || reached == folder || rule.folders.count (reached) != 0)
                    continue;

                if (rule.headers.count (includedPath (lines[i])) != 0 && relative == editorShellIncluder)
                    continue;

                found.add (relative + ":" + juce::String (i + 1) + ": " + lines[i].trim());
            }
        }

        EXPECT_GT (filesRead, 0) << folder;
    }

    EXPECT_TRUE (found.isEmpty()) << found.joinIntoString ("\n");
}

// The architecture notes show the same table, one row per folder.
TEST (EngineIncludes, TheArchitectureNotesShowTheSameTable)
{
    const auto notes = sourceRoot().getChildFile ("docs").getChildFile ("architecture.md");
    ASSERT_TRUE (notes.existsAsFile()) << notes.getFullPathName();

    juce::StringArray lines;
    notes.readLines (lines);
    std::set<juce::String> rowsSeen;

    for (const auto& line : lines)
    {
        juce::StringArray cells;
        cells.addTokens (line, "|", "");

        // "| `folder/` | what it holds | what it may include |"
        if (cells.size() != 5 || ! cells[1].trim().startsWith ("`"))
            continue;

        const auto folder = cells[1].trim().removeCharacters ("`").upToFirstOccurrenceOf ("/", false, false);
        const auto entry = includeTable().find (folder);

        if (entry == includeTable().end())
            continue;

        rowsSeen.insert (folder);
        const auto written = ruleOfCell (cells[3]);
        EXPECT_EQ (describe (written.folders), describe (entry->second.folders)) << folder;
        EXPECT_EQ (describe (written.headers), describe (entry->second.headers)) << folder;
    }

    for (const auto& [folder, rule] : includeTable())
        EXPECT_EQ (rowsSeen.count (folder), 1u) << folder << " has no row in " << notes.getFullPathName();
}
