/*
 * Plays short MIDI blocks through the processor and compares the exact bytes, sample positions and
 * order that layer 0's fake instrument receives with a written-out expectation. Tables of cases go
 * through check(), which resets the layer, applies the case's parameter writes, lets one empty
 * block pass and then plays the case. State that outlives a block, such as held zone keys, queued
 * messages and pending all-notes-off requests, is tested with several play() calls in a row and no
 * reset in between. The last test runs the blocks on a second thread while the main thread keeps
 * choosing programs.
 */
#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iomanip>
#include <ostream>
#include <thread>
#include <vector>

// What a layer makes of the block's MIDI before its instrument sees it: the
// channel, key and velocity filters, transposition, the free-controller block,
// the message filters, the trigger zones, all notes off after a transposition
// and the queued program change or bank select.

namespace
{

// Also the length given to prepareToPlay, so an event's position has to stay below 256; the
// largest used here is 127.
constexpr int blockSize = 256;
constexpr int B0 = PARAM_LAYER_BASE;   // layer 0's block

// One MIDI event: its bytes and its sample position in the block.
struct Event
{
    int position;
    // Held as int so that sums such as 0x8F + channel fit without a narrowing error and print as
    // numbers, not characters.
    std::vector<int> bytes;

    // Position counts as much as content: the right message at the wrong sample fails a case.
    bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Event's namespace. The
// position prints in decimal and the bytes in hex: noteOn (1, 60, 100, 5) shows as "@5 90 3c 64".
void PrintTo (const Event& e, std::ostream* os)
{
    *os << "@" << e.position << std::hex;
    // The width applies to one output only and so is set again for each byte.
    for (auto b : e.bytes)
        *os << " " << std::setw (2) << std::setfill ('0') << b;
    *os << std::dec;
}

using Events = std::vector<Event>;

// Channels count from 1 to 16 in all these builders, hence the base one below the status byte:
// channel 1 gives 0x90, channel 16 gives 0x9F.
Event noteOn (int channel, int key, int velocity, int pos = 0)  { return { pos, { 0x8F + channel, key, velocity } }; }
// The position comes before the velocity here, unlike in noteOn: noteOff (1, 55, 5, 127) is at
// sample 5 with release velocity 127.
Event noteOff (int channel, int key, int pos = 0, int velocity = 0) { return { pos, { 0x7F + channel, key, velocity } }; }
Event cc (int channel, int controller, int value, int pos = 0)   { return { pos, { 0xAF + channel, controller, value } }; }
Event programChange (int channel, int number, int pos = 0)       { return { pos, { 0xBF + channel, number } }; }
Event pitchWheel (int channel, int pos = 0)                      { return { pos, { 0xDF + channel, 0, 0x50 } }; }
Event polyPressure (int channel, int key, int pos = 0)           { return { pos, { 0x9F + channel, key, 90 } }; }
Event channelPressure (int channel, int pos = 0)                 { return { pos, { 0xCF + channel, 90 } }; }
Event clockTick (int pos = 0)                                    { return { pos, { 0xF8 } }; }
Event sysEx (int pos = 0)                                        { return { pos, { 0xF0, 0x7D, 0x01, 0xF7 } }; }

// Events that share a position keep the order in which they are added, which the tests with
// several events on one sample depend on.
juce::MidiBuffer toBuffer (const Events& events)
{
    juce::MidiBuffer buffer;

    for (auto& e : events)
    {
        // Narrows the ints to the raw bytes that JUCE expects; each value must therefore lie in
        // 0..255.
        std::vector<juce::uint8> bytes (e.bytes.begin(), e.bytes.end());
        buffer.addEvent (bytes.data(), (int) bytes.size(), e.position);
    }

    return buffer;
}

Events fromBuffer (const juce::MidiBuffer& buffer)
{
    Events events;

    // The iterator hands out views into the buffer, so the bytes are copied and the result can
    // outlive it.
    for (const auto m : buffer)
        events.push_back ({ m.samplePosition, std::vector<int> (m.data, m.data + m.numBytes) });

    return events;
}

Events concat (std::initializer_list<Events> parts)
{
    Events all;
    for (auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

// The 128 note-offs and the all-notes-off controller a layer sends on channel c.
Events allNotesOff (int channel)
{
    // All 129 events sit at sample 0, keys rising and the controller last. The comparison is
    // ordered, so a layer that sent the controller first would fail.
    Events events;
    for (int key = 0; key < 128; ++key)
        events.push_back (noteOff (channel, key));
    events.push_back (cc (channel, 123, 0));
    return events;
}

// A parameter write, in the order given.
struct Write
{
    // The processor-wide parameter index, not the offset within a layer; layerWrite adds layer 0's
    // base.
    int index;
    float value;
};

using Writes = std::vector<Write>;

Write layerWrite (int offset, float value) { return { B0 + offset, value }; }
// 0 stands for omni and 1 to 16 for a single channel, scaled to 0..1: channel 3 becomes 0.1875.
Write channel (int c)                      { return layerWrite (LAYER_MIDI_CHANNEL, (float) c / 16.0f); }
// Maps -24..24 semitones to 0..1, so 0.5 is no transposition and 0.75 is twelve up. Tests that
// write the parameter directly use those two values.
Write transpose (int semitones)            { return layerWrite (LAYER_TRANSPOSE, (float) (semitones + 24) / 48.0f); }
// This switch lies outside the layer's block, with one parameter per layer in a row, so it
// bypasses layerWrite; index + 1 belongs to layer 1.
Write freeControllersBlocked (bool on)     { return { PARAM_BLOCK_FREE_CC, on ? 1.0f : 0.0f }; }
// Filters 0 to 7 are program change, controller 32, pitch wheel, controller 1, key pressure,
// controller 64 and the two user controllers.
Write filter (int which, float v = 1.0f)   { return layerWrite (LAYER_MIDI_FILTER + which, v); }
Write zoneMode (float v = 1.0f)            { return layerWrite (LAYER_ZONE_MODE, v); }

float rangeValue (int k) { return (float) k / 127.0f; }

Writes keyRange (int low, int high)
{
    return { layerWrite (LAYER_KEY_RANGE, rangeValue (low)), layerWrite (LAYER_KEY_RANGE + 1, rangeValue (high)) };
}

Writes velocityRange (int low, int high)
{
    return { layerWrite (LAYER_VELOCITY_RANGE, rangeValue (low)), layerWrite (LAYER_VELOCITY_RANGE + 1, rangeValue (high)) };
}

// Zones 0 to 7 and zones 8 and up live in two separate parameter runs, with two parameters per
// zone, low bound first. Zone 3 is at the first run's start + 6, zone 9 at the second run's start
// + 2.
int zoneKeyOffset (int z)      { return z < 8 ? LAYER_ZONE_KEY_RANGE + 2 * z : LAYER_ZONE_KEY_RANGE_HIGH + 2 * (z - 8); }
int zoneVelocityOffset (int z) { return z < 8 ? LAYER_ZONE_VELOCITY_RANGE + 2 * z : LAYER_ZONE_VELOCITY_RANGE_HIGH + 2 * (z - 8); }
// One switch per zone, split in the same way: zone 9 is the second entry of the high run.
int zoneEnableOffset (int z)   { return z < 8 ? LAYER_ZONE_ENABLE + z : LAYER_ZONE_ENABLE_HIGH + z - 8; }

// Zone z covers keys low..high and is switched on or off. Writes the high
// bound first so that the low one never pushes it.
Writes zone (int z, int low, int high, bool enabled = true)
{
    // The low bound drops to 0 before the high one is written, so a low bound left from earlier
    // cannot stand above the new high. For keys 40..41 the writes are low 0, high 41, low 40.
    return { layerWrite (zoneKeyOffset (z), 0.0f),
             layerWrite (zoneKeyOffset (z) + 1, rangeValue (high)),
             layerWrite (zoneKeyOffset (z), rangeValue (low)),
             layerWrite (zoneEnableOffset (z), enabled ? 1.0f : 0.0f) };
}

// Leaves the zone's keys and its switch alone, so a case joins this with zone().
Writes zoneVelocity (int z, int low, int high)
{
    return { layerWrite (zoneVelocityOffset (z), rangeValue (low)),
             layerWrite (zoneVelocityOffset (z) + 1, rangeValue (high)) };
}

// Zone mode with every zone moved to key 0 (below the layer's key range) and
// switched off, so that a case only meets the zones it sets up itself.
Writes zoneModeWithoutZones()
{
    Writes w { zoneMode() };
    for (int z = 0; z < NUM_ZONES; ++z)
    {
        // Switching a zone off is not enough, as a disabled zone still sends its note-off on a
        // release. Key 0 keeps it out of reach, since the default key range starts at 24; a case
        // that lowers that range would meet these zones again.
        auto moved = zone (z, 0, 0, false);
        w.insert (w.end(), moved.begin(), moved.end());
    }
    return w;
}

// Order matters because writes are applied one after another and the last one to a parameter wins:
// a zoneMode (0.99f) joined after the base overrides the 1 written there.
Writes join (std::initializer_list<Writes> parts)
{
    Writes all;
    for (auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

struct Case
{
    const char* name;
    Writes settings;
    Events incoming;
    Events expected;
};

// Hosts a fake instrument in layer 0 that records the MIDI it is given. Tests use either check()
// with a table, or configure() once followed by play() for each block.
class LayerMidi : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (44100.0, blockSize);
        instrument = &loadInstrument (0, {});
        settle();
    }

    // Layer 0 back to its defaults (free controllers blocked), then the writes.
    void configure (const Writes& writes)
    {
        // Writes the transposition among other things, and any write to it asks for all notes off
        // even when the value stays the same. The settle() at the end takes care of that request.
        processor.setInstrumentDefaults (0);
        // A case before this one may have opened the block, so it is closed again explicitly.
        processor.setParameter (PARAM_BLOCK_FREE_CC, 1.0f);

        for (auto& w : writes)
            processor.setParameter (w.index, w.value);

        // Must come after the case's own writes, since transpose() in them raises the request too.
        // Left pending, it would replace the case's events with 129 all-notes-off messages.
        settle();
    }

    // Serves the all-notes-off that the defaults' transposition write asks
    // for, so that the next block carries only what a case plays.
    void settle()
    {
        // The block runs before the record is cleared; the other way round, the all-notes-off
        // would stay in the record.
        run ({});
        instrument->receivedMidi.clear();
    }

    // One block through the processor.
    void run (const Events& incoming)
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        // The processor gets a temporary buffer, and results are read from the instrument's record
        // rather than from here.
        auto midi = toBuffer (incoming);
        processor.processBlock (audio, midi);
    }

    // What layer 0's instrument received in one block.
    Events play (const Events& incoming)
    {
        // Clears layer 0's record only. A test that loads an instrument into another layer has to
        // clear that one itself.
        instrument->receivedMidi.clear();
        run (incoming);
        return fromBuffer (instrument->receivedMidi);
    }

    void check (const std::vector<Case>& cases)
    {
        // Cases don't affect each other: the all-notes-off served in configure() also forgets zone
        // keys that an earlier case left held. EXPECT lets the remaining cases run after a
        // failure, and the trace names the one that failed.
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            configure (c.settings);
            EXPECT_EQ (play (c.incoming), c.expected);
        }
    }

    // Not owned here; set in SetUp() from the reference that loadInstrument returns.
    FakeInstrument* instrument = nullptr;
};

//==============================================================================
TEST_F (LayerMidi, ChannelKeyAndVelocityFilters)
{
    // Choosing a single channel also drops clock and system exclusive, which carry no channel. A
    // note-on with velocity 0 passes a velocity range of 40..100 because it is really a release,
    // and blocking it would leave a note hanging; real note-offs pass whatever their velocity. Key
    // pressure for key 100 passes a key range of 36..60, since only notes are judged.
    check ({
        { "omni passes every channel and system messages",
          { channel (0) },
          { noteOn (3, 40, 100, 0), noteOn (4, 41, 100, 5), noteOn (16, 42, 100, 6), clockTick (7), sysEx (8) },
          { noteOn (3, 40, 100, 0), noteOn (4, 41, 100, 5), noteOn (16, 42, 100, 6), clockTick (7), sysEx (8) } },

        { "channel 3 passes channel 3 only, no system messages",
          { channel (3) },
          { noteOn (3, 40, 100, 1), noteOn (4, 40, 100, 2), cc (3, 1, 10, 3), cc (2, 1, 10, 4), clockTick (5), sysEx (6) },
          { noteOn (3, 40, 100, 1), cc (3, 1, 10, 3) } },

        { "channel 16",
          { channel (16) },
          { noteOn (1, 40, 100), noteOn (16, 41, 100, 9) },
          { noteOn (16, 41, 100, 9) } },

        { "key range is inclusive and drops note-offs outside it too",
          keyRange (36, 60),
          { noteOn (1, 35, 100, 0), noteOn (1, 36, 100, 1), noteOn (1, 60, 100, 2), noteOn (1, 61, 100, 3),
            noteOff (1, 35, 10), noteOff (1, 36, 11), noteOff (1, 60, 12), noteOff (1, 61, 13) },
          { noteOn (1, 36, 100, 1), noteOn (1, 60, 100, 2), noteOff (1, 36, 11), noteOff (1, 60, 12) } },

        { "the default key range starts at 24",
          {},
          { noteOn (1, 23, 100), noteOn (1, 24, 100, 1), noteOn (1, 127, 100, 2) },
          { noteOn (1, 24, 100, 1), noteOn (1, 127, 100, 2) } },

        { "velocity range tests note-ons only",
          velocityRange (40, 100),
          { noteOn (1, 50, 39, 0), noteOn (1, 51, 40, 1), noteOn (1, 52, 100, 2), noteOn (1, 53, 101, 3),
            noteOn (1, 54, 0, 4), noteOff (1, 55, 5, 127), noteOff (1, 56, 6, 10) },
          { noteOn (1, 51, 40, 1), noteOn (1, 52, 100, 2), noteOn (1, 54, 0, 4), noteOff (1, 55, 5, 127),
            noteOff (1, 56, 6, 10) } },

        { "messages that are not notes ignore key and velocity ranges",
          join ({ keyRange (36, 60), velocityRange (40, 100) }),
          { cc (1, 1, 5), polyPressure (1, 100, 1), pitchWheel (1, 2) },
          { cc (1, 1, 5), polyPressure (1, 100, 1), pitchWheel (1, 2) } },
    });
}

TEST_F (LayerMidi, TranspositionMovesNoteOnsAndOffsAndWraps)
{
    // Keys wrap modulo 128: 120 + 24 = 144 becomes 16, and 10 - 24 = -14 becomes 114. Note-offs
    // have to move by the same amount or they would miss the note they end. The downward case
    // opens the key range to 0 first, because the default lower bound of 24 would drop key 10. The
    // range is tested before the shift: key 60 passes 36..60 and leaves as 72, while 30 is dropped
    // although it would land on 42.
    check ({
        { "up an octave, note-offs too, positions kept",
          { transpose (12) },
          { noteOn (1, 48, 90, 3), noteOff (1, 48, 100, 64), noteOn (1, 50, 0, 101) },
          { noteOn (1, 60, 90, 3), noteOff (1, 60, 100, 64), noteOn (1, 62, 0, 101) } },

        { "up two octaves wraps past 127",
          { transpose (24) },
          { noteOn (1, 120, 90), noteOff (1, 120, 1) },
          { noteOn (1, 16, 90), noteOff (1, 16, 1) } },

        { "down two octaves wraps below 0",
          join ({ keyRange (0, 127), { transpose (-24) } }),
          { noteOn (1, 10, 90), noteOff (1, 30, 1) },
          { noteOn (1, 114, 90), noteOff (1, 6, 1) } },

        { "the key range judges the key as it came in",
          join ({ keyRange (36, 60), { transpose (12) } }),
          { noteOn (1, 60, 90), noteOn (1, 61, 90, 1), noteOn (1, 30, 90, 2) },
          { noteOn (1, 72, 90) } },

        { "other messages keep their data bytes",
          { transpose (12) },
          { polyPressure (1, 60), cc (1, 64, 127, 1) },
          { polyPressure (1, 60), cc (1, 64, 127, 1) } },
    });
}

TEST_F (LayerMidi, FreeControllerBlockLetsOnlyTheEssentialControllersThrough)
{
    // Each controller sits at the sample equal to its number, so a failure shows at once which one
    // was lost or let through.
    Events controllers;
    for (int n : { 0, 1, 2, 3, 4, 5, 7, 10, 11, 63, 64, 65, 120, 122, 123, 127 })
        controllers.push_back (cc (1, n, 64, n));

    // Both neighbours of 64 and 122 beside 123 are among the controllers sent, which catches a
    // test for a range where single numbers are meant.
    Events essentials;
    for (int n : { 0, 1, 2, 4, 64, 123 })
        essentials.push_back (cc (1, n, 64, n));

    check ({
        { "blocked (the default)", {}, controllers, essentials },
        { "not blocked", { freeControllersBlocked (false) }, controllers, controllers },
        { "another layer's switch does not count",
          { { PARAM_BLOCK_FREE_CC + 1, 0.0f } }, controllers, essentials },
        { "notes and other messages are not controllers",
          {},
          { noteOn (1, 60, 64), programChange (1, 3, 1), pitchWheel (1, 2), channelPressure (1, 3) },
          { noteOn (1, 60, 64), programChange (1, 3, 1), pitchWheel (1, 2), channelPressure (1, 3) } },
    });
}

TEST_F (LayerMidi, MessageFiltersDropOnlyTheirOwnMessages)
{
    // One of each message a filter might be confused with.
    const auto probe = [] (int pos)
    {
        // The numbers on the right are the indices that without() takes; inserting or moving a
        // message means renumbering the cases below. All share one position, so their order here
        // is also the order expected at the instrument.
        return Events {
            programChange (1, 5, pos),      // 0
            cc (1, 0, 2, pos),              // 1
            cc (1, 32, 3, pos),             // 2
            pitchWheel (1, pos),            // 3
            cc (1, 1, 70, pos),             // 4
            polyPressure (1, 60, pos),      // 5
            channelPressure (1, pos),       // 6
            cc (1, 64, 127, pos),           // 7
            cc (1, 64, 0, pos),             // 8
            cc (1, 39, 9, pos),             // 9
            cc (1, 42, 9, pos),             // 10
            cc (1, 20, 9, pos),             // 11
            noteOn (1, 60, 80, pos),        // 12
        };
    };

    // Builds the expectation from the same probe at the same position 7, leaving out the given
    // indices.
    const auto without = [&] (std::vector<size_t> dropped)
    {
        Events kept;
        auto all = probe (7);
        for (size_t i = 0; i < all.size(); ++i)
            if (std::find (dropped.begin(), dropped.end(), i) == dropped.end())
                kept.push_back (all[i]);
        return kept;
    };

    // The free-controller block would drop controllers 32, 39, 42 and 20 by itself, and the cases
    // could not tell whether the message filter had done it. Each case therefore starts with the
    // block open.
    const auto open = freeControllersBlocked (false);

    // User controller numbers are scaled by 128, not 127: 20 / 128 = 0.15625. Once user controller
    // 1 is set to 20, only index 11 goes and controller 39 passes again. With all eight filters
    // on, controller 0, channel pressure, controller 20 and the note are what remains.
    check ({
        { "no filter", { open }, probe (7), without ({}) },
        { "program change", { open, filter (0) }, probe (7), without ({ 0 }) },
        { "bank select is controller 32, not 0", { open, filter (1) }, probe (7), without ({ 2 }) },
        { "pitch wheel", { open, filter (2) }, probe (7), without ({ 3 }) },
        { "modulation wheel", { open, filter (3) }, probe (7), without ({ 4 }) },
        { "aftertouch is key pressure, not channel pressure", { open, filter (4) }, probe (7), without ({ 5 }) },
        { "sustain, whatever its value", { open, filter (5) }, probe (7), without ({ 7, 8 }) },
        { "user controller 1 defaults to 39", { open, filter (6) }, probe (7), without ({ 9 }) },
        { "user controller 2 defaults to 42", { open, filter (7) }, probe (7), without ({ 10 }) },
        { "user controller 1 set to 20",
          { open, layerWrite (LAYER_USER_CC, 20.0f / 128.0f), filter (6) }, probe (7), without ({ 11 }) },
        { "user controller 2 set to 20",
          { open, layerWrite (LAYER_USER_CC + 1, 20.0f / 128.0f), filter (7) }, probe (7), without ({ 11 }) },
        { "any value but 0 blocks", { open, filter (0, 0.01f), filter (2, 0.5f) }, probe (7), without ({ 0, 3 }) },
        { "every filter", { open, filter (0), filter (1), filter (2), filter (3), filter (4), filter (5), filter (6), filter (7) },
          probe (7), without ({ 0, 2, 3, 4, 5, 7, 8, 9, 10 }) },
    });
}

//==============================================================================
TEST_F (LayerMidi, TriggerZonesPlayTheirNoteFromFirstPressToLastRelease)
{
    const auto base = zoneModeWithoutZones();

    // Zones 0 to 9 play keys 60, 62, 64, 65, 61, 63, 66, 67, 68 and 69, on the channel and at the
    // velocity of the key that started them. In the first case key 40 starts zones 0 and 1, and
    // key 41 adds a second held key to zone 0 without a sound. Releasing 40 then ends only 62, and
    // releasing 41 ends 60. Presses of one key are not counted, so its first release ends the
    // note, and a further release with nothing held still sends a note-off.
    check ({
        { "two overlapping zones",
          join ({ base, zone (0, 40, 41), zone (1, 40, 40) }),
          { noteOn (2, 40, 100, 0), noteOn (2, 41, 90, 10), noteOff (2, 40, 20), noteOff (2, 41, 30) },
          { noteOn (2, 60, 100, 0), noteOn (2, 62, 100, 0), noteOff (2, 62, 20), noteOff (2, 60, 30) } },

        { "a note-on with velocity 0 releases like a note-off",
          join ({ base, zone (0, 40, 41) }),
          { noteOn (5, 40, 70, 0), noteOn (5, 40, 0, 8) },
          { noteOn (5, 60, 70, 0), noteOff (5, 60, 8) } },

        { "a second press and release of the same key is one key",
          join ({ base, zone (0, 40, 41) }),
          { noteOn (1, 40, 70, 0), noteOn (1, 40, 80, 1), noteOff (1, 40, 2), noteOff (1, 40, 3) },
          { noteOn (1, 60, 70, 0), noteOff (1, 60, 2), noteOff (1, 60, 3) } },

        { "a disabled zone ignores note-ons but still releases",
          join ({ base, zone (0, 40, 41, false) }),
          { noteOn (1, 40, 100, 0), noteOff (1, 40, 4) },
          { noteOff (1, 60, 4) } },

        { "a note outside every zone is dropped",
          join ({ base, zone (0, 40, 41) }),
          { noteOn (1, 50, 100, 0), noteOff (1, 50, 4) },
          {} },

        { "the zone's velocity range is inclusive",
          join ({ base, zone (0, 40, 41), zoneVelocity (0, 64, 100) }),
          { noteOn (1, 40, 63, 0), noteOn (1, 40, 101, 1), noteOn (1, 41, 64, 2), noteOff (1, 41, 3),
            noteOn (1, 41, 100, 4) },
          { noteOn (1, 60, 64, 2), noteOff (1, 60, 3), noteOn (1, 60, 100, 4) } },

        { "zones 8 and 9 play 68 and 69",
          join ({ base, zone (8, 50, 50), zone (9, 50, 51) }),
          { noteOn (1, 50, 100, 0), noteOff (1, 50, 1) },
          { noteOn (1, 68, 100, 0), noteOn (1, 69, 100, 0), noteOff (1, 68, 1), noteOff (1, 69, 1) } },

        { "every zone note in zone order",
          join ({ base, zone (0, 40, 40), zone (1, 40, 40), zone (2, 40, 40), zone (3, 40, 40), zone (4, 40, 40),
                  zone (5, 40, 40), zone (6, 40, 40), zone (7, 40, 40), zone (8, 40, 40), zone (9, 40, 40) }),
          { noteOn (1, 40, 100) },
          { noteOn (1, 60, 100), noteOn (1, 62, 100), noteOn (1, 64, 100), noteOn (1, 65, 100), noteOn (1, 61, 100),
            noteOn (1, 63, 100), noteOn (1, 66, 100), noteOn (1, 67, 100), noteOn (1, 68, 100), noteOn (1, 69, 100) } },

        { "zone notes are not transposed",
          join ({ base, zone (0, 40, 41), { transpose (12) } }),
          { noteOn (1, 40, 100), noteOff (1, 40, 1) },
          { noteOn (1, 60, 100), noteOff (1, 60, 1) } },

        { "messages that are not notes pass as usual",
          join ({ base, zone (0, 40, 41), { freeControllersBlocked (false) } }),
          { cc (1, 7, 100), pitchWheel (1, 1), polyPressure (1, 40, 2) },
          { cc (1, 7, 100), pitchWheel (1, 1), polyPressure (1, 40, 2) } },

        { "zone mode only when the switch is exactly 1",
          join ({ base, { zoneMode (0.99f) }, zone (0, 40, 41) }),
          { noteOn (1, 40, 100), noteOff (1, 40, 1) },
          { noteOn (1, 40, 100), noteOff (1, 40, 1) } },
    });
}

TEST_F (LayerMidi, NotesTheLayerFiltersOutNeverReachTheZones)
{
    // The zone covers every key and velocity; the layer's own filters come first.
    const auto base = join ({ zoneModeWithoutZones(), zone (0, 0, 127) });

    // A note-off for key 40 gives 60 off although nothing is held, so silence for keys 30 and 61
    // shows they were dropped before the zones. In the other two cases the rejected key 40 must
    // not count as held: if it did, key 41 would be a second key in the zone and make no sound.
    check ({
        { "below the layer's key range: no press and no release",
          join ({ base, keyRange (36, 60) }),
          { noteOn (1, 30, 100, 0), noteOff (1, 30, 1), noteOff (1, 61, 2), noteOff (1, 40, 3) },
          { noteOff (1, 60, 3) } },

        { "outside the layer's velocity range",
          join ({ base, velocityRange (40, 100) }),
          { noteOn (1, 40, 120, 0), noteOn (1, 41, 80, 1) },
          { noteOn (1, 60, 80, 1) } },

        { "on another channel than the layer's",
          join ({ base, { channel (3) } }),
          { noteOn (4, 40, 100, 0), noteOff (4, 40, 1), noteOn (3, 41, 100, 2) },
          { noteOn (3, 60, 100, 2) } },
    });
}

TEST_F (LayerMidi, HeldZoneKeysLastAcrossBlocksUntilAllNotesOff)
{
    // Configured once for the whole test, since the settling block in configure() would forget the
    // held keys between blocks.
    configure (join ({ zoneModeWithoutZones(), zone (0, 40, 41) }));

    EXPECT_EQ (play ({ noteOn (1, 40, 100, 5) }), (Events { noteOn (1, 60, 100, 5) }));
    EXPECT_EQ (play ({ noteOn (1, 41, 100, 6) }), Events {});
    // Key 41, pressed in the block before, still holds the zone, so releasing 40 sends nothing.
    EXPECT_EQ (play ({ noteOff (1, 40, 7) }), Events {});

    // All notes off forgets the held key 41: the next press sounds again.
    processor.setParameter (B0 + LAYER_TRANSPOSE, 0.5f);
    EXPECT_EQ (play ({}), allNotesOff (1));
    EXPECT_EQ (play ({ noteOn (1, 40, 90, 1) }), (Events { noteOn (1, 60, 90, 1) }));
}

//==============================================================================
TEST_F (LayerMidi, EveryTranspositionWriteSendsAllNotesOffOnceOnTheLayerChannel)
{
    // transposeValue is the raw parameter value, where 0.5 equals the default. The first and last
    // rows thus show that writing an unchanged value also sends all notes off.
    struct Row
    {
        const char* name;
        Writes settings;
        float transposeValue;
        int expectedChannel;
    };

    // In omni the layer has no channel of its own, and the messages go out on channel 1.
    const std::vector<Row> rows {
        { "omni: channel 1, same value", {}, 0.5f, 1 },
        { "channel 5, new value", { channel (5) }, 0.75f, 5 },
        { "channel 16", { channel (16) }, 0.5f, 16 },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        configure (r.settings);
        processor.setParameter (B0 + LAYER_TRANSPOSE, r.transposeValue);

        // The block's own events are not passed on by this layer.
        const Events incoming { noteOn (r.expectedChannel, 60, 100, 0), cc (r.expectedChannel, 64, 127, 3) };
        EXPECT_EQ (play (incoming), allNotesOff (r.expectedChannel));
        // The block that sends the messages also takes the request back; the empty block after it
        // shows they are not repeated.
        EXPECT_FALSE (layer (0).allNotesOffRequest);

        EXPECT_EQ (play ({}), Events {});
        // A controller is used because the second row leaves a transposition of 12 in force, which
        // would move a note. Controller 64 also passes the free-controller block.
        EXPECT_EQ (play ({ cc (r.expectedChannel, 64, 0, 3) }), (Events { cc (r.expectedChannel, 64, 0, 3) }));
    }
}

TEST_F (LayerMidi, AllNotesOffOfOneLayerLeavesTheBlockToTheOthers)
{
    auto& other = loadInstrument (1, {});
    // Lets anything that loading the second instrument left pending go out now, so that it is not
    // mistaken for part of the block under test.
    run ({});
    other.receivedMidi.clear();

    processor.setParameter (B0 + LAYER_TRANSPOSE, 0.5f);
    const Events incoming { noteOn (1, 60, 100, 2), noteOff (1, 60, 9) };

    EXPECT_EQ (play (incoming), allNotesOff (1));
    // play() does not clear this record, which was emptied above and so holds just the one block.
    // Layer 1 gets its events even though layer 0 discarded them.
    EXPECT_EQ (fromBuffer (other.receivedMidi), incoming);
}

TEST_F (LayerMidi, QueuedMessagesArriveAtSampleZeroAfterTheEventsThereOnce)
{
    // Two events at sample 0 and one at 30 show where a queued message goes in: behind both at 0,
    // ahead of the later one.
    const Events incoming { noteOn (1, 60, 100, 0), cc (1, 1, 20, 0), noteOff (1, 60, 30) };
    const auto bankSelect = juce::MidiMessage::controllerEvent (1, 32, 4);

    layer (0).queueMidiMessage (bankSelect);
    EXPECT_EQ (play (incoming), (Events { incoming[0], incoming[1], cc (1, 32, 4, 0), incoming[2] }));
    // The same block played again arrives bare, as the queued message was used up.
    EXPECT_EQ (play (incoming), incoming);

    // Not subject to the layer's filters or channel, and after an all-notes-off.
    configure ({ channel (7), filter (0) });
    processor.setParameter (B0 + LAYER_TRANSPOSE, 0.5f);
    layer (0).queueMidiMessage (juce::MidiMessage::programChange (3, 12));
    // The program change goes out on its own channel 3, though the layer is set to channel 7 and
    // filters program changes. The incoming notes are gone, replaced by the all-notes-off, which
    // the queued message follows at sample 0.
    EXPECT_EQ (play (incoming), concat ({ allNotesOff (7), { programChange (3, 12, 0) } }));
    EXPECT_EQ (play ({}), Events {});
}

TEST_F (LayerMidi, RequestsWaitForABlockInWhichTheLayerPlaysWithItsInstrument)
{
    // Keeps the instrument alive while the layer has none. The same object is moved back, so the
    // fixture's pointer stays valid throughout.
    std::unique_ptr<juce::AudioPluginInstance> stash;

    struct Row
    {
        const char* name;
        // hold puts the layer in a state where it does not play, and release undoes it. Both
        // capture by reference and rely on stash and the fixture outliving the rows.
        std::function<void()> hold, release;
    };

    const std::vector<Row> rows {
        { "no instrument",
          [&] { stash = std::move (layer (0).hostedPlugin); },
          [&] { layer (0).hostedPlugin = std::move (stash); } },
        { "loading",
          [&] { layer (0).loading = true; },
          [&] { layer (0).loading = false; } },
        { "unloading",
          [&] { layer (0).unloading = true; },
          [&] { layer (0).unloading = false; } },
        { "layer off",
          [&] { processor.setParameter (B0 + LAYER_ON, 0.0f); },
          [&] { processor.setParameter (B0 + LAYER_ON, 1.0f); } },
        { "another layer soloed",
          [&] { processor.setParameter (layerBase (2) + LAYER_SOLO, 1.0f); },
          [&] { processor.setParameter (layerBase (2) + LAYER_SOLO, 0.0f); } },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        configure ({});

        // Both requests are made before the layer is held back, so they are outstanding when the
        // first silent block runs.
        processor.setParameter (B0 + LAYER_TRANSPOSE, 0.5f);
        layer (0).queueMidiMessage (juce::MidiMessage::programChange (1, 9));

        r.hold();
        // Two blocks, so that a request lost in either of them would show.
        run ({ noteOn (1, 60, 100) });
        run ({});
        r.release();

        // Checked after the release but before another block runs: the silent blocks must not have
        // cleared the flags, nor passed anything to the instrument.
        EXPECT_TRUE (layer (0).allNotesOffRequest);
        EXPECT_TRUE (layer (0).pendingMidiFlag);
        EXPECT_EQ (fromBuffer (instrument->receivedMidi), Events {});

        // The first block in which the layer plays again serves both requests, all notes off
        // first, and its own note 61 is swallowed like any event in such a block.
        EXPECT_EQ (play ({ noteOn (1, 61, 100) }), concat ({ allNotesOff (1), { programChange (1, 9, 0) } }));
        EXPECT_FALSE (layer (0).allNotesOffRequest);
        EXPECT_FALSE (layer (0).pendingMidiFlag);
    }
}

//==============================================================================
TEST_F (LayerMidi, EachLayerFiltersItsOwnCopyOfTheIncomingMidi)
{
    auto& second = loadInstrument (1, {});
    const int B1 = layerBase (1);

    // Layer 0 rewrites notes every way it can; layer 1 takes them as they come.
    configure ({ transpose (12), freeControllersBlocked (true), filter (3) });
    // Opens layer 1's own free-controller switch, as configure() only touches layer 0. The
    // transposition write that follows asks for all notes off on layer 1, which the empty block
    // serves before its record is cleared.
    processor.setParameter (PARAM_BLOCK_FREE_CC + 1, 0.0f);
    processor.setParameter (B1 + LAYER_TRANSPOSE, 0.5f);
    run ({});
    second.receivedMidi.clear();

    const Events incoming { noteOn (1, 40, 100, 1), cc (1, 1, 30, 2), cc (1, 7, 90, 3), noteOff (1, 40, 4) };

    // Key 40 becomes 52, controller 1 falls to filter 3 and controller 7 to the free-controller
    // block.
    EXPECT_EQ (play (incoming), (Events { noteOn (1, 52, 100, 1), noteOff (1, 52, 4) }));
    // Would fail if layer 0 changed the shared buffer in place instead of working on a copy.
    EXPECT_EQ (fromBuffer (second.receivedMidi), incoming);

    // Run directly, the layer leaves the buffer it is given as it was, in
    // zone mode as well.
    configure (join ({ zoneModeWithoutZones(), zone (0, 40, 41), { transpose (12) } }));
    // Kept in a named buffer, unlike in run(), so that it can be inspected after the layer has
    // used it.
    auto midi = toBuffer (incoming);
    juce::AudioBuffer<float> audio (2, blockSize);

    layer (0).processBlock (audio, midi);
    EXPECT_EQ (fromBuffer (midi), incoming);
    // The zone plays 60, not 52, as zone notes are not transposed. Controller 1 passes this time
    // because configure() has reset the filter.
    EXPECT_EQ (fromBuffer (instrument->receivedMidi),
               (Events { noteOn (1, 60, 100, 1), cc (1, 1, 30, 2), noteOff (1, 60, 4) }));
}

} // namespace

//==============================================================================
// A bank select and a program change queued together must both arrive, in the
// order they were queued; the queue never drops or overwrites one.
TEST_F (LayerMidi, QueuedMessagesArriveTogetherAndInOrder)
{
    EXPECT_TRUE (layer (0).queueMidiMessage (juce::MidiMessage::controllerEvent (1, 32, 2)));
    EXPECT_TRUE (layer (0).queueMidiMessage (juce::MidiMessage::programChange (1, 5)));
    EXPECT_TRUE (layer (0).pendingMidiFlag);

    // Both are expected at sample 0, so only the queue's order tells them apart, and one block
    // delivers them together.
    EXPECT_EQ (play ({}), (Events { cc (1, 32, 2), programChange (1, 5) }));
    EXPECT_FALSE (layer (0).pendingMidiFlag);
    EXPECT_EQ (play ({}), Events {});

    // Longer messages (system exclusive) are not queued.
    const juce::uint8 sysex[] = { 0x01, 0x02, 0x03, 0x04 };
    EXPECT_FALSE (layer (0).queueMidiMessage (juce::MidiMessage::createSysExMessage (sysex, 4)));

    // A full queue refuses more rather than overwriting what waits.
    int accepted = 0;
    // The limit of 1000 ends the loop should the queue never refuse, and the check below then
    // fails. Only successful calls are counted, and the modulo keeps the controller value within
    // 0..127.
    while (layer (0).queueMidiMessage (juce::MidiMessage::controllerEvent (1, 32, accepted % 128)) && accepted < 1000)
        ++accepted;

    EXPECT_GT (accepted, 1);
    EXPECT_LT (accepted, 1000);
    // One block empties the whole queue; neither the refused system exclusive message nor the
    // controller that no longer fitted turns up.
    EXPECT_EQ ((int) play ({}).size(), accepted);
}

//==============================================================================
// The program menu's program change: channel 1, a program past 126 (or below
// 0) sent as 127, and only the last of those queued before a block.

TEST_F (LayerMidi, SetMidiProgramQueuesAProgramChangeOnChannelOne)
{
    // Each row pairs the program asked for with the one sent. 126 and 127 sit on either side of
    // the limit, and both pass unchanged.
    const struct { int program, sent; } rows[] { { 0, 0 }, { 5, 5 }, { 126, 126 }, { 127, 127 },
                                                 { 300, 127 }, { -1, 127 }, { -200, 127 } };

    // Neither the layer's channel nor its program-change filter holds it back.
    configure ({ channel (7), filter (0) });
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.program);
        layer (0).setMidiProgram (r.program);
        EXPECT_TRUE (layer (0).pendingMidiFlag);
        // Arrives on channel 1 although the layer listens to channel 7.
        EXPECT_EQ (play ({}), (Events { programChange (1, r.sent) }));
        EXPECT_FALSE (layer (0).pendingMidiFlag);
    }
}

