#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <unordered_map>
#include <vector>

// Which controls show which parameter. A control shows the parameter whose
// index its identifier spells exactly ("1354"; never "01354" or "1354 "), and
// keeps its identifier for life.
//
// The pages and strips take their controls away and add them again as they
// are rebuilt, and one index may have controls on several pages, so the map
// keeps every control it was given and a look-up asks which of them a
// container holds now: the one earliest in its child order, the one a walk
// over the children would meet first.
class ParameterControls
{
public:
    // What the refresh does with a control, read once from the widget's name.
    enum class Kind { knob, slider, intBox, intBox2, toggle, menu, other };

    struct Control
    {
        juce::Component* component = nullptr;
        Kind kind = Kind::other;
    };

    static Kind kindOf (const juce::Component& control);

    // The index the control's identifier spells, if it spells one.
    static std::optional<int> indexOf (const juce::Component& control);

    // Adds a control. Adding one again changes nothing; one whose identifier
    // spells no index is left out. A control that is deleted drops out.
    void add (juce::Component& control);

    // Whether a control was ever added for the index.
    bool knows (int index) const;

    // Of the controls added for the index, the one that is a child of the
    // container now and comes first in its child order; none if it has none.
    Control find (int index, const juce::Component& container) const;

    // The first child of the container whose identifier spells the index:
    // the walk for a container whose controls are not added here.
    static Control firstChildFor (int index, const juce::Component& container);

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        Kind kind;
    };

    std::unordered_map<int, std::vector<Entry>> controls;
};
