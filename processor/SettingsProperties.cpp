#include "processor/SettingsProperties.h"

#include "platform/AtomicFile.h"
#include "platform/KeyedValues.h"
#include "processor/MemoryBlockText.h"
#include "processor/StateFiles.h"

namespace
{
    // Text the XML writer copies into an attribute as it stands, as it does
    // every character of MemoryBlockText's.
    bool writtenAsItStands (const juce::String& text)
    {
        for (auto* c = text.toRawUTF8(); *c != 0; ++c)
            if (! juce::CharacterFunctions::isLetterOrDigit (*c) && *c != '.' && *c != '+')
                return false;

        return true;
    }
}

const ValueLeftOnDisk& SettingsProperties::storedState()
{
    static const ValueLeftOnDisk state (storedStateKey, &MemoryBlockText::encodedLengthFromStart);
    return state;
}

bool SettingsProperties::writeCarryingStoredState (const juce::File& file, const juce::String& text)
{
    return storedState().writeWithValue (file, text.toStdString(), [&file] (int fd)
    {
        // A file that no longer holds it (replaced meanwhile by a save
        // without it) leaves it empty.
        storedState().copyValue (file, fd);
        return true;
    });
}

SettingsProperties::SettingsProperties (const juce::File& file, const Options& options, const juce::StringPairArray& values,
                                        bool stateLeftOnDisk)
    : juce::PropertiesFile (juce::File(), options), target (file), millisecondsBeforeSaving (options.millisecondsBeforeSaving),
      stateOnDisk (stateLeftOnDisk)
{
    // Straight into the set, as a read fills it (keys compared as the options
    // say, a key's last value kept): nothing to save yet.
    KeyedValues read (options.ignoreCaseOfKeyNames);
    read.reserve (values.size());

    for (int i = 0; i < values.size(); ++i)
        read.set (values.getAllKeys()[i], values.getAllValues()[i]);

    read.fill (getAllProperties());
}

void SettingsProperties::markChanged()
{
    propertyChanged();
}

SettingsProperties::~SettingsProperties()
{
    saveIfNeeded();
}

bool SettingsProperties::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return ! needsToBeSaved() || save();
}

bool SettingsProperties::save()
{
    const juce::ScopedLock sl (getLock());

    // JUCE's own save stops the timer of a pending save; on no file it saves
    // nothing.
    juce::PropertiesFile::save();

    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    // As JUCE's properties object writes its XML form: a value that reads as
    // XML is nested as elements. Each value's element goes in front of the
    // ones after it, from the last: adding one at the end walks all the
    // others first, which over tens of thousands of values takes minutes.
    //
    // The stored state is not among them: what the file holds is carried
    // over, or a state stored since is put in as it stands, in the element
    // left empty for it.
    juce::XmlElement doc ("PROPERTIES");
    auto& properties = getAllProperties();
    const auto stateIndex = properties.getAllKeys().indexOf (storedStateKey);
    const auto& newState = stateIndex >= 0 ? properties.getAllValues()[stateIndex] : juce::String();
    const bool carried = stateIndex >= 0 && newState.isEmpty() && stateOnDisk;
    const bool putIn = stateIndex >= 0 && newState.isNotEmpty() && writtenAsItStands (newState);

    for (int i = properties.size(); --i >= 0;)
    {
        auto* e = new juce::XmlElement ("VALUE");
        doc.prependChildElement (e);
        e->setAttribute ("name", properties.getAllKeys()[i]);

        if (i == stateIndex && (carried || putIn))
            e->setAttribute ("val", juce::String());
        else if (auto childElement = juce::parseXML (properties.getAllValues()[i]))
            e->addChildElement (childElement.release());
        else
            e->setAttribute ("val", properties.getAllValues()[i]);
    }

    const auto text = doc.toString();
    const auto stateBytes = putIn ? (juce::int64) newState.getNumBytesAsUTF8() : 0;

    // Never larger than a reader takes: a file past the bound would be set
    // aside at the next start, with every setting in it.
    if ((juce::int64) text.getNumBytesAsUTF8() + stateBytes > StateFiles::maxFileBytes)
        return false;

    bool written = false;

    if (carried)
        written = writeCarryingStoredState (target, text);
    else if (putIn)
        written = storedState().writeWithValue (target, text.toStdString(), [&newState] (int fd)
        {
            return writeAllBytes (fd, newState.toRawUTF8(), newState.getNumBytesAsUTF8());
        });
    else
        written = writeFileAtomically (target, text);

    if (! written)
        return false;

    // A state just written stays on disk alone.
    stateOnDisk = carried || putIn;

    if (putIn)
        properties.set (storedStateKey, juce::String());

    setNeedsToBeSaved (false);
    return true;
}

void SettingsProperties::propertyChanged()
{
    // Tells the listeners and starts the timer of a delayed save, whose end
    // comes here; a save at once is made here.
    juce::PropertiesFile::propertyChanged();

    if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void SettingsProperties::timerCallback()
{
    saveIfNeeded();
}
