/*
 * Refreshes the registered controls from one timer, which the first add starts and the last remove
 * stops. Each tick hands the same MapReader to every control, so the first one to ask pays for
 * decoding its processor's map. count is kept apart from the list's size, because removals during
 * a tick leave null slots.
 */
#include "widgets/GlowRefresh.h"

#include "params/ParameterEncoding.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

int GlowRefresh::MapReader::mappedController (PluginProcessor& processor, int index)
{
    auto read = std::find_if (maps.begin(), maps.end(), [&] (const Map& m) { return m.processor == &processor; });

    if (read == maps.end())
    {
        Map m { &processor, {} };
        for (int i = 0; i < NUM_ZMR_ENTRIES; ++i)
            m.targets[(size_t) i] = ParameterEncoding::decodeIndex (
                juce::jlimit (0.0f, 1.0f, processor.getParameter (PARAM_ZMR_MAP + i)));
        maps.push_back (m);
        read = std::prev (maps.end());
    }

    // Searching downwards makes the highest match win: with entries 7 and 74 both on index, 74 is
    // returned.
    for (int i = NUM_ZMR_ENTRIES; --i >= 0;)
        if (read->targets[(size_t) i] == index)
            return i;

    return -1;
}

GlowRefresh::~GlowRefresh()
{
    stopTimer();
}

void GlowRefresh::add (Control& control)
{
    controls.push_back (&control);

    if (++count == 1)
        startTimer (periodMs);
}

void GlowRefresh::remove (Control& control)
{
    auto found = std::find (controls.begin(), controls.end(), &control);
    if (found == controls.end())
        return;

    // Erasing during a tick would shift later controls down a slot, and the loop in refreshAll
    // would skip one.
    if (tickDepth > 0)
        *found = nullptr;
    else
        controls.erase (found);

    if (--count == 0)
        stopTimer();
}

void GlowRefresh::refreshAll()
{
    // The last control may go during the tick, and this object with it unless
    // the tick holds a reference of its own.
    const juce::SharedResourcePointer<GlowRefresh> keepAlive;
    MapReader maps;

    ++tickDepth;

    // Walks by index because an add from inside refreshGlow can reallocate the vector and
    // invalidate iterators.
    for (size_t i = 0; i < controls.size(); ++i)
        if (auto* control = controls[i])
            control->refreshGlow (maps);

    if (--tickDepth == 0)
        controls.erase (std::remove (controls.begin(), controls.end(), nullptr), controls.end());
}

void GlowRefresh::timerCallback()
{
    refreshAll();
}
