// The processor's parameter model: names, reading and writing with every side
// effect, and the host-notifying writes.

#include "processor/PluginProcessor.h"

#include "dsp/FxType.h"
#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "params/SharedTables.h"

namespace
{
    // Gives the fixed names of a layer's items, or an empty string for an offset without one.
    // getParameterName relies on that empty answer to go on to the easy controls and then to a
    // plain number.
    juce::String layerItemName (int offset)
    {
        switch (offset)
        {
            case LAYER_VOLUME:             return "Volume";
            case LAYER_PAN:                return "Pan";
            case LAYER_SOLO:               return "Solo";
            case LAYER_ON:                 return "On/Off";
            case LAYER_MIDI_CHANNEL:       return "Midi Channel";
            case LAYER_OUTPUT_BUS:         return "Outputs";
            case LAYER_FX_SEND:            return "FX1 Send";
            case LAYER_FX_SEND + 1:        return "FX2 Send";
            case LAYER_FX_SEND + 2:        return "FX3 Send";
            case LAYER_FX_SEND + 3:        return "FX4 Send";
            case LAYER_PROGRAM:            return "Preset Number";
            // The MIDI filter switches, one per kind of message.
            case LAYER_MIDI_FILTER:        return "ProgramChange";
            case LAYER_MIDI_FILTER + 1:    return "BankSelect";
            case LAYER_MIDI_FILTER + 2:    return "PitchWheel";
            case LAYER_MIDI_FILTER + 3:    return "ModWheel";
            case LAYER_MIDI_FILTER + 4:    return "AfterTouch";
            case LAYER_MIDI_FILTER + 5:    return "Sustain Pedal";
            case LAYER_MIDI_FILTER + 6:    return "User Controller 1";
            case LAYER_MIDI_FILTER + 7:    return "User Controller 2";
            case LAYER_USER_CC:            return "Midi CC 1";
            case LAYER_USER_CC + 1:        return "Midi CC 2";
            case LAYER_KEY_RANGE:          return "Keyboard Range Min";
            case LAYER_KEY_RANGE + 1:      return "Keyboard Range Max";
            case LAYER_VELOCITY_RANGE:     return "Velocity Range Min";
            case LAYER_VELOCITY_RANGE + 1: return "Velocity Range Max";
            case LAYER_TRANSPOSE:          return "Transpose";
            default: break;
        }

        // The order must follow the EQ offsets, as the text is picked by offset - LAYER_EQ: the
        // main switch, four names for each band, then the two filters in pairs. LAYER_EQ + 6 gives
        // "EQ Band 2 Freq".
        static const char* const eqNames[NUM_EQ_PARAMETERS] = {
            "EQ On / Off",
            "EQ Band 1 On / Off", "EQ Band 1 Freq", "EQ Band 1 BW", "EQ Band 1 Gain",
            "EQ Band 2 On / Off", "EQ Band 2 Freq", "EQ Band 2 BW", "EQ Band 2 Gain",
            "EQ Band 3 On / Off", "EQ Band 3 Freq", "EQ Band 3 BW", "EQ Band 3 Gain",
            "EQ LP Filter On / Off", "EQ LP Filter Freq", "EQ HP Filter On / Off", "EQ HP Filter Freq"
        };

        if (offset >= LAYER_EQ && offset < LAYER_EQ + NUM_EQ_PARAMETERS)
            return eqNames[offset - LAYER_EQ];

        return {};
    }

    // The range pairs: even offset the lowest value, odd offset the highest.
    // Zones 0..7 have 16 key and 16 velocity values, zones 8 and 9 four of each.
    constexpr int LOW_ZONE_RANGE_VALUES  = 16;
    constexpr int HIGH_ZONE_RANGE_VALUES = 4;

    bool isRangeOffset (int o) noexcept
    {
        // Each test spans a key block and the velocity block after it, so nothing else may be put
        // between the two: it would be taken for a range value and pushed as half of a pair.
        return (o >= LAYER_KEY_RANGE && o <= LAYER_VELOCITY_RANGE + 1)
            || (o >= LAYER_ZONE_KEY_RANGE && o < LAYER_ZONE_VELOCITY_RANGE + LOW_ZONE_RANGE_VALUES)
            || (o >= LAYER_ZONE_KEY_RANGE_HIGH && o < LAYER_ZONE_VELOCITY_RANGE_HIGH + HIGH_ZONE_RANGE_VALUES);
    }

