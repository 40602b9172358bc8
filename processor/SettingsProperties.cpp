#include "processor/SettingsProperties.h"

#include "platform/KeyedValues.h"

SettingsProperties::SettingsProperties (const juce::File& file, const Options& options, const juce::StringPairArray& values)
    : juce::PropertiesFile (juce::File(), options), target (file), millisecondsBeforeSaving (options.millisecondsBeforeSaving)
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
    juce::XmlElement doc ("PROPERTIES");
    auto& properties = getAllProperties();

    for (int i = properties.size(); --i >= 0;)
    {
        auto* e = new juce::XmlElement ("VALUE");
        doc.prependChildElement (e);
        e->setAttribute ("name", properties.getAllKeys()[i]);

        if (auto childElement = juce::parseXML (properties.getAllValues()[i]))
            e->addChildElement (childElement.release());
        else
            e->setAttribute ("val", properties.getAllValues()[i]);
    }

    if (! doc.writeTo (target, {}))
        return false;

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
