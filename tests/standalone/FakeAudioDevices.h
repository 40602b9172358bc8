#pragma once

#include "standalone/juce_AudioDeviceSelectorComponent1.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

// Audio device types and MIDI inputs made up for the settings dialog's tests:
// the test machines have no sound card and no MIDI system.
namespace fakeAudioDevices
{
    struct DeviceSpec
    {
        juce::String name;
        bool opens = true;               // false: open() fails with "<name> is busy"
        bool controlPanel = false;
        bool panelReportsChange = false; // what its control panel answers when closed
    };

    // What happened to the devices of one type.
    struct DeviceLog
    {
        int opens = 0, closes = 0, controlPanelShows = 0;
        std::function<void()> whileControlPanelShows; // what the user does meanwhile
    };

    class FakeDevice final : public juce::AudioIODevice
    {
    public:
        FakeDevice (const DeviceSpec& s, const juce::String& typeName, DeviceLog& l)
            : juce::AudioIODevice (s.name, typeName), spec (s), log (l) {}
        ~FakeDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
        int getDefaultBufferSize() override { return 512; }

        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
        {
            if (! spec.opens)
                return spec.name + " is busy";

            ++log.opens;
            activeOutputs = outputs;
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
        void start (juce::AudioIODeviceCallback*) override { playing = true; }
        void stop() override { playing = false; }
        bool isPlaying() override { return playing; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 512; }
        double getCurrentSampleRate() override { return 44100.0; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override { return {}; }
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
        juce::BigInteger activeOutputs;
        bool opened = false, playing = false;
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

        int getDefaultDeviceIndex (bool) const override { return 0; }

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
