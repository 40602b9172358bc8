#include "standalone/SessionCommands.h"

#include "layers/CustomPlayHead.h"
#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"
#include "standalone/SessionFile.h"
#include "standalone/StandalonePluginHolder.h"

namespace
{
    const char* const pattern = "*.ksess";
}

SessionCommands::SessionCommands (StandalonePluginHolder& h) : holder (h) {}

void SessionCommands::openSessionsFolder()
{
    // The choosers start there on a fresh system, so it must exist.
    holder.sessionsFolder.createDirectory();
}

void SessionCommands::save()
{
    openSessionsFolder();
    const auto file = DialogService::get().chooseFileToSave (TRANS ("Save current state"), holder.getLastFile(), pattern);

    if (file == juce::File())
        return;

    holder.setLastFile (file);

    juce::MemoryBlock state;
    if (holder.processor != nullptr)
        holder.processor->getStateInformation (state);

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
    openSessionsFolder();
    const auto file = DialogService::get().chooseFileToOpen (TRANS ("Load a saved state"), holder.getLastFile(), pattern);

    if (file == juce::File())
        return;

    holder.setLastFile (file);

    auto result = SessionFile::read (file);

    if (! result.contents.has_value() || holder.processor == nullptr)
    {
        DialogService::get().showWarning (TRANS ("Error whilst loading"), result.problem);
        return;
    }

    auto& contents = *result.contents;

    if (contents.deviceState != nullptr)
        holder.deviceManager.initialise (holder.processor->getTotalNumInputChannels(),
                                         holder.processor->getTotalNumOutputChannels(),
                                         contents.deviceState.get(), true, {}, nullptr);

    // The processor keeps a copy of its own when it applies the chunk later.
    if (contents.processorState.has_value())
        holder.processor->setStateInformation (contents.processorState->getData(), (int) contents.processorState->getSize());

    if (contents.tempo.has_value())
        holder.processor->customPlayHead->setBPM (*contents.tempo);

    holder.sessionName = file.getFileNameWithoutExtension();
}