    // The slot of a zone range value in a layer's zoneRanges: the low zones'
    // key and velocity values first, then the high zones'.
    int zoneRangeSlot (int o) noexcept
    {
        // Low zones start at slot 0 and high zones at 32: LAYER_ZONE_KEY_RANGE + 3 gives 3,
        // LAYER_ZONE_KEY_RANGE_HIGH + 1 gives 33. The layer's own key and velocity ranges have no
        // slot, so setParameter deals with them first.
        return o < LAYER_ZONE_KEY_RANGE_HIGH ? o - LAYER_ZONE_KEY_RANGE
                                             : o - LAYER_ZONE_KEY_RANGE_HIGH + 2 * LOW_ZONE_RANGE_VALUES;
    }

    bool isValidMultiMenuId (int m) noexcept
    {
        return m >= 1 && m <= MAX_MULTI_MENU_ID;
    }
}

//==============================================================================
int PluginProcessor::getNumParameters()
{
    return NUM_HOST_PARAMETERS;
}

bool PluginProcessor::isMetaParameter (int) const
{
    // The same answer for each index, because writes can move other parameters: a range end pushes
    // its partner, an easy assignment sets its value, and a multi-control drives its target.
    return true;
}

float PluginProcessor::getParameter (int index)
{
    // The unsigned comparison turns away negative indices together with those too high.
    if ((unsigned) index >= (unsigned) NUM_PARAMETERS)
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, parameterValues[(size_t) index].load());
}

// Some names depend on live state: an easy control is named after the hosted parameter it drives,
// and an effect parameter after its unit's current type. The same index can therefore change its
// name when an instrument, an assignment or a type changes.
const juce::String PluginProcessor::getParameterName (int index)
{
    if (index >= 1 && index < PARAM_LAYER_FIRST)
    {
        switch (index)
        {
            case PARAM_MASTER_VOLUME: return "Master Volume";
            case PARAM_VIEW:          return "View";
            case PARAM_EDITED:        return "Edited/Original preset";
            default:                  return juce::String (index);
        }
    }

    if (isLayerParameter (index))
    {
        auto L = layerOfParameter (index);
        auto o = layerOffsetOf (index);
        auto shifted = layerBase (0) + o;       // the same item's index in the first layer's block
        auto prefix = "Layer" + juce::String (L + 1) + " ";

        auto item = layerItemName (o);
        if (item.isNotEmpty())
            return prefix + item;

        if (o >= LAYER_EASY_VALUE && o < LAYER_EASY_VALUE + NUM_EASY_CONTROLS)
        {
            auto e = o - LAYER_EASY_VALUE;
            auto* layer = getLayer (L);

            if (layer == nullptr || ! layer->hasInstrument())
                return prefix + "Easy " + juce::String (e + 1);

            // The assignment lies NUM_EASY_CONTROLS above the value it belongs to. Index 0 counts
            // as unassigned, and an index past the instrument's count is ignored; both fall
            // through to the numbered name below.
            auto a = ParameterEncoding::decodeIndex (getParameter (index + NUM_EASY_CONTROLS));

            if (a > 0 && a < layer->getHostedParameterCount())
                return prefix + layer->getHostedParameterName (a, 15);
        }

        return prefix + juce::String (shifted);
    }

    if (index >= PARAM_UPPER_GLOBALS && index < NUM_HOST_PARAMETERS)
    {
        // Groups of four follow PARAM_FX_ON, one value per unit in each, so the remainder gives
        // the unit and the quotient the item: PARAM_FX_ON + 6 has remainder 2 and quotient 1,
        // which makes "FX3 Type".
        if (index >= PARAM_FX_ON && index < PARAM_FX_PAN + NUM_FX_UNITS)
        {
            auto n = juce::String ((index - PARAM_FX_ON) % 4 + 1);

            switch ((index - PARAM_FX_ON) / 4)
            {
                case 0:  return "FX" + n + "On / Off";
                case 1:  return "FX" + n + " Type";
                case 2:  return "FX" + n + " Volume";
                case 3:  return "FX" + n + " Mix";
                default: return "FX" + n + " Pan";
            }
        }

        if (index >= PARAM_FX_PARAMS && index <= PARAM_FX_PARAMS + 39)
        {
            // The four units are interleaved: offset 9 is parameter 2 of unit 1, and with type 3
            // its label is entry 2 + 30 = 32. Taking the unit from index & 3 relies on
            // PARAM_FX_PARAMS being a multiple of four.
            auto p = (index - PARAM_FX_PARAMS) / 4;
            auto u = index & 3;
            const int t = fxTypeOfValue (getParameter (PARAM_FX_TYPE + u));
            return displayFxLabelStr[p + 10 * t];   // empty outside the list
        }

        if (index >= PARAM_MULTI_FADER && index < PARAM_MULTI_FADER + NUM_MULTI_FADERS)
            return "Multi Fader " + juce::String (index - (PARAM_MULTI_FADER - 1));

        if (index >= PARAM_MULTI_DEPTH && index < PARAM_MULTI_DEPTH + NUM_MULTI_SLOTS)
        {
            // Four slots share a fader, the grouping applyMultiControlDepth uses as well: k = 5 is
            // "Multi Knob 2/2".
            auto k = index - PARAM_MULTI_DEPTH;
            return "Multi Knob " + juce::String (k / 4 + 1) + "/" + juce::String (k % 4 + 1);
        }
    }

    return {};
}

