/*
 * Loads the built plug-in library, creates its component and edit controller through the factory,
 * joins the two and then acts as their host. The constructor does the whole set-up and leaves a
 * message in error when a step fails; calls that reach into the plug-in need it empty, except
 * parameterNamed. loadState notes its thread while it holds pluginLock, and restartComponent
 * compares its caller with that note before locking. Both logs sit behind their own recordLock,
 * and the destructor undoes the set-up in reverse.
 */
#include "plugin/StandInVst3Host.h"

#include "plugin/HostedKaleonMulti.h"

#include <dlfcn.h>

using namespace Steinberg;

namespace
{
// The pointer handed back carries a reference added by queryInterface, so the caller has to
// release it; a null object or a refused interface gives null.
template <typename Interface>
Interface* queried (FUnknown* object)
{
    Interface* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, (void**) &result) != kResultOk)
        return nullptr;
    return result;
}
} // namespace

StandInVst3Host::StandInVst3Host()
{
    // Each failing return in load sets its own message, so this text shows up only if one is added
    // without.
    if (! load() && error.isEmpty())
        error = "the plug-in could not be set up";
}

bool StandInVst3Host::load()
{
    const auto binary = HostedKaleonMulti::bundle().getChildFile ("Contents/x86_64-linux/KaleonMulti.so");

    // Kept loaded for the life of the process, as Linux hosts keep their
    // plug-ins' libraries.
    library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        error = "dlopen: " + juce::String (dlerror());
        return false;
    }

    using ModuleEntry = bool (*) (void*);
    using GetPluginFactory = IPluginFactory* (PLUGIN_API*) ();
    auto moduleEntry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetPluginFactory> (dlsym (library, "GetPluginFactory"));

    // The order matters: getFactory is called only after ModuleEntry has answered true. A factory
    // that is not null therefore proves the module was entered, and the destructor relies on this
    // before it calls ModuleExit.
    if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (library)
        || (factory = getFactory()) == nullptr)
    {
        error = "the library has no working VST3 entry";
        return false;
    }

    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
    {
        error = "no audio component";
        return false;
    }

    TUID controllerClass {};
    if (component->getControllerClassId (controllerClass) != kResultOk
        || factory->createInstance (controllerClass, Vst::IEditController::iid, (void**) &controller) != kResultOk
        || controller == nullptr || controller->initialize (nullptr) != kResultOk)
    {
        error = "no edit controller";
        return false;
    }

    // Both are stored before the test, so that when only one is found the destructor still
    // releases it.
    componentPoint = queried<Vst::IConnectionPoint> (component);
    controllerPoint = queried<Vst::IConnectionPoint> (controller);
    if (componentPoint == nullptr || controllerPoint == nullptr)
    {
        error = "the component and the controller cannot be connected";
        return false;
    }

    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);
    controller->setComponentHandler (this);
    return true;
}

StandInVst3Host::~StandInVst3Host()
{
    // Goes first, so that the controller cannot call back into a host that is being destroyed.
    if (controller != nullptr)
        controller->setComponentHandler (nullptr);

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    for (auto* point : { componentPoint, controllerPoint })
        if (point != nullptr)
            point->release();

    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }

    if (factory != nullptr)
    {
        factory->release();

        using ModuleExit = bool (*)();
        if (auto moduleExit = reinterpret_cast<ModuleExit> (dlsym (library, "ModuleExit")))
            moduleExit();
    }
}

std::optional<Vst::ParamID> StandInVst3Host::parameterNamed (const juce::String& title) const
{
    for (int32 i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk
            && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
            return info.id;
    }

    return std::nullopt;
}

double StandInVst3Host::valueOf (Vst::ParamID id) const
{
    return controller->getParamNormalized (id);
}

void StandInVst3Host::setValue (Vst::ParamID id, double normalised)
{
    // Only the controller is told. A getState that follows reads the component, so it shows the
    // new value only when the plug-in itself carries it across.
    controller->setParamNormalized (id, normalised);
}

juce::MemoryBlock StandInVst3Host::getState()
{
    MemoryStream stream;
    if (component->getState (&stream) != kResultOk)
        return {};
    return { stream.getData(), (size_t) stream.getSize() };
}

void StandInVst3Host::loadState (const juce::MemoryBlock& state)
{
    MemoryStream stream (const_cast<void*> (state.getData()), (TSize) state.getSize());

    {
        const std::lock_guard<std::mutex> locked (pluginLock);
        lockHolder = std::this_thread::get_id();

        stateCall ("setState", [&]
        {
            stream.seek (0, IBStream::kIBSeekSet, nullptr);
            component->setState (&stream);
        });

        // The component's read has moved the stream's position, so it is set back to 0 again;
        // otherwise the controller would start where the component stopped.
        stateCall ("setComponentState", [&]
        {
            stream.seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (&stream);
        });

        // Cleared while the lock is still held, or a later restart on this thread would be
        // mistaken for one made inside the load.
        lockHolder = std::thread::id();
    }

    ++numLoadsReturned;
}

void StandInVst3Host::stateCall (const char* call, const std::function<void()>& body)
{
    callUnderLock = call;
    body();
    callUnderLock = nullptr;
}

tresult PLUGIN_API StandInVst3Host::restartComponent (int32 flags)
{
    // Needs no lock: only this thread ever stores its own id here, so the answer cannot change
    // under it. The test must come before pluginLock is taken, since locking a std::mutex twice on
    // one thread is undefined.
    if (lockHolder.load() == std::this_thread::get_id())
    {
        const std::lock_guard<std::mutex> record (recordLock);
        const char* call = callUnderLock;
        errorLog.add ("restartComponent (" + juce::String (flags) + ") was called inside "
                      + juce::String (call != nullptr ? call : "a state call")
                      + " on the same thread, under the host's plug-in lock");
        return kResultFalse;
    }

    if (std::this_thread::get_id() != uiThread)
    {
        const std::lock_guard<std::mutex> record (recordLock);
        errorLog.add ("restartComponent (" + juce::String (flags) + ") was called on a thread that is not the host's UI thread");
    }

    const std::lock_guard<std::mutex> locked (pluginLock);
    const auto value = watched.has_value() ? controller->getParamNormalized (*watched) : 0.0;
    // Taken after pluginLock and after the call to the controller. No method takes pluginLock
    // while it holds recordLock, so the two cannot deadlock.
    const std::lock_guard<std::mutex> record (recordLock);
    restartLog.push_back ({ flags, value, numLoadsReturned.load() });
    return kResultOk;
}

std::vector<StandInVst3Host::Restart> StandInVst3Host::restarts() const
{
    const std::lock_guard<std::mutex> record (recordLock);
    return restartLog;
}

juce::StringArray StandInVst3Host::errors() const
{
    const std::lock_guard<std::mutex> record (recordLock);
    return errorLog;
}

tresult PLUGIN_API StandInVst3Host::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid))
    {
        addRef();
        *object = static_cast<Vst::IComponentHandler*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}
