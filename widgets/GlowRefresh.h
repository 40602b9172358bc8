#pragma once

#include <juce_events/juce_events.h>

#include "params/ParameterIndex.h"

#include <array>
#include <vector>

class PluginProcessor;

// The one 100 ms timer behind the learn glow of every knob and fader. An open
// editor holds some two hundred of them; one timer for all makes one callback
// per tick instead of one per control, and reads each processor's controller
// map once per tick instead of once per control.
//
// Controls reach it through a juce::SharedResourcePointer<GlowRefresh>, add
// themselves when built and remove themselves when destroyed; the timer runs
// while at least one control is registered. Message thread only.
class GlowRefresh : private juce::Timer
{
public:
    // The controller maps read during one refresh: each processor's 128 map
    // entries are decoded the first time a control of that processor asks.
    class MapReader
    {
    public:
        // The last (highest) MIDI controller whose map entry points at
        // parameter index, or -1.
        int mappedController (PluginProcessor& processor, int index);

    private:
        struct Map
        {
            PluginProcessor* processor;
            std::array<int, NUM_ZMR_ENTRIES> targets; // the parameter index each controller points at
        };

        std::vector<Map> maps;
    };

    // A control whose glow the shared tick refreshes.
    class Control
    {
    public:
        virtual ~Control() = default;
        virtual void refreshGlow (MapReader& maps) = 0;
    };

    GlowRefresh() = default;
    ~GlowRefresh() override;

    void add (Control& control);
    void remove (Control& control);

    // One tick: refreshes the glow of every registered control. A control
    // removed meanwhile (its page rebuilt from inside a refresh) is skipped; a
    // control added meanwhile is refreshed in the same tick.
    void refreshAll();

    int numControls() const noexcept { return count; }
    bool isRunning() const noexcept { return isTimerRunning(); }

    static constexpr int periodMs = 100;

private:
    void timerCallback() override;

    // Removed controls leave a null slot while a tick walks the list; the
    // slots close up once the outermost tick is over.
    std::vector<Control*> controls;
    int count = 0;
    int tickDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowRefresh)
};
