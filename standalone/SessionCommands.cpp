#include "standalone/SessionCommands.h"

#include "layers/CustomPlayHead.h"
#include "platform/DialogService.h"
#include "platform/SaveChooser.h"
#include "processor/PluginProcessor.h"
#include "standalone/SessionFile.h"
#include "standalone/StandalonePluginHolder.h"

namespace
{
    const char* const extension = ".ksess";
}

SessionCommands::SessionCommands (StandalonePluginHolder& h) : holder (h) {}

juce::File SessionCommands::chooserStart() const
{
    // The last session file, or the sessions folder, which the application
    // never makes. JUCE's chooser takes a path that is not a folder for a file
    // in the folder above it: a missing sessions folder would be proposed as
    // the file's name, over a listing of a folder that is not there. So a
    // missing folder (the sessions folder, or the last file's) gives way to
    // the nearest folder above it that exists.
    const auto start = holder.getLastFile();
    auto folder = start == holder.sessionsFolder ? start : start.getParentDirectory();

    if (folder.isDirectory())
        return start;

    while (! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();

    return folder;
}

void SessionCommands::save()
{
    const auto file = SaveChooser::choose (TRANS ("Save current state"), chooserStart(), extension, "Session");

    if (file == juce::File())
        return;

    holder.setLastFile (file);

    // A session that its own load would refuse is not written.
    juce::MemoryBlock state;
    if (holder.processor != nullptr)
    {
        if (const auto leftOut = holder.processor->getStateToKeep (state); leftOut.isNotEmpty())
        {
            DialogService::get().showWarning (TRANS ("Error whilst saving"),
                                              leftOut + "\n" + TRANS ("The session was not saved."));
            return;
        }
    }

    const auto deviceState = holder.deviceManager.createStateXml();

    if (! SessionFile::write (file, deviceState.get(), state, holder.tempoToStore()))
    {
        DialogService::get().showWarning (TRANS ("Error whilst saving"),
                                          TRANS ("Couldn't write to the specified file!") + "\n" + file.getFullPathName());
        return;
    }

    holder.sessionName = file.getFileNameWithoutExtension();
}

void SessionCommands::load()
{
    // The window holds a processor whenever its menu can run.
    if (holder.processor == nullptr)
        return;

    const auto file = DialogService::get().chooseFileToOpen (TRANS ("Load a saved state"), chooserStart(),
                                                              juce::String ("*") + extension);

    if (file == juce::File())
        return;

    holder.setLastFile (file);

    auto result = SessionFile::read (file);

    if (! result.contents.has_value())
    {
        DialogService::get().showWarning (TRANS ("Error whilst loading"), result.problem);
        return;
    }

    auto& contents = *result.contents;
    auto& processor = *holder.processor;

    if (contents.deviceState != nullptr)
        holder.deviceManager.initialise (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels(),
                                         contents.deviceState.get(), true, {}, nullptr);

    // The processor's own checks decide whether the chunk applies, and say
    // so when it does not; the device and the tempo apply either way. It
    // keeps a copy of its own when it applies the chunk later.
    if (contents.processorState.has_value())
        processor.setStateInformation (contents.processorState->getData(), (int) contents.processorState->getSize());

    if (contents.tempo.has_value())
        processor.customPlayHead->setBPM (*contents.tempo);

    holder.sessionName = file.getFileNameWithoutExtension();
}
