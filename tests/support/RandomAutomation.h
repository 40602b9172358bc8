#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a host's automation can do between two blocks, drawn at random: a
// handful of parameters set to random values, now and then a note and a
// controller, and a block of full-scale noise on every channel.
//
//     juce::Random random (seed);
//     RandomAutomation::beforeBlock (random, processor.getParameters(), buffer, midi, samples);
//     processor.processBlock (view, midi);
namespace RandomAutomation
{
inline void beforeBlock (juce::Random& random, const juce::Array<juce::AudioProcessorParameter*>& parameters,
                         juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int samples)
{
    for (int k = random.nextInt (8); --k >= 0;)
        parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());

    midi.clear();
    if (random.nextInt (4) == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), random.nextInt (128), (juce::uint8) (1 + random.nextInt (127))),
                       random.nextInt (samples));
    if (random.nextInt (8) == 0)
        midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), random.nextInt (128), random.nextInt (128)),
                       random.nextInt (samples));

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}
} // namespace RandomAutomation
