#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A small VST3 host written straight against the SDK's interfaces, as hosts
// that do not use JUCE are: it loads the built KaleonMulti.vst3, makes its
// component and its controller, connects them and is the controller's
// component handler.
//
// Like Ardour, it holds one plug-in lock, which is not recursive, around a
// preset load (its state calls to the component and the controller), and its
// restartComponent takes that lock too. A restart asked for from inside one
// of those calls, on the thread making it, would wait on itself for ever; it
// is recorded as an error instead. The thread that made the host is its UI
// thread, the only one the VST3 rules let call restartComponent: a call from
// any other thread is recorded as an error too, and then waits for the lock
// as Ardour's does.
//
//     StandInVst3Host host;
//     ASSERT_TRUE (host.error.isEmpty()) << host.error;
//     host.loadState (host.getState());
class StandInVst3Host : public Steinberg::Vst::IComponentHandler
{
public:
    StandInVst3Host();
    ~StandInVst3Host();

    // Empty when the plug-in was loaded, connected and handed this handler.
    juce::String error;

    std::optional<Steinberg::Vst::ParamID> parameterNamed (const juce::String& title) const;
    double valueOf (Steinberg::Vst::ParamID id) const;
    void setValue (Steinberg::Vst::ParamID id, double normalised);

    // The component's state, as a host saves it in a preset.
    juce::MemoryBlock getState();

    // Applies a preset as Ardour does: under the plug-in lock, the state to
    // the component and then to the controller.
    void loadState (const juce::MemoryBlock& state);

    // Each restartComponent call that got through, with the controller's value
    // of the watched parameter read back then, as a host reads the values on
    // kParamValuesChanged; and the number of loads that had returned by then.
    struct Restart { Steinberg::int32 flags; double watchedValue; int loadsReturned; };
    void watch (Steinberg::Vst::ParamID id) { watched = id; }
    std::vector<Restart> restarts() const;
    juce::StringArray errors() const;
    int loadsReturned() const { return numLoadsReturned; }

    // IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    // FUnknown: the host owns itself; the counts only answer the plug-in.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

private:
    bool load();

    // Runs one of the plug-in's state calls, the plug-in lock held, noting
    // which call holds it.
    void stateCall (const char* call, const std::function<void()>& body);

    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;

    std::mutex pluginLock;                 // Ardour's plug-in lock: not recursive
    std::atomic<std::thread::id> lockHolder {};
    std::atomic<const char*> callUnderLock { nullptr };
    std::atomic<int> numLoadsReturned { 0 };
    std::atomic<int> references { 1 };
    const std::thread::id uiThread = std::this_thread::get_id();
    std::optional<Steinberg::Vst::ParamID> watched;

    mutable std::mutex recordLock;
    std::vector<Restart> restartLog;
    juce::StringArray errorLog;

    JUCE_DECLARE_NON_COPYABLE (StandInVst3Host)
};