TEST_F (LayerMidi, OnlyTheLastProgramQueuedBeforeABlockIsSent)
{
    layer (0).setMidiProgram (3);
    layer (0).setMidiProgram (8);
    // Program 8 takes the place of the waiting 3, which is never sent.
    EXPECT_EQ (play ({}), (Events { programChange (1, 8) }));
    EXPECT_EQ (play ({}), Events {});

    // A bank select in between makes each program count: the bank differs.
    layer (0).setMidiProgram (3);
    layer (0).queueMidiMessage (juce::MidiMessage::controllerEvent (1, 32, 1));
    layer (0).setMidiProgram (8);
    layer (0).setMidiProgram (9);
    // Program 3 stays because a bank select was queued behind it. 8 is the last message waiting
    // when 9 comes, so 9 replaces it.
    EXPECT_EQ (play ({}), (Events { programChange (1, 3), cc (1, 32, 1), programChange (1, 9) }));
}

// A host that has stopped calling the audio thread lets the queue fill up;
// the program the user chose last is still the one that arrives, after what
// the queue held.
TEST_F (LayerMidi, AProgramChosenWhileTheQueueIsFullReplacesTheOneWaiting)
{
    int queued = 0;
    while (layer (0).queueMidiMessage (juce::MidiMessage::controllerEvent (1, 7, queued % 128)) && queued < 1000)
        ++queued;
    // Stops here if the queue never filled up, as the rest would then test nothing.
    ASSERT_LT (queued, 1000);

    // Neither program fits into the full queue: 4 has to wait outside it and 11 then replaces it.
    layer (0).setMidiProgram (4);
    layer (0).setMidiProgram (11);
    EXPECT_TRUE (layer (0).pendingMidiFlag);

    const auto sent = play ({});
    // The queued controllers plus a single program change, so 4 must have been dropped.
    ASSERT_EQ ((int) sent.size(), queued + 1);
    EXPECT_EQ (sent.back(), programChange (1, 11));
    EXPECT_FALSE (layer (0).pendingMidiFlag);
    EXPECT_EQ (play ({}), Events {});

    // Once the queue has room again, programs go through it as before.
    layer (0).setMidiProgram (6);
    EXPECT_EQ (play ({}), (Events { programChange (1, 6) }));
}

