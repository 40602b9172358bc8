/*
 * Plays the hosted side of a plugin in plain memory: host calls store values or bump counters that
 * a test reads back afterwards. Writes from the host, the test's "panel" and a restored state all
 * pass through Parameter::setValue, so they share one count and one reporting rule. The state is
 * the current program, the parameter count and then the values, and getStateInformation and
 * setStateInformation must agree on that order.
 */
#include "support/FakeInstrument.h"

FakeInstrument::Parameter::Parameter (const juce::String& parameterId, const juce::String& parameterName)
    : id (parameterId), name (parameterName)
{
}

void FakeInstrument::Parameter::setValue (float newValue)
{
    // Stored before the report, so a listener that calls getValue already finds the new value.
    // With a drift of 0.1, a write of 0.5 is reported as 0.6 while getValue still gives 0.5.
    value.store (newValue);
    ++writes;

    if (reportsWrites.load())
        sendValueChangedMessageToListeners (newValue + reportDrift.load());
}

juce::String FakeInstrument::Parameter::getName (int maximumStringLength) const
{
    return name.substring (0, juce::jmax (0, maximumStringLength));
}

juce::String FakeInstrument::Parameter::getText (float v, int maximumStringLength) const
{
    return juce::String (v, 3).substring (0, juce::jmax (0, maximumStringLength));
}

//==============================================================================
FakeInstrument::FakeInstrument (const juce::StringArray& parameterNames,
                                int numberOfPrograms,
                                const juce::String& instrumentName)
    : juce::AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      name (instrumentName),
      numPrograms (juce::jmax (1, numberOfPrograms))
{
    // The parameter ID is its position as text ("0", "1"), so it depends on the order of the names
    // and not on what they say.
    for (int i = 0; i < parameterNames.size(); ++i)
        addHostedParameter (std::make_unique<Parameter> (juce::String (i), parameterNames[i]));

    for (int i = 0; i < numPrograms; ++i)
        programNames.add ("Program " + juce::String (i + 1));
}

FakeInstrument::Parameter* FakeInstrument::parameter (int index) const
{
    // The array gives null for an index outside it and the cast passes null on, which is what
    // valueOf, setValueOf and automate test for.
    return dynamic_cast<Parameter*> (getParameters()[index]);
}

float FakeInstrument::valueOf (int index) const
{
    auto* p = parameter (index);
    return p != nullptr ? p->getValue() : 0.0f;
}

void FakeInstrument::setValueOf (int index, float value)
{
    if (auto* p = parameter (index))
        p->setValue (value);
}

void FakeInstrument::automate (int index, float value)
{
    if (auto* p = parameter (index))
    {
        // Counts as a write like any other. The check below keeps the listeners at one report per
        // call, whichever mode is on.
        p->setValue (value);

        // An instrument that reports every write has just told its listeners.
        if (! p->reportsWrites.load())
            p->sendValueChangedMessageToListeners (value);
    }
}

void FakeInstrument::reportEveryWrite (float drift)
{
    for (auto* p : getParameters())
    {
        if (auto* fake = dynamic_cast<Parameter*> (p))
        {
            // The drift goes in before the flag, so a write on another thread that sees the flag
            // set also sees this drift.
            fake->reportDrift = drift;
            fake->reportsWrites = true;
        }
    }
}

void FakeInstrument::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = name;
    d.descriptiveName = name;
    d.pluginFormatName = "Fake";
    d.category = "Instrument";
    d.manufacturerName = "Test";
    d.version = "1.0";
    d.fileOrIdentifier = name;
    d.uniqueId = d.deprecatedUid = 0x46616b65;
    d.isInstrument = true;
    d.numInputChannels = 0;
    d.numOutputChannels = 2;
    d.hasSharedContainer = false;
}

void FakeInstrument::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = samplesPerBlock;
    ++prepareCount;
}

void FakeInstrument::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The -1 takes events to the end of the block and the offset of 0 leaves their positions
    // alone, so events of successive blocks are merged by position within the block, not in order
    // of arrival.
    receivedMidi.addEvents (midi, 0, -1, 0);
    lastChannelCount = buffer.getNumChannels();
    if (! juce::FloatVectorOperations::areDenormalsDisabled())
        ++blocksWithDenormalsAllowed;
    // Wipes whatever the host left in the buffer; channels without an entry in outputLevels keep
    // this silence.
    buffer.clear();

    for (int ch = 0; ch < buffer.getNumChannels() && (size_t) ch < outputLevels.size(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), outputLevels[(size_t) ch],
                                           buffer.getNumSamples());
    ++blocksProcessed;
}

void FakeInstrument::setCurrentProgram (int index)
{
    // An index out of range leaves the current program as it was. Changing program does not touch
    // the parameter values.
    if (index >= 0 && index < numPrograms)
        currentProgram = index;
}

const juce::String FakeInstrument::getProgramName (int index)
{
    return programNames[index];
}

void FakeInstrument::changeProgramName (int index, const juce::String& newName)
{
    if (index >= 0 && index < numPrograms)
        programNames.set (index, newName);
}

void FakeInstrument::getStateInformation (juce::MemoryBlock& destData)
{
    // Runs before anything is read, so writes made while a test holds the call here still get into
    // the state.
    if (whenStateAsked)
        whenStateAsked();

    {
        // The stream replaces the old content and settles the block's final size only when it is
        // destroyed, so this scope has to close before the resize below.
        juce::MemoryOutputStream out (destData, false);
        out.writeInt (currentProgram);
        out.writeInt (getParameters().size());

        for (auto* p : getParameters())
            out.writeFloat (p->getValue());
    }

    // A stateSize below the content's length cuts the content off.
    if (stateSize != 0)
        destData.setSize (stateSize, true);
}

void FakeInstrument::setStateInformation (const void* data, int sizeInBytes)
{
    // Reads the caller's memory without copying it; a negative size counts as empty.
    juce::MemoryInputStream in (data, (size_t) juce::jmax (0, sizeInBytes), false);

    // Less than the two leading integers changes nothing at all.
    if (in.getNumBytesRemaining() < 8)
        return;

    setCurrentProgram (in.readInt());
    // Limits the count to the parameters that exist; a negative one skips the loop. Two parameters
    // take 4 + 4 + 2 * 4 = 16 bytes, and a state cut to 12 sets just the first.
    auto count = juce::jmin (in.readInt(), getParameters().size());

    for (int i = 0; i < count && in.getNumBytesRemaining() >= 4; ++i)
        getParameters()[i]->setValue (in.readFloat());
}
