#include <gtest/gtest.h>

#include "editor/ParameterControls.h"
#include "params/ParameterEncoding.h"

#include <memory>
#include <optional>

// The map from a parameter to the controls that show it: which identifiers
// name a parameter, what a widget's name says the refresh does with it, and
// which of several controls a container holds counts.

namespace parameterControlsTest
{

using Kind = ParameterControls::Kind;

// A control as the widgets make one: its name says what it is, its
// identifier names its parameter.
std::unique_ptr<juce::Component> makeControl (const juce::String& name, const juce::String& id)
{
    auto c = std::make_unique<juce::Component> (name);
    c->setComponentID (id);
    return c;
}

TEST (ParameterControls, AnIdentifierNamesTheIndexItSpellsExactly)
{
    const struct { const char* id; std::optional<int> index; } rows[] {
        { "1354", 1354 }, { "0", 0 }, { "2", 2 }, { "999", 999 }, { "999999", 999999 }, { "-1", -1 },
        { "", std::nullopt }, { "01354", std::nullopt }, { "1354 ", std::nullopt }, { " 1354", std::nullopt },
        { "+5", std::nullopt }, { "12x", std::nullopt }, { "99999999999", std::nullopt },
        { "multiLabel", std::nullopt },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        auto c = makeControl ("knob", r.id);
        EXPECT_EQ (ParameterControls::indexOf (*c), r.index);

        // One that names none is left out, even under the number it starts with.
        ParameterControls map;
        map.add (*c);
        EXPECT_EQ (map.knows (ParameterEncoding::leadingInteger (r.id)), r.index.has_value());
    }
}

TEST (ParameterControls, TheWidgetNameSaysWhatTheRefreshDoes)
{
    const struct { const char* name; Kind kind; } rows[] {
        { "knob", Kind::knob },        { "slider", Kind::slider },  { "myIntBox", Kind::intBox },
        { "myIntBox2", Kind::intBox2 }, { "toggle", Kind::toggle },  { "menu", Kind::menu },
        { "bgmenu", Kind::other },     { "clampa", Kind::other },   { "button", Kind::other },
        { "multiLabel", Kind::other }, { "Knob", Kind::other },     { "", Kind::other },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        auto c = makeControl (r.name, "7");
        EXPECT_EQ (ParameterControls::kindOf (*c), r.kind);

        juce::Component page;
        page.addChildComponent (*c);
        ParameterControls map;
        map.add (*c);
        EXPECT_EQ (map.find (7, page).kind, r.kind) << "read once, when added";
    }
}

// Of the controls added for an index, the container's first child counts:
// the same one a walk over its children meets first, whatever the order in
// which they were added and whether it is visible.
TEST (ParameterControls, TheContainersFirstChildOfTheIndexCounts)
{
    juce::Component page, otherPage;
    auto knob = makeControl ("knob", "7");
    auto toggle = makeControl ("toggle", "7");
    auto elsewhere = makeControl ("slider", "7");
    auto neighbour = makeControl ("knob", "8");

    ParameterControls map;
    for (auto* c : { toggle.get(), elsewhere.get(), knob.get(), neighbour.get() })
        map.add (*c);

    EXPECT_EQ (map.find (7, page).component, nullptr) << "none is a child yet";

    otherPage.addChildComponent (*elsewhere);
    for (auto* c : { neighbour.get(), knob.get(), toggle.get() })
        page.addChildComponent (*c);

    const auto agrees = [&] (juce::Component* expected, Kind kind)
    {
        const auto found = map.find (7, page);
        EXPECT_EQ (found.component, expected);
        EXPECT_EQ (found.kind, kind);
        EXPECT_EQ (ParameterControls::firstChildFor (7, page).component, expected) << "the walk agrees";
    };

    agrees (knob.get(), Kind::knob);
    EXPECT_EQ (map.find (7, otherPage).component, elsewhere.get());
    EXPECT_EQ (map.find (8, page).component, neighbour.get());

    knob->toFront (false); // now behind the toggle in child order
    agrees (toggle.get(), Kind::toggle);

    page.removeChildComponent (toggle.get());
    agrees (knob.get(), Kind::knob);

    knob->setVisible (false); // visibility is the caller's question
    agrees (knob.get(), Kind::knob);

    page.removeChildComponent (knob.get());
    agrees (nullptr, Kind::other);
}

TEST (ParameterControls, AddingTwiceChangesNothingAndADeletedControlDropsOut)
{
    juce::Component page;
    ParameterControls map;

    auto first = makeControl ("knob", "5");
    map.add (*first);
    map.add (*first);
    page.addChildComponent (*first);
    EXPECT_EQ (map.find (5, page).component, first.get());

    page.removeChildComponent (first.get());
    first.reset();
    EXPECT_EQ (map.find (5, page).component, nullptr);

    // A new control, perhaps where the deleted one lay, is found as itself.
    auto second = makeControl ("slider", "5");
    page.addChildComponent (*second);
    map.add (*second);
    const auto found = map.find (5, page);
    EXPECT_EQ (found.component, second.get());
    EXPECT_EQ (found.kind, Kind::slider);
}

} // namespace parameterControlsTest