// The message thread keeps choosing programs while the audio thread plays
// blocks: every message that arrives is a whole program change, the programs
// arrive in the order chosen (some replaced by later ones), and once the
// chooser stops, its last choice arrives.
TEST_F (LayerMidi, ProgramChangesCrossToTheAudioThreadWhole)
{
    constexpr int choices = 5000;
    std::atomic<bool> done { false };
    // Filled by the audio thread alone until it has been joined; after that this thread may use it
    // without a lock.
    Events received;

    // While this thread runs, play() and the instrument's record belong to it. The main thread may
    // only choose programs and read the atomic pending flag.
    std::thread audio ([&]
    {
        while (! done.load())
        {
            const auto block = play ({});
            received.insert (received.end(), block.begin(), block.end());
        }
    });

    // In bursts shorter than the queue, as a hand on a menu never fills it;
    // the audio thread takes them while the next burst is being queued.
    std::vector<int> chosen;
    for (int i = 0; i < choices; ++i)
    {
        // Before each group of 16, waits until the audio thread has taken what was queued, which
        // keeps the queue from filling up.
        if (i % 16 == 0)
            while (layer (0).pendingMidiFlag.load())
                std::this_thread::yield();
        // Steps of 7 modulo 128 run 0, 7, 14 up to 126, then 5. As 7 and 128 share no factor, a
        // number returns only after 128 choices, which makes a message out of order easy to
        // detect.
        chosen.push_back ((7 * i) % 128);
        layer (0).setMidiProgram (chosen.back());
    }
    done = true;
    audio.join();

    // The audio loop may see done before it has taken the last choices, so one more block is
    // played here to fetch them. It must follow the join, since play() may not run on two threads
    // at once.
    const auto rest = play ({});
    received.insert (received.end(), rest.begin(), rest.end());

    ASSERT_FALSE (received.empty());
    size_t next = 0; // where in the chosen programs the next arrival may be
    for (const auto& e : received)
    {
        // Checked first, with an assertion that ends the test, because the lines below read both
        // bytes.
        ASSERT_EQ (e.bytes.size(), 2u);
        ASSERT_EQ (e.bytes[0], 0xC0);
        EXPECT_EQ (e.position, 0);
        // Skips choices that were replaced before a block took them. If 0, 7, 14, 21 were chosen
        // and 0, 21 arrived, the search matches 0, passes over 7 and 14 and stops at 21. Running
        // off the end means that no later choice fits, so the order was broken.
        while (next < chosen.size() && chosen[next] != e.bytes[1])
            ++next;
        ASSERT_LT (next, chosen.size()) << "program " << e.bytes[1] << " arrived out of order";
        // Moves past the match, so that one choice cannot account for two arrivals.
        ++next;
    }
    // Earlier choices may be replaced, but the final one has nothing after it and must be the last
    // to arrive.
    EXPECT_EQ (received.back().bytes[1], chosen.back());
}
