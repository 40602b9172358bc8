#include "processor/SettingsProperties.h"

SettingsProperties::SettingsProperties (const juce::File& file, const Options& options, const juce::StringPairArray& values)
    : juce::PropertiesFile (juce::File(), options), target (file), millisecondsBeforeSaving (options.millisecondsBeforeSaving)
{
    // Straight into the set, as a read fills it: nothing to save yet.
    auto& properties = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
        properties.set (values.getAllKeys()[i], values.getAllValues()[i]);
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
    // XML is nested as elements.
    juce::XmlElement doc ("PROPERTIES");
    auto& properties = getAllProperties();

    for (int i = 0; i < properties.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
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
