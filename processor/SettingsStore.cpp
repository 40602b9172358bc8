#include "processor/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"
#include "platform/KeyedValues.h"
#include "platform/PropertiesReading.h"
#include "platform/RegularFile.h"
#include "platform/WholeFile.h"
#include "platform/XmlReading.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace
{
    // The properties object reads its file with JUCE's XML reader, which a
    // damaged file can send past the end of its text, into an endless loop or
    // (nested deep enough) off its stack; and it opens whatever lies at the
    // path, so a pipe there would make it wait for ever. So the file is read
    // once and checked, and the properties object is given what JUCE's would
    // read of those same bytes, never reading the file itself; the XML form
    // is rewritten in the form the reader can take when it would loop the
    // reader (stray processing instructions dropped). A file it would get
    // nothing from, that would trouble it, or that cannot be read at all, is
    // no settings file and is set aside beside it, so start-up goes on
    // without it. A folder in its place is left where it is: reading it does
    // no harm, and it is the user's.

    // A value as it may stay in the settings: text the XML reader can take,
    // nesting no deeper than the file may hold it. Saving as XML hands every
    // value to the reader (a value holding XML is nested as elements), and so
    // does every reader of an XML value.
    // A value that holds XML with an element after text would crash JUCE's
    // single-line writer once a save has nested it as elements and a load
    // turns it back into text.
    // A value the reader can follow as it stands is kept as it stands; one it
    // cannot (it would loop the reader) in its readable form. The value is
    // JUCE's own string, read from text that passed the UTF-8 check (or with
    // character references, which JUCE turns into whole sequences whatever
    // they name), so it is not checked as bytes again. Keys need no such
    // check: a key is only ever written as an attribute value, which the
    // writer escapes and the reader reads back as it was.
    std::optional<juce::String> usableValue (const juce::String& value)
    {
        // Text without markup, as nearly every value is, is taken as it stands.
        if (! value.containsChar ('<'))
            return value;

        auto text = XmlReading::readableForm (value);

        if (! XmlReading::nestsWithin (text, XmlReading::maxValueDepth))
            return std::nullopt;

        if (text.containsChar ('<'))
            if (const auto xml = juce::parseXML (text); xml != nullptr && XmlReading::hasElementAfterText (*xml))
                return std::nullopt;

        return text;
    }

    // What the check found: the values to start with (each in the form it
    // may stay in, and whether any had to change for it), or what became of
    // the file when it had to be set aside. A file that cannot be read (its
    // mode, or another owner), or that is larger than any settings file, is
    // one the properties object would get nothing from either: it is set
    // aside like a damaged one, so that no save writes over it.
    struct Checked
    {
        juce::StringPairArray values { false };
        bool changed = false;
        bool stateOnDisk = false;   // the stored state, left out of the values
        std::optional<SetAsideFile> setAside;
    };

    // Every value in the form it may stay in (values from the binary form, or
    // escaped inside an attribute, may need the form the reader can follow);
    // nothing when one has none.
    std::optional<Checked> usableValues (const juce::StringPairArray& values)
    {
        Checked checked;
        KeyedValues kept (false);
        kept.reserve (values.size());

        for (int i = 0; i < values.size(); ++i)
        {
            const auto& value = values.getAllValues()[i];
            const auto usable = usableValue (value);

            if (! usable.has_value())
                return std::nullopt;

            checked.changed = checked.changed || *usable != value;
            kept.set (values.getAllKeys()[i], *usable);
        }

        checked.values = kept.toStringPairArray();
        return checked;
    }

    Checked readChecked (const juce::File& file)
    {
        if (! file.exists() || file.isDirectory())
            return {};

        // The stored state, read by nobody at start, is left out unread.
        const auto withoutState = SettingsProperties::storedState().readWithout (file, SettingsStore::maxFileBytes);
        const auto& whole = withoutState.file;

        if (whole.outcome == WholeFile::Outcome::missing)
            return {};

        if (whole.outcome == WholeFile::Outcome::read)
        {
            if (const auto read = PropertiesReading::read (whole.bytes); read.has_value())
            {
                auto checked = usableValues (read->values);
                const bool stateOnDisk = withoutState.valueFound && read->values.containsKey (SettingsProperties::storedStateKey);
                const auto rewrite = [&] (const juce::String& text)
                {
                    return stateOnDisk ? SettingsProperties::writeCarryingStoredState (file, text)
                                       : writeFileAtomically (file, text);
                };

                if (checked.has_value() && (! read->rewritten.has_value() || rewrite (*read->rewritten)))
                {
                    checked->stateOnDisk = stateOnDisk;
                    return std::move (*checked);
                }
            }
        }

        Checked setAside;
        setAside.setAside = setAsideAsDamaged (file);
        return setAside;
    }
}

namespace
{
    struct OpenFile
    {
        std::weak_ptr<SettingsProperties> properties;
        juce::String damageNotice;
    };

    // Every file opened in this process, by path, and the lock around them.
    struct OpenFiles
    {
        std::mutex lock;
        std::map<juce::String, OpenFile> byPath;
    };

    OpenFiles& openFiles()
    {
        static OpenFiles files;
        return files;
    }
}

std::shared_ptr<SettingsProperties> SettingsStore::open (const juce::File& file,
                                                        const juce::PropertiesFile::Options& options)
{
    auto& files = openFiles();
    const std::lock_guard<std::mutex> guard (files.lock);
    auto& entry = files.byPath[file.getFullPathName()];

    if (auto existing = entry.properties.lock())
        return existing;

    const auto checked = readChecked (file);
    const auto& setAside = checked.setAside;
    entry.damageNotice = setAside.has_value()
        ? damagedFileNotice ("The settings file", file, *setAside, "Kaleon starts with the default settings")
        : juce::String();

    // A damaged file that could not be set aside is neither read nor written
    // over, and neither is something other than a regular file that stayed
    // in its place: the settings then live in memory only, as they would if
    // the file could not be saved.
    const bool leftInPlace = setAside.has_value() && setAside->outcome == SetAsideFile::Outcome::leftInPlace;
    const bool unsafe = file.exists() && ! file.isDirectory() && ! isRegularFile (file);
    auto created = std::make_shared<SettingsProperties> (leftInPlace || unsafe ? juce::File() : file, options, checked.values,
                                                         checked.stateOnDisk);

    if (checked.changed)
        created->markChanged();

    entry.properties = created;
    return created;
}

juce::String SettingsStore::takeDamageNotice (const juce::File& file)
{
    auto& files = openFiles();
    const std::lock_guard<std::mutex> guard (files.lock);
    const auto found = files.byPath.find (file.getFullPathName());

    if (found == files.byPath.end())
        return {};

    return std::exchange (found->second.damageNotice, {});
}