//==============================================================================
VirtualInstrument* PluginProcessor::getLayer (int layer) const
{
    // The four layers are made in the constructor and removed only in the
    // destructor, so between the two the array's storage never changes and is
    // read without its lock: the parameter setter runs on the audio thread too
    // (the controller map), which must never wait for the message thread.
    if ((unsigned) layer >= (unsigned) layers.size())
        return nullptr;

    return layers.data()[layer];
}

int PluginProcessor::getLayerIndex (const VirtualInstrument* layer) const
{
    // Takes the array's lock, unlike getLayer, so a caller may have to wait here. A layer that is
    // not in the array gives -1.
    const juce::ScopedLock sl (layers.getLock());
    return layers.indexOf (layer);
}

// Stores the value first and then updates what is derived from it, because most helpers below read
// it back through getParameter. Some of them call this method again for other indices, so one
// write can run several levels deep. The host is not told of the written index itself;
// setParameterNotifyingHost is there for that.
void PluginProcessor::setParameter (int index, float x)
{
    if ((unsigned) index >= (unsigned) NUM_PARAMETERS)
        return;

    // A value that is not a number (from a host, a file or arithmetic gone
    // wrong) would poison every gain and range derived from it.
    auto v = ParameterEncoding::sanitise (x);
    // Read before the store, since the multi-control helpers need the difference or the menu id
    // that is being left.
    auto old = getParameter (index);
    parameterValues[(size_t) index] = v;

    if (index == PARAM_MASTER_VOLUME)
    {
        // Volume and mute each consult the other, so their order of arrival does not matter: a
        // volume moved while muted is stored with the gain held at 0, and unmuting works the gain
        // out from it.
        mixGains[MASTER_GAIN] = getParameter (PARAM_MASTER_MUTE) > 0.5f ? 0.0f : ParameterEncoding::gain (v);
    }
    else if (index == PARAM_MASTER_MUTE)
    {
        mixGains[MASTER_GAIN] = v > 0.5f ? 0.0f : ParameterEncoding::gain (getParameter (PARAM_MASTER_VOLUME));
    }
    else if (isLayerParameter (index))
    {
        auto L = layerOfParameter (index);
        auto o = layerOffsetOf (index);

        // With no such layer the value stays stored, but nothing is derived from it.
        if (auto* layer = getLayer (L))
        {
            // The whole numbers below are cut, not rounded: a v of 0.5 gives 8 for the MIDI
            // channel and 64 for a user controller, and 1.0 gives 16 and 128.
            if (o == LAYER_VOLUME || o == LAYER_PAN)
                calculateGainPan (L);
            else if (o == LAYER_MIDI_CHANNEL)
                layer->midiChannel = (int) (v * 16.0f);
            else if (o >= LAYER_FX_SEND && o < LAYER_FX_SEND + NUM_FX_UNITS)
                mixGains[sendGainSlot (o - LAYER_FX_SEND, L)] = ParameterEncoding::gain (v);
            else if (o >= LAYER_MIDI_FILTER && o < LAYER_MIDI_FILTER + NUM_MIDI_FILTERS)
                layer->midiFilter[(size_t) (o - LAYER_MIDI_FILTER)] = v;
            else if (o == LAYER_USER_CC)
                layer->userCC1 = (int) ((double) v * 128.0);
            else if (o == LAYER_USER_CC + 1)
                layer->userCC2 = (int) ((double) v * 128.0);
            else if (o == LAYER_TRANSPOSE)
            {
                layer->transpose = ParameterEncoding::decodeTranspose (v);
                // Notes that are sounding began under the old transpose, so a note-off shifted by
                // the new one could miss them; the layer is asked to end them all.
                layer->allNotesOffRequest = true;
            }
            else if (isRangeOffset (o))
            {
                auto value = ParameterEncoding::decodeRange (v);

                switch (o)
                {
                    case LAYER_KEY_RANGE:          layer->keyRangeMin = value; break;
                    case LAYER_KEY_RANGE + 1:      layer->keyRangeMax = value; break;
                    case LAYER_VELOCITY_RANGE:     layer->velocityRangeMin = value; break;
                    case LAYER_VELOCITY_RANGE + 1: layer->velocityRangeMax = value; break;
                    // What isRangeOffset let through beyond the four cases above is a zone value,
                    // so the slot is within zoneRanges.
                    default:                       layer->zoneRanges[(size_t) zoneRangeSlot (o)] = value; break;
                }

                // The partner, if pushed, comes back through setParameter and updates its own
                // field in the layer there.
                applyRangePush (index, o);
            }
            else if (o >= LAYER_EASY_VALUE && o < LAYER_EASY_VALUE + NUM_EASY_CONTROLS)
                applyEasyValue (*layer, index, v);
            else if (o >= LAYER_EASY_ASSIGN && o < LAYER_EASY_ASSIGN + NUM_EASY_CONTROLS)
                applyEasyAssign (*layer, index, v);
            else if (o >= LAYER_EQ && o < LAYER_EQ + NUM_EQ_PARAMETERS)
                setEQParameters (L);
        }
    }
    else if (index >= PARAM_MASTER_EQ && index < PARAM_MASTER_EQ + NUM_EQ_PARAMETERS)
    {
        updateMasterEq();
    }
    else if (index >= PARAM_MULTI_TARGET && index < PARAM_MULTI_TARGET + NUM_MULTI_SLOTS)
    {
        // Gets the old value itself instead of a difference, because it has to decode the menu id
        // the slot had.
        applyMultiControlTarget (index - PARAM_MULTI_TARGET, v, old);
    }
    else if (index >= PARAM_MULTI_FADER && index < PARAM_MULTI_FADER + NUM_MULTI_FADERS)
    {
        applyMultiControlFader (index - PARAM_MULTI_FADER, v - old);
    }
    else if (index >= PARAM_MULTI_DEPTH && index < PARAM_MULTI_DEPTH + NUM_MULTI_SLOTS)
    {
        applyMultiControlDepth (index - PARAM_MULTI_DEPTH, v - old);
    }

    // Raised last, once the side effects are done. Index 0 and values beyond the host's list get
    // no flag.
    if (index >= 1 && index <= NUM_HOST_PARAMETERS - 1)
        parameterChanged[(size_t) index] = 1;
}

