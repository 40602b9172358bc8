/*
 * Writes each dialog's title and text to standard error and returns at once, answering questions
 * as a user who cancels would.
 */
#include "platform/StandardErrorDialogService.h"

#include <cstdio>

namespace
{
    // One write per text, so that the lines of two threads do not interleave.
    void writeToStandardError (const juce::String& title, const juce::String& message)
    {
        // Title "Save" and message "Disk full" give "Save: Disk full"; an empty title drops the
        // colon too.
        const auto text = (title.isEmpty() ? message : title + ": " + message) + "\n";
        std::fputs (text.toRawUTF8(), stderr);
        std::fflush (stderr);
    }
}

void StandardErrorDialogService::showMessage (const juce::String& title, const juce::String& message)
{
    writeToStandardError (title, message);
}

void StandardErrorDialogService::showWarning (const juce::String& title, const juce::String& message)
{
    writeToStandardError (title, message);
}

bool StandardErrorDialogService::askOkCancel (const juce::String& title, const juce::String& message)
{
    writeToStandardError (title, message);
    return false;
}

// The caller's text is left untouched, so the false result alone tells that nothing was entered.
bool StandardErrorDialogService::askForText (const juce::String& title, const juce::String& message, juce::String&)
{
    writeToStandardError (title, message);
    return false;
}
