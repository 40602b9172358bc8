/*
 * Files controls under the parameter index their identifier spells, then looks one up for a given
 * container. find goes by each control's present parent, so moving a control between pages needs
 * no update here. Deleted controls turn into null pointers, which find skips and the next add for
 * that index clears out.
 */
#include "editor/ParameterControls.h"

#include "params/ParameterEncoding.h"

#include <algorithm>

ParameterControls::Kind ParameterControls::kindOf (const juce::Component& control)
{
    const auto& name = control.getName();

    if (name == "knob")      return Kind::knob;
    if (name == "slider")    return Kind::slider;
    if (name == "myIntBox")  return Kind::intBox;
    if (name == "myIntBox2") return Kind::intBox2;
    if (name == "toggle")    return Kind::toggle;
    if (name == "menu")      return Kind::menu;
    return Kind::other;
}

std::optional<int> ParameterControls::indexOf (const juce::Component& control)
{
    const auto& id = control.getComponentID();
    const int index = ParameterEncoding::leadingInteger (id);

    // Writing the number back as text and comparing rejects an identifier that merely starts with
    // one.
    if (juce::String (index) != id)
        return std::nullopt;
    return index;
}

void ParameterControls::add (juce::Component& control)
{
    const auto index = indexOf (control);
    if (! index.has_value())
        return;

    // The list is made on first use and never taken out, so knows stays true even after the
    // index's controls are deleted.
    auto& list = controls[*index];
    list.erase (std::remove_if (list.begin(), list.end(), [] (const Entry& e) { return e.component == nullptr; }),
                list.end());

    for (const auto& e : list)
        if (e.component == &control)
            return;

    list.push_back ({ &control, kindOf (control) });
}

bool ParameterControls::knows (int index) const
{
    return controls.find (index) != controls.end();
}

ParameterControls::Control ParameterControls::find (int index, const juce::Component& container) const
{
    const auto found = controls.find (index);
    if (found == controls.end())
        return {};

    Control first;
    int firstAt = -1;

    for (const auto& e : found->second)
    {
        auto* c = e.component.getComponent();
        // Only a direct child counts; a control nested deeper is passed over but stays filed.
        if (c == nullptr || c->getParentComponent() != &container)
            continue;

        if (first.component == nullptr)
        {
            first = { c, e.kind };
            continue;
        }

        // Several are its children at once: the child order decides.
        if (firstAt < 0)
            firstAt = container.getIndexOfChildComponent (first.component);
        // With candidates at child positions 5 and then 2, 2 < 5 makes the second the answer. A
        // lone candidate never needs its position looked up.
        if (const int at = container.getIndexOfChildComponent (c); at < firstAt)
        {
            first = { c, e.kind };
            firstAt = at;
        }
    }

    return first;
}

ParameterControls::Control ParameterControls::firstChildFor (int index, const juce::Component& container)
{
    const juce::String id (index);

    for (auto* child : container.getChildren())
        if (child->getComponentID() == id)
            return { child, kindOf (*child) };

    return {};
}