// Keeps the lowest value of a pair from passing the highest by moving the other end along. With
// 0.3 and 0.5, raising the lower end to 0.7 sets the upper to 0.7 as well. That write runs its own
// push, finds the ends equal and stops, so the two cannot call each other for ever.
void PluginProcessor::applyRangePush (int index, int offset)
{
    auto v = getParameter (index);

    // Parity is taken from the offset in the layer, not from the index, so each pair must start at
    // an even offset.
    if ((offset & 1) == 0)
    {
        if (v > getParameter (index + 1))
            setParameterNotifyingHost (index + 1, v);
    }
    else if (getParameter (index - 1) > v)
    {
        setParameterNotifyingHost (index - 1, v);
    }
}

void PluginProcessor::applyEasyValue (VirtualInstrument& layer, int index, float value)
{
    // The audio thread never talks to an instrument's parameters: the layer's
    // timer sends the value on.
    if (isAudioThread())
    {
        // One bit per control: the third sets bit 2, a mask of 4. The value is already in the
        // parameter store, so repeated moves before the timer runs need no queue.
        layer.pendingEasyValueWrites.fetch_or (1u << (index - layerBase (layer.layer) - LAYER_EASY_VALUE));
        return;
    }

    if (! layer.hasInstrument())
        return;

    auto a = ParameterEncoding::decodeIndex (getParameter (index + NUM_EASY_CONTROLS));

    if (a > 0 && a < layer.getHostedParameterCount())
        layer.setHostedParameter (a, value);
}

