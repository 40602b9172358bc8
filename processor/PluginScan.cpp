// Finding the maker's instruments and keeping the list of known ones.

#include "processor/PluginProcessor.h"

#include "params/SharedTables.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"

#include <algorithm>

bool PluginProcessor::rescanPlugins (bool /*fromEditor*/)
{
    // Each scan replaces the format manager that a running scan is using, so
    // a second request while one runs is refused.
    bool expected = false;
    if (! scanning.compare_exchange_strong (expected, true))
        return false;

    auto publish = [this] (const juce::String& text)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm != nullptr && mm->isThisTheMessageThread())
        {
            scanStatus = text;
            return;
        }

        // The processor may be gone by the time the message arrives.
        juce::MessageManager::callAsync ([weak = juce::WeakReference<PluginProcessor> (this), text]
        {
            if (auto* p = weak.get())
                p->scanStatus = text;
        });
    };

    formatManager = std::make_unique<juce::AudioPluginFormatManager>();
    formatManager->addDefaultFormats();

    // Kept until the scan has gone through every candidate, so a stopped scan
    // can put it back.
    const auto previousTypes = knownPlugins.getTypes();
    knownPlugins.clear();
    knownPlugins.clearBlacklistedFiles();

    juce::StringArray candidates;
    for (auto& name : pluginNames)
        if (const auto candidate = FileNames::child (vstFolder, name + ".so"); candidate != juce::File())
            candidates.add (candidate.getFullPathName());

    juce::AudioPluginFormat* format = nullptr;

    for (auto* f : formatManager->getFormats())
    {
        auto formatName = f->getName();

        if (formatName.containsIgnoreCase ("vst") && ! formatName.containsIgnoreCase ("vst3"))
        {
            format = f;
            break;
        }
    }

    if (format == nullptr)
    {
        publish ("No VST2 plugin format available");
        scanning = false;
        return true;
    }

    publish ("Scanning folder: " + vstFolder.getFullPathName());

    for (auto& path : candidates)
    {
        // Between candidates, so a stop never leaves a plug-in half examined
        // and the list file is never written from a partial scan.
        if (scanStopRequest)
        {
            knownPlugins.clear();
            for (const auto& type : previousTypes)
                knownPlugins.addType (type);

            publish ("Scan stopped");
            scanning = false;
            return true;
        }

        juce::OwnedArray<juce::PluginDescription> found;

        if (juce::File (path).exists())
            knownPlugins.scanAndAddFile (path, true, found, *format);

        publish ("Scanning plugin:  " + path);
    }

    knownPlugins.sort (juce::KnownPluginList::sortAlphabetically, true);
    publish ("Found " + juce::String (knownPlugins.getNumTypes()) + " Velmorane Instruments");

    // Replaced as one step, so a reader never finds a half-written list; a
    // failed write keeps the old list and is reported (from a scan thread the
    // box is posted to the message thread). A damaged list that could not be
    // set aside is never written over, and a list with no usable folder
    // (told at the start) is kept in memory only.
    if (auto xml = knownPlugins.createXml();
        xml != nullptr && ! keepPluginListFile && installedPluginsFile != juce::File())
    {
        juce::XmlElement::TextFormat textFormat;
        textFormat.newLineChars = "\r\n";
        textFormat.lineWrapLength = 60;

        if (! writeFileAtomically (installedPluginsFile, xml->toString (textFormat)))
            tellUser ("Could not save plugin list file: " + installedPluginsFile.getFullPathName());
    }

    scanning = false;
    return true;
}

void PluginProcessor::keepScanThread (std::unique_ptr<juce::Thread> thread)
{
    scanThreads.erase (std::remove_if (scanThreads.begin(), scanThreads.end(),
                                       [] (const auto& t) { return t == nullptr || ! t->isThreadRunning(); }),
                       scanThreads.end());

    if (thread != nullptr)
        scanThreads.push_back (std::move (thread));
}

void PluginProcessor::stopScanThreads()
{
    if (scanThreads.empty())
        return;

    scanStopRequest = true;

    // The scan asks the message thread to create each instrument it examines
    // and waits for it, so waiting here on the message thread must keep the
    // messages flowing, or neither side would ever go on. It stops at its next
    // candidate; it is never killed, which could leave the list file half
    // written and a plug-in's library in an unknown state.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = messageManager != nullptr && messageManager->isThisTheMessageThread();

    for (auto& thread : scanThreads)
    {
        while (thread != nullptr && ! thread->waitForThreadToExit (5))
        {
           #if JUCE_MODAL_LOOPS_PERMITTED
            if (onMessageThread)
                messageManager->runDispatchLoopUntil (5);
           #else
            juce::ignoreUnused (onMessageThread);
           #endif
        }
    }

    scanThreads.clear();
    scanStopRequest = false;
}
