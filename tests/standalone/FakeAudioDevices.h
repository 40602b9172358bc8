#pragma once

#include "standalone/StandalonePluginHolder.h"
#include "standalone/juce_AudioDeviceSelectorComponent1.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Audio device types and MIDI inputs made up for the standalone tests: the
// test machines have no sound card and no MIDI system.
namespace fakeAudioDevices
{
    struct DeviceSpec
    {
        juce::String name;
        bool opens = true;               // false: open() fails with "<name> is busy"
        bool controlPanel = false;
        bool panelReportsChange = false; // what its control panel answers when closed
        juce::StringArray inputChannels {};
    };

    // What happened to the devices of one type.
    struct DeviceLog
    {
        int opens = 0, closes = 0, controlPanelShows = 0;
        std::function<void()> whileControlPanelShows; // what the user does meanwhile
    };

    // A device that plays nothing but tells its callback it starts and stops,
    // as a real one does, so a player prepares the processor behind it.
    class FakeDevice final : public juce::AudioIODevice
    {
    public:
        FakeDevice (const DeviceSpec& s, const juce::String& typeName, DeviceLog& l)
            : juce::AudioIODevice (s.name, typeName), spec (s), log (l) {}
        ~FakeDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
        juce::StringArray getInputChannelNames() override { return spec.inputChannels; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
        int getDefaultBufferSize() override { return 512; }

        juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block) override
        {
            if (! spec.opens)
                return spec.name + " is busy";

            ++log.opens;
            activeInputs = inputs;
            activeOutputs = outputs;
            sampleRate = rate > 0 ? rate : 44100.0;
            blockSize = block > 0 ? block : 512;
            opened = true;
            return {};
        }

        void close() override
        {
            stop();
            if (opened)
                ++log.closes;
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
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }
        bool hasControlPanel() const override { return spec.controlPanel; }

        bool showControlPanel() override
        {
            ++log.controlPanelShows;
            auto reportsChange = spec.panelReportsChange; // this device may be gone afterwards
            if (log.whileControlPanelShows)
                log.whileControlPanelShows();
            return reportsChange;
        }

    private:
        DeviceSpec spec;
        DeviceLog& log;
        juce::AudioIODeviceCallback* callback = nullptr;
        juce::BigInteger activeInputs, activeOutputs;
        double sampleRate = 44100.0;
        int blockSize = 512;
        bool opened = false;
    };

    class FakeDeviceType final : public juce::AudioIODeviceType
    {
    public:
        FakeDeviceType (const juce::String& name, std::vector<DeviceSpec> devices, bool separate, DeviceLog& l)
            : juce::AudioIODeviceType (name), specs (std::move (devices)), separateInputsAndOutputs (separate), log (l) {}

        void scanForDevices() override {}

        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            juce::StringArray names;
            if (! wantInputNames || ! separateInputsAndOutputs)
                for (auto& s : specs)
                    names.add (s.name);
            return names;
        }

        int getDefaultDeviceIndex (bool forInput) const override
        {
            return forInput && separateInputsAndOutputs ? -1 : 0;
        }

        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
        {
            return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
        }

        bool hasSeparateInputsAndOutputs() const override { return separateInputsAndOutputs; }

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
        {
            const auto name = outputName.isNotEmpty() ? outputName : inputName;
            for (auto& s : specs)
                if (s.name == name)
                    return new FakeDevice (s, getTypeName(), log);
            return nullptr;
        }

    private:
        std::vector<DeviceSpec> specs;
        bool separateInputsAndOutputs;
        DeviceLog& log;
    };

    //==============================================================================
    // The application's devices: one type with several stereo outputs, one of
    // which never opens. A holder given install() offers only these, so what
    // opens is the same on every machine.
    inline const juce::String typeName = "Fake Audio";
    inline const juce::String outputA = "Fake Out A", outputB = "Fake Out B", broken = "Broken Out";

    // The holder's device types: the named outputs, in this order; the first
    // is the default. The log lives as long as the program.
    inline StandalonePluginHolder::DeviceTypeSetup install (juce::StringArray outputNames = { outputA, outputB, broken })
    {
        return [outputNames] (juce::AudioDeviceManager& manager)
        {
            static DeviceLog log;
            std::vector<DeviceSpec> specs;
            for (auto& name : outputNames)
                specs.push_back ({ name, name != broken, false, false, { "In Left", "In Right" } });
            manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (typeName, std::move (specs), true, log));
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

    //==============================================================================
    // The settings dialog's devices.

    // Three outputs of which the second has a control panel that reports a
    // change and the third cannot be opened.
    inline std::vector<DeviceSpec> threeOutputs()
    {
        return { { "Studio Out", true, false, false },
                 { "Desk Interface", true, true, true },
                 { "Busy Card", false, false, false } };
    }

    // A device manager holding the given types, with the first type's first
    // device open (when it opens).
    struct Rig
    {
        void addType (const juce::String& name, std::vector<DeviceSpec> devices, bool separate = true)
        {
            manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (name, std::move (devices), separate, log));
        }

        void start()
        {
            const auto first = manager.getAvailableDeviceTypes().getFirst()->getTypeName();
            manager.setCurrentAudioDeviceType (first, true);
        }

        DeviceLog log;
        juce::AudioDeviceManager manager;
    };

    // No MIDI inputs at all.
    inline AudioDeviceSelectorComponent1::MidiInputAccess noMidiInputs()
    {
        return { [] { return juce::Array<juce::MidiDeviceInfo>(); },
                 [] (const juce::String&) { return false; },
                 [] (const juce::String&, bool) {} };
    }

    // MIDI inputs that the dialog lists, and their enabled state kept here in
    // place of opened devices; each switch makes the device manager broadcast
    // a change, as it does for a real input.
    struct FakeMidiInputs
    {
        explicit FakeMidiInputs (juce::AudioDeviceManager& m, int count) : manager (m)
        {
            for (int i = 0; i < count; ++i)
                devices.add (juce::MidiDeviceInfo ("Keyboard " + juce::String (i + 1), "seq:" + juce::String (20 + i)));
        }

        AudioDeviceSelectorComponent1::MidiInputAccess access()
        {
            return { [this] { return devices; },
                     [this] (const juce::String& id) { return enabled.count (id) > 0; },
                     [this] (const juce::String& id, bool on)
                     {
                         if (on)
                             enabled.insert (id);
                         else
                             enabled.erase (id);
                         manager.sendChangeMessage();
                     } };
        }

        juce::AudioDeviceManager& manager;
        juce::Array<juce::MidiDeviceInfo> devices;
        std::set<juce::String> enabled;
    };
}