// Works the other way round from applyEasyValue: a new assignment leaves the instrument alone and
// makes the easy control take over the value that the hosted parameter has now.
void PluginProcessor::applyEasyAssign (VirtualInstrument& layer, int index, float value)
{
    if (isAudioThread())
    {
        layer.pendingEasyAssignments.fetch_or (1u << (index - layerBase (layer.layer) - LAYER_EASY_ASSIGN));
        return;
    }

    auto a = ParameterEncoding::decodeIndex (value);

    // This write passes through applyEasyValue, which finds the new assignment already stored and
    // hands the same value back to the hosted parameter. Storing the assignment later would send
    // it to the old one.
    if (layer.hasInstrument() && a > 0 && a < layer.getHostedParameterCount())
        setParameter (index - NUM_EASY_CONTROLS, layer.getHostedParameter (a));
}

void PluginProcessor::updateMasterEq()
{
    // Anything but exactly 0 counts as on, so 0.01 switches a band on, while the master mute needs
    // more than 0.5.
    auto on = [this] (int i) { return getParameter (i) != 0.0f; };
    const int E = eqFirstParameter (MASTER_EQ);

    eqEnabled[MASTER_EQ] = on (E + EQ_SWITCH);

    // The whole EQ is copied again whichever value changed. Frequencies, widths and gains are
    // passed on as stored, in 0..1, and not converted here.
    for (int b = 0; b < NUM_EQ_BANDS; ++b)
    {
        eqBandEnabled[(size_t) b][MASTER_EQ] = on (E + eqBandOffset (b, EQ_BAND_ON));
        eqBandFreq[(size_t) b][MASTER_EQ] = getParameter (E + eqBandOffset (b, EQ_BAND_FREQUENCY));
        eqBandQ[(size_t) b][MASTER_EQ] = getParameter (E + eqBandOffset (b, EQ_BAND_WIDTH));
        eqBandGain[(size_t) b][MASTER_EQ] = getParameter (E + eqBandOffset (b, EQ_BAND_GAIN));
    }

    eqLowPassEnabled[MASTER_EQ] = on (E + EQ_LOW_PASS_ON);
    eqLowPassFreq[MASTER_EQ] = getParameter (E + EQ_LOW_PASS_FREQUENCY);
    eqHighPassEnabled[MASTER_EQ] = on (E + EQ_HIGH_PASS_ON);
    eqHighPassFreq[MASTER_EQ] = getParameter (E + EQ_HIGH_PASS_FREQUENCY);
}

// Works out the left and right gains of a layer from its volume and pan, both read from the store.
// The layer gain slot keeps the volume without the pan, and getParameterText shows that one.
void PluginProcessor::calculateGainPan (int L)
{
    if (L < 0 || L >= NUM_LAYERS)
        return;

    auto g = ParameterEncoding::gain (getParameter (layerBase (L) + LAYER_VOLUME));
    mixGains[leftGainSlot (L)] = g;
    mixGains[rightGainSlot (L)] = g;
    mixGains[layerGainSlot (L)] = g;

    // Pan runs from 0 to 2 with the centre at 1, where both sides keep the full gain. Off centre
    // only the far side drops: a pan of 0.75 gives 1.5 and halves the left, 0.25 gives 0.5 and
    // halves the right.
    auto p = 2.0f * getParameter (layerBase (L) + LAYER_PAN);

    if (p >= 1.0f)
        mixGains[leftGainSlot (L)] = mixGains[leftGainSlot (L)] * (2.0f - p);
    else
        mixGains[rightGainSlot (L)] = p * mixGains[rightGainSlot (L)];
}

