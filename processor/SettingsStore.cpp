#include "processor/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"
#include "platform/PropertiesReading.h"
#include "platform/RegularFile.h"
#include "platform/WholeFile.h"
#include "platform/XmlReading.h"

#include <algorithm>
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
    // cannot (it would loop the reader) in its readable form.
    std::optional<juce::String> usableValue (const juce::String& value)
    {
        auto text = XmlReading::readableText (value.toRawUTF8(), value.getNumBytesAsUTF8());

        if (text.has_value() && *text != value && XmlReading::nestingDepth (value, XmlReading::maxValueDepth).has_value())
            text = value;

        if (text.has_value() && ! XmlReading::nestsWithin (*text, XmlReading::maxValueDepth))
            return std::nullopt;

        if (text.has_value() && text->containsChar ('<'))
            if (const auto xml = juce::parseXML (*text); xml != nullptr && XmlReading::hasElementAfterText (*xml))
                return std::nullopt;

        return text;
    }

    // What the check found: the values to start with, or what became of the
    // file when it had to be set aside. A file that cannot be read (its
    // mode, or another owner) is one the properties object would get nothing
    // from either: it is set aside like a damaged one, so that no save
    // writes over it.
    struct Checked
    {
        juce::StringPairArray values { false };
        std::optional<SetAsideFile> setAside;
    };

    Checked readChecked (const juce::File& file)
    {
        if (! file.exists() || file.isDirectory())
            return {};

        const auto whole = WholeFile::read (file);

        if (whole.outcome == WholeFile::Outcome::missing)
            return {};

        if (whole.outcome == WholeFile::Outcome::read)
        {
            if (const auto read = PropertiesReading::read (whole.bytes); read.has_value())
            {
                const auto& values = read->values.getAllValues();
                const bool usable = std::all_of (values.begin(), values.end(),
                                                 [] (const auto& v) { return usableValue (v).has_value(); });

                if (usable && (! read->rewritten.has_value() || writeFileAtomically (file, *read->rewritten)))
                    return { read->values, std::nullopt };
            }
        }

        return { {}, setAsideAsDamaged (file) };
    }

    // Values from the binary form, or escaped inside an attribute, passed the
    // check above as what they become once readable: each is replaced by that
    // form here (stray processing instructions dropped). A key or value that
    // is not usable at all (another program changed the file meanwhile) is
    // dropped.
    void keepOnlyReadableValues (SettingsProperties& props)
    {
        const auto keys = props.getAllProperties().getAllKeys();

        for (auto& key : keys)
        {
            const auto value = props.getValue (key);
            const auto readableKey = usableValue (key);
            const auto readable = usableValue (value);

            if (! readableKey.has_value() || *readableKey != key || ! readable.has_value())
                props.removeValue (key);
            else if (*readable != value)
                props.setValue (key, *readable);
        }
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
    auto created = std::make_shared<SettingsProperties> (leftInPlace || unsafe ? juce::File() : file, options, checked.values);
    keepOnlyReadableValues (*created);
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
