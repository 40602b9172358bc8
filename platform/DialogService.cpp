/*
 * Chooses who answers a dialog: an installed override first, then standard error where no display
 * can be reached, else JUCE. The optional calls get default bodies here, and those that return a
 * value answer as a cancelled dialog would. Overrides nest like a stack, so guards must end in
 * reverse order of their making.
 */
#include "platform/DialogService.h"
#include "platform/DisplayConnection.h"
#include "platform/JuceDialogService.h"
#include "platform/StandardErrorDialogService.h"

#include <atomic>

namespace
{
    std::atomic<DialogService*> installedService { nullptr };
}

void DialogService::showMessageWithoutWaiting (const juce::String& title, const juce::String& message, bool warning)
{
    if (warning)
        showWarning (title, message);
    else
        showMessage (title, message);
}

int DialogService::showPopupMenu (const juce::PopupMenu&, juce::Component*)
{
    return 0;
}

juce::File DialogService::chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&)
{
    return {};
}

juce::File DialogService::chooseFileToSave (const juce::String&, const juce::File&, const juce::String&)
{
    return {};
}

void DialogService::openWebPage (const juce::URL&)
{
}

DialogService& DialogService::get()
{
    // Looked up before the display is tested, so an installed service answers without an X
    // connection being tried.
    if (auto* service = installedService.load())
        return *service;

    // A JUCE dialog without a display crashes the process (a host's, for the
    // plug-in); there the text goes to standard error instead.
    if (! DisplayConnection::isAvailable())
    {
        static StandardErrorDialogService textService;
        return textService;
    }

    static JuceDialogService juceService;
    return juceService;
}

// With A installed, a guard for B keeps A in previous and its end puts A back; the first guard
// keeps null.
DialogService::ScopedOverride::ScopedOverride (DialogService& replacement)
    : previous (installedService.exchange (&replacement))
{
}

DialogService::ScopedOverride::~ScopedOverride()
{
    installedService.store (previous);
}