// The layer's counterpart of updateMasterEq: the layer number is the column in the same arrays,
// and a change of one value copies the complete set.
void PluginProcessor::setEQParameters (int L)
{
    if (L < 0 || L >= NUM_LAYERS)
        return;

    const int E = eqFirstParameter (L);
    auto on = [this] (int i) { return getParameter (i) != 0.0f; };

    eqEnabled[(size_t) L] = on (E + EQ_SWITCH);

    for (int b = 0; b < NUM_EQ_BANDS; ++b)
        eqBandEnabled[(size_t) b][(size_t) L] = on (E + eqBandOffset (b, EQ_BAND_ON));

    for (int b = 0; b < NUM_EQ_BANDS; ++b)
    {
        eqBandFreq[(size_t) b][(size_t) L] = getParameter (E + eqBandOffset (b, EQ_BAND_FREQUENCY));
        eqBandGain[(size_t) b][(size_t) L] = getParameter (E + eqBandOffset (b, EQ_BAND_GAIN));
        eqBandQ[(size_t) b][(size_t) L] = getParameter (E + eqBandOffset (b, EQ_BAND_WIDTH));
    }

    eqLowPassEnabled[(size_t) L] = on (E + EQ_LOW_PASS_ON);
    eqHighPassEnabled[(size_t) L] = on (E + EQ_HIGH_PASS_ON);
    eqLowPassFreq[(size_t) L] = getParameter (E + EQ_LOW_PASS_FREQUENCY);
    eqHighPassFreq[(size_t) L] = getParameter (E + EQ_HIGH_PASS_FREQUENCY);
}

//==============================================================================
// Multi-controls: slot k adds (depth - 0.5) * 2 * fader to its target. Every
// change of depth or fader is added to the target's running value, so the
// target stays at the value it had when the slot was set up plus the slot's
// contribution.

bool PluginProcessor::isMultiSlotLive (int k) const
{
    // Both halves are needed: the menu id is stored before applyMultiControlTarget runs, so for a
    // while a valid id can stand beside a target that is not set up yet.
    auto m = ParameterEncoding::decodeIndex (parameterValues[(size_t) (PARAM_MULTI_TARGET + k)].load());
    auto target = multiControlTarget[(size_t) k].load();
    return isValidMultiMenuId (m) && target > 0 && target != NO_TARGET;
}

void PluginProcessor::applyMultiControlDepth (int k, float delta)
{
    auto F = getParameter (PARAM_MULTI_FADER + k / 4);

    if (! isMultiSlotLive (k))
        return;

    auto w = multiControlValue[(size_t) k].load();
    // The change in depth counts double, scaled by the fader: from 0.5 to 0.75 with the fader at
    // 0.8 adds 0.4. The sum is kept unclamped, so a running value that goes past 1.0 comes back by
    // the same amount when the depth is turned back.
    auto n = (delta + delta) * F + w;
    multiControlValue[(size_t) k] = n;

    // With the fader at 0 the sum does not move, and the target is left as it is.
    if (n != w)
        setParameter (multiControlTarget[(size_t) k], n);
}

void PluginProcessor::applyMultiControlFader (int f, float delta)
{
    for (int j = 0; j < 4; ++j)
    {
        // Fader 2 drives slots 8 to 11.
        auto s = 4 * f + j;
        auto d = getParameter (PARAM_MULTI_DEPTH + s);

        if (! isMultiSlotLive (s))
            continue;

        // Depth 0.5 is neutral and lower depths work in reverse: 0.25 gives -0.5, so a fader
        // raised by 0.4 lowers the target by 0.2.
        auto amount = (float) (((double) d - 0.5) * 2.0);
        multiControlValue[(size_t) s] = amount * delta + multiControlValue[(size_t) s].load();
        setParameter (multiControlTarget[(size_t) s], multiControlValue[(size_t) s]);
    }
}

