#include <gtest/gtest.h>

#include "platform/SaveChooser.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

// Every save chooser's answer as SaveChooser takes it, for each kind of file
// Kaleon saves: the extension typed alone names no file (it would be a hidden
// one that no list shows), and is refused, as a preset's is, before anything
// is asked or written.

namespace saveChooserTest
{

struct Kind
{
    const char* extension;
    const char* what;
};

const Kind kinds[] {
    { ".prm", "Preset" },
    { ".ksess", "Session" },
    { ".zmr", "ZMR" },
    { ".tq", "Layout" },
};

TEST (SaveChooser, TheExtensionTypedAloneIsRefusedForEveryKind)
{
    const TempHome home;
    ScriptedDialogs dialogs;
    const auto folder = home.folder();

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.extension);
        const juce::String extension (kind.extension), what (kind.what);

        // Typed with the extension, or as the extension alone.
        for (const auto& typed : { extension, extension + extension })
        {
            SCOPED_TRACE (typed);
            dialogs.clear();
            bool asked = false;
            dialogs.queueFile (folder.getChildFile (typed));
            const auto chosen = SaveChooser::choose ("Save", folder.getChildFile ("x" + extension), extension, what,
                                                     [&] (const juce::File& named)
            {
                asked = true;
                return named;
            });

            const bool alone = typed == extension;
            if (alone)
            {
                EXPECT_EQ (chosen, juce::File());
                EXPECT_FALSE (asked) << "the kind's own rules never see it";
                EXPECT_EQ (dialogs.messages(),
                           juce::StringArray (what + " name \"\" cannot be used: it must be one plain name, not empty,"
                                                     " \".\", \"..\" or holding a slash. Please select another name"));
            }
            else
            {
                // ".prm.prm": a name that is the extension, with the extension.
                EXPECT_EQ (chosen, folder.getChildFile (typed));
                EXPECT_TRUE (asked);
                EXPECT_TRUE (dialogs.messages().isEmpty());
            }
        }
    }

    // Nothing was written by the chooser itself.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

} // namespace saveChooserTest
