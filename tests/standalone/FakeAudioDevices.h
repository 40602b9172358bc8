#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "standalone/StandalonePluginHolder.h"

// Audio devices that need no sound card: a device type with several outputs,
// one of which never opens. A holder given fakeAudioDevices::install offers
// only these, so what opens is the same on every machine.
namespace fakeAudioDevices
{
    inline const juce::String typeName = "Fake Audio";
    inline const juce::String outputA = "Fake Out A", outputB = "Fake Out B", broken = "Broken Out";

    class Device final : public juce::AudioIODevice
    {
    public:
        explicit Device (const juce::String& name) : juce::AudioIODevice (name, fakeAudioDevices::typeName) {}
        ~Device() override { close(); }

        juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override { return { "In Left", "In Right" }; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
        int getDefaultBufferSize() override { return 512; }

        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int block) override
        {
            if (getName() == broken)
                return "this device never opens";

            inputs = ins;
            outputs = outs;
            sampleRate = rate > 0 ? rate : 44100.0;
            blockSize = block > 0 ? block : 512;
            opened = true;
            return {};
        }

        void close() override
        {
            stop();
            opened = false;
        }

        bool isOpen() override { return opened; }

        void start (juce::AudioIODeviceCallback* cb) override
        {
            if (cb != nullptr && opened)
            {
                cb->audioDeviceAboutToStart (this);
                callback = cb;
            }
        }

        void stop() override
        {
            if (auto* cb = std::exchange (callback, nullptr))
                cb->audioDeviceStopped();
        }

        bool isPlaying() override { return callback != nullptr; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return blockSize; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return outputs; }
        juce::BigInteger getActiveInputChannels() const override { return inputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        juce::AudioIODeviceCallback* callback = nullptr;
        juce::BigInteger inputs, outputs;
        double sampleRate = 44100.0;
        int blockSize = 512;
        bool opened = false;
    };

    class Type final : public juce::AudioIODeviceType
    {
    public:
        explicit Type (juce::StringArray outputNames = { outputA, outputB, broken })
            : juce::AudioIODeviceType (fakeAudioDevices::typeName), names (std::move (outputNames)) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            return wantInputNames ? juce::StringArray() : names;
        }
        int getDefaultDeviceIndex (bool forInput) const override { return forInput ? -1 : 0; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
        {
            return device == nullptr || asInput ? -1 : names.indexOf (device->getName());
        }
        bool hasSeparateInputsAndOutputs() const override { return true; }

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
        {
            return names.contains (outputName) ? new Device (outputName) : nullptr;
        }

    private:
        juce::StringArray names;
    };

    // The holder's device types: the fake outputs, in this order; the first is the default.
    inline StandalonePluginHolder::DeviceTypeSetup install (juce::StringArray outputNames = { outputA, outputB, broken })
    {
        return [outputNames] (juce::AudioDeviceManager& manager)
        {
            manager.addAudioDeviceType (std::make_unique<Type> (outputNames));
        };
    }

    inline juce::String currentDeviceName (juce::AudioDeviceManager& manager)
    {
        auto* device = manager.getCurrentAudioDevice();
        return device != nullptr ? device->getName() : juce::String();
    }

    // Makes the named output the manager's explicit choice.
    inline juce::String choose (juce::AudioDeviceManager& manager, const juce::String& output)
    {
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = output;
        setup.inputDeviceName = {};
        return manager.setAudioDeviceSetup (setup, true);
    }

    // The values in a properties file as they are on the disk now.
    inline juce::StringPairArray storedValues (const juce::File& file)
    {
        juce::StringPairArray values;

        if (auto doc = juce::parseXML (file))
            for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
                values.set (e->getStringAttribute ("name"),
                            e->getFirstChildElement() != nullptr
                                ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                : e->getStringAttribute ("val"));

        return values;
    }
}