// Moves a slot from its old menu id to a new one: the old target gets its value back, the slot is
// cleared, and then the new target's present value becomes the starting point. Writing the same id
// again skips the first two steps and keeps the depth.
void PluginProcessor::applyMultiControlTarget (int k, float v, float old)
{
    // Menu ids outside 1..72 name no target: an id from a host or a file must
    // never make a slot drive the controller map, an effect or a name.
    auto m = ParameterEncoding::decodeIndex (v);
    auto m0 = ParameterEncoding::decodeIndex (old);
    auto d = getParameter (PARAM_MULTI_DEPTH + k);
    auto F = getParameter (PARAM_MULTI_FADER + k / 4);

    if (isValidMultiMenuId (m0) && m != m0)
    {
        // Take this slot's contribution back out of the old target.
        auto n = (0.5f - d) * 2.0f * F + multiControlValue[(size_t) k].load();
        // The sign is turned round to subtract: with depth 0.75, fader 0.8 and a running value of
        // 0.7, the slot had added 0.4, and the target goes back to 0.3.
        multiControlValue[(size_t) k] = n;

        auto target = multiControlTarget[(size_t) k].load();
        // Keeps 0 and numbers outside the parameter range from being written to.
        if (target >= 1 && target <= NUM_PARAMETERS - 1)
            setParameter (target, n);

        // Has to come before the depth is reset. The new id may already be valid, so only the
        // missing target stops applyMultiControlDepth from taking the contribution out a second
        // time.
        multiControlTarget[(size_t) k] = NO_TARGET;
        multiControlValue[(size_t) k] = 0.0f;
        setParameter (PARAM_MULTI_DEPTH + k, 0.5f);
    }

    if (! isValidMultiMenuId (m))
        return;

    // A new target starts at the neutral depth, so the slot adds nothing at first and the target
    // does not jump.
    if (m != m0)
        setParameter (PARAM_MULTI_DEPTH + k, 0.5f);

    auto T = multiControlTargetParameter (m);
    // The value goes in before the target, because a newly set slot counts as live as soon as the
    // target is there and a fader move would then build on this value.
    multiControlValue[(size_t) k] = getParameter (T);
    multiControlTarget[(size_t) k] = T;
}

//==============================================================================
void PluginProcessor::setParameterNotifyingHost (int index, float value)
{
    // For an index in the host's list, JUCE calls the parameter's setValue, which leads to
    // setParameter, and then informs the listeners. Indices beyond the list have no parameter
    // object and are written directly.
    if ((unsigned) index < (unsigned) getParameters().size())
        getParameters().getUnchecked (index)->setValueNotifyingHost (value);
    else
        setParameter (index, value);

    markEditedBy (index);
}

void PluginProcessor::markEditedBy (int index)
{
    // The view, the master volume and the edited switch itself are not part
    // of what makes a preset differ from its file.
    if (index >= PARAM_EDITED)
    {
        // Plain setParameter comes here only when applyRangePush moves a partner, so other writes
        // through it leave the edited state alone.
        editStateChanged = true;
        presetEdited = true;
    }
}

// Opens a change gesture unless one is open for this index. The result tells the caller whether it
// opened one and so has one to close with endEditGesture.
bool PluginProcessor::beginEditGesture (int index)
{
    if (index < 1 || index >= NUM_HOST_PARAMETERS || gestureActive[(size_t) index] != 0)
        return false;
    // Set before the call, so that a listener coming back in here does not open a second gesture.
    gestureActive[(size_t) index] = 1;
    getParameters()[index]->beginChangeGesture();
    return true;
}

bool PluginProcessor::endEditGesture (int index)
{
    if (index < 1 || index >= NUM_HOST_PARAMETERS || gestureActive[(size_t) index] == 0)
        return false;
    // Cleared first for the same reason: a nested call then finds nothing left to end.
    gestureActive[(size_t) index] = 0;
    getParameters()[index]->endChangeGesture();
    return true;
}

// Wraps a single write in a gesture of its own, or joins the one already open, as during a drag,
// and leaves its end to whoever began it.
void PluginProcessor::setParameterNotifyingHostWithGesture (int index, float value)
{
    if ((unsigned) index >= (unsigned) getParameters().size())
    {
        setParameter (index, value);
        markEditedBy (index);
        return;
    }

    auto& gesture = gestureActive[(size_t) index];

    if (gesture == 1)
    {
        setParameterNotifyingHost (index, value);
        return;
    }

    auto* parameter = getParameters().getUnchecked (index);
    gesture = 1;
    parameter->beginChangeGesture();
    setParameterNotifyingHost (index, value);

    // Listeners run during the write and may have ended the gesture through endEditGesture; ending
    // it again would unbalance the pair.
    if (gesture == 1)
    {
        gesture = 0;
        parameter->endChangeGesture();
    }
}
