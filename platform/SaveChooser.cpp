#include "platform/SaveChooser.h"

#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "platform/FolderListing.h"
#include "platform/RegularFile.h"

namespace SaveChooser
{
    juce::File choose (const juce::String& title, const juce::File& initial, const juce::String& extension,
                       const juce::String& what, const WhereWritten& whereWritten)
    {
        const auto chosen = DialogService::get().chooseFileToSave (title, initial, "*" + extension);

        if (chosen == juce::File())
            return {};

        const auto named = withExtension (chosen, extension);

        // The extension typed alone names no file of this kind, only a hidden
        // one that no list shows: refused as a preset's empty name is.
        if (named.getFileName() == extension)
        {
            MessageUnusableName (what, {});
            return {};
        }

        const auto target = whereWritten != nullptr ? whereWritten (named) : named;

        if (target == juce::File())
            return {};

        // Anything there is asked about, a folder or a link to nothing
        // included, as the writer would replace it or fail on it.
        if (entryExists (target) && ! MessageStringCancel ("Replace " + what + "   " + target.getFileName() + " ?"))
            return {};

        return target;
    }
}
