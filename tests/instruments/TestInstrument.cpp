// A small VST 2 instrument for the tests, written against the free VST 2 header
// alone (no JUCE inside). One binary serves every product name: a copy takes its
// product name from its own file name and behaves after it, so the tests can
// install it as "Tarvel.so", "Thudra2.so" and so on. TestInstrumentProtocol.h
// describes the behaviour, the state chunk and the report it keeps of what it
// received.
//
// Built a second time with KALEON_TEST_INSTRUMENT_FAILS=1, its entry point gives
// up and returns no effect, like an instrument that cannot start.

#include <pluginterfaces/vst2.x/aeffectx.h>

#include "TestInstrumentProtocol.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// Last: Xlib defines macros (None, True, Status ...) that nothing above may see.
#include <X11/Xlib.h>

#ifndef KALEON_TEST_INSTRUMENT_FAILS
 #define KALEON_TEST_INSTRUMENT_FAILS 0
#endif

namespace
{
namespace Protocol = TestInstrumentProtocol;

static_assert (Protocol::kVendorSpecificOpcode == effVendorSpecific, "vendor-specific opcode");

constexpr bool kEntryPointFails = KALEON_TEST_INSTRUMENT_FAILS != 0;

// Hosts size their text buffers differently; JUCE offers 256 bytes, the old
// limits are far lower. Names are cut at this many characters.
constexpr size_t kMaxNameLength = 63;
constexpr size_t kMaxProgramNameLength = 24;
// Names given whole through kSetProgramNameRequest go past the old limit, as
// many instruments write them; JUCE's buffers for them hold 256 bytes.
constexpr size_t kMaxWrittenProgramNameLength = 255;
constexpr double kTwoPi = 6.283185307179586476925286766559;

const char anchorInThisFile = 0;

// The file this copy was loaded from, without folder and ".so".
std::string productNameOfThisCopy()
{
    Dl_info info {};

    if (dladdr (&anchorInThisFile, &info) == 0 || info.dli_fname == nullptr)
        return {};

    std::string name (info.dli_fname);

    if (const auto slash = name.find_last_of ('/'); slash != std::string::npos)
        name.erase (0, slash + 1);

    if (name.size() > 3 && name.compare (name.size() - 3, 3, ".so") == 0)
        name.erase (name.size() - 3);

    return name;
}

void copyText (void* destination, const std::string& text, size_t maxLength)
{
    if (destination == nullptr)
        return;

    auto* out = static_cast<char*> (destination);
    const auto length = std::min (text.size(), maxLength);
    text.copy (out, length);
    out[length] = 0;
}

// The editor: a plain X window inside the one the host hands over, on a display
// connection of its own. The server fills it with its background colour, so it
// shows on screen without an event loop here; a test or a screenshot sees a
// green rectangle of the editor's size.
class EditorWindow
{
public:
    EditorWindow() = default;
    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;
    ~EditorWindow() { close(); }

    bool open (void* parentHandle, unsigned int width, unsigned int height)
    {
        close();

        if (parentHandle == nullptr)
            return false;

        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        const auto parent = static_cast<Window> (reinterpret_cast<uintptr_t> (parentHandle));
        window = XCreateSimpleWindow (display, parent, 0, 0, width, height, 0, 0, kBackground);
        XMapWindow (display, window);

        // The host looks for our window among its window's children as soon as
        // this call returns, through a connection of its own.
        XSync (display, False);
        return true;
    }

    void close()
    {
        if (display == nullptr)
            return;

        if (window != 0)
            XDestroyWindow (display, window);

        XCloseDisplay (display);
        display = nullptr;
        window = 0;
    }

private:
    static constexpr unsigned long kBackground = 0x2e8b57; // on a 24-bit visual: sea green

    Display* display = nullptr;
    Window window = 0;
};

// What a toolkit brought in by an editor installs: a handler of its own for
// every X error in the process (a real one ends the process; this one only
// counts, so a test sees whether it is still in place).
int toolkitXErrors = 0;
int toolkitXErrorHandler (Display*, XErrorEvent*)
{
    ++toolkitXErrors;
    return 0;
}

// The handler that was in place before ours, put back when an instance goes
// while ours is still installed: a host may unload this binary afterwards,
// and a handler left pointing into it would crash the next X error.
XErrorHandler handlerBeforeToolkit = nullptr;
bool tookOverXErrors = false;

void takeOverXErrors()
{
    const auto previous = XSetErrorHandler (toolkitXErrorHandler);
    if (previous != toolkitXErrorHandler)
        handlerBeforeToolkit = previous;
    tookOverXErrors = true;
}

void giveBackXErrors()
{
    if (! tookOverXErrors)
        return;

    // Only our own handler is replaced; one the host has put back stays.
    const auto current = XSetErrorHandler (handlerBeforeToolkit);
    if (current != toolkitXErrorHandler)
        XSetErrorHandler (current);
    tookOverXErrors = false;
}

// Instances this copy of the binary has made since it was loaded.
int instancesMade = 0;

class Instrument
{
public:
    explicit Instrument (std::string productName)
        : product (std::move (productName)),
          hasEditor (Protocol::hasEditorFor (product)),
          textInBytes (Protocol::textInBytesFor (product))
    {
        ++instancesMade;
        const auto numParameters = Protocol::numParametersFor (product);

        for (int i = 0; i < numParameters; ++i)
            parameters.push_back (Protocol::defaultParameterValue (i));

        for (int i = 0; i < Protocol::kNumPrograms; ++i)
            programNames.push_back (Protocol::defaultProgramName (i));

        pending.reserve (4096);

        effect.magic = kEffectMagic;
        effect.dispatcher = dispatchProc;
        effect.process = processAccumulatingProc;
        effect.setParameter = setParameterProc;
        effect.getParameter = getParameterProc;
        effect.numPrograms = Protocol::numProgramsFor (product);
        effect.numParams = numParameters;
        effect.numInputs = 0;
        effect.numOutputs = Protocol::kNumOutputs;
        effect.flags = effFlagsIsSynth | effFlagsCanReplacing | effFlagsCanDoubleReplacing
                     | (Protocol::keepsStateInChunkFor (product) ? effFlagsProgramChunks : 0)
                     | (hasEditor ? effFlagsHasEditor : 0);
        effect.object = this;
        effect.uniqueID = Protocol::uniqueIdFor (product);
        effect.version = Protocol::kVendorVersion;
        effect.processReplacing = processReplacingProc;
        effect.processDoubleReplacing = processDoubleReplacingProc;

        editorRect.top = 0;
        editorRect.left = 0;
        editorRect.bottom = static_cast<short> (Protocol::kEditorHeight);
        editorRect.right = static_cast<short> (Protocol::kEditorWidth);
    }

    AEffect effect {};

private:
    //==============================================================================
    static Instrument& of (AEffect* e)    { return *static_cast<Instrument*> (e->object); }

    static VstIntPtr dispatchProc (AEffect* e, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        if (opcode == effClose)
        {
            giveBackXErrors();
            delete &of (e);
            return 0;
        }

        auto& self = of (e);
        const std::lock_guard<std::mutex> lock (self.mutex);
        return self.dispatch (opcode, index, value, ptr, opt);
    }

    static void setParameterProc (AEffect* e, int index, float value)
    {
        auto& self = of (e);
        const std::lock_guard<std::mutex> lock (self.mutex);

        if (self.isParameter (index))
            self.parameters[static_cast<size_t> (index)] = std::clamp (value, 0.0f, 1.0f);
    }

    static float getParameterProc (AEffect* e, int index)
    {
        auto& self = of (e);
        const std::lock_guard<std::mutex> lock (self.mutex);
        return self.isParameter (index) ? self.parameters[static_cast<size_t> (index)] : 0.0f;
    }

    static void processReplacingProc (AEffect* e, float**, float** outputs, int frames)
    {
        of (e).process (outputs, frames, false);
    }

    static void processDoubleReplacingProc (AEffect* e, double**, double** outputs, int frames)
    {
        of (e).process (outputs, frames, false);
    }

    static void processAccumulatingProc (AEffect* e, float**, float** outputs, int frames)
    {
        of (e).process (outputs, frames, true);
    }

    //==============================================================================
    VstIntPtr dispatch (int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        switch (opcode)
        {
            case effOpen:
            case effIdentify:
            case effStartProcess:
            case effStopProcess:
            case effEditIdle:
                return 0;

            case effSetProgram:
                if (value >= 0 && value < Protocol::kNumPrograms)
                    program = static_cast<int> (value);
                return 0;

            case effGetProgram:
                return program;

            case effSetProgramName:
                if (ptr != nullptr)
                    programNames[static_cast<size_t> (program)] = std::string (static_cast<const char*> (ptr))
                                                                      .substr (0, kMaxProgramNameLength);
                return 0;

            case effGetProgramName:
                copyText (ptr, programNames[static_cast<size_t> (program)], kMaxWrittenProgramNameLength);
                return 0;

            case effGetProgramNameIndexed:
                if (index < 0 || index >= Protocol::kNumPrograms)
                    return 0;
                copyText (ptr, programNames[static_cast<size_t> (index)], kMaxWrittenProgramNameLength);
                return 1;

            case effGetParamLabel:
                copyText (ptr, {}, 0);
                return 0;

            case effGetParamDisplay:
                if (isParameter (index) && ptr != nullptr)
                    std::snprintf (static_cast<char*> (ptr), kVstMaxParamStrLen, "%.3f",
                                   static_cast<double> (parameters[static_cast<size_t> (index)]));
                return 0;

            case effGetParamName:
                if (index == 0 && textInBytes != nullptr)
                    copyText (ptr, textInBytes, kMaxNameLength);
                else
                    copyText (ptr, isParameter (index) ? Protocol::parameterNameFor (index) : std::string(), kMaxNameLength);
                return 0;

            case effCanBeAutomated:
                return isParameter (index) ? 1 : 0;

            case effString2Parameter:
                if (! isParameter (index))
                    return 0;
                if (ptr != nullptr)
                    parameters[static_cast<size_t> (index)]
                        = std::clamp (std::strtof (static_cast<const char*> (ptr), nullptr), 0.0f, 1.0f);
                return 1;

            case effSetSampleRate:
                if (opt > 0.0f)
                    sampleRate = static_cast<double> (opt);
                return 0;

            case effSetBlockSize:
                blockSize = static_cast<int> (value);
                return 0;

            case effMainsChanged:
                if (value == 0)
                    silence();
                return 0;

            case effEditGetRect:
                if (! hasEditor || ptr == nullptr)
                    return 0;
                if (Protocol::takesOverXErrorsFor (product))
                    takeOverXErrors();
                *static_cast<ERect**> (ptr) = &editorRect;
                return 1;

            case effEditOpen:
                if (! hasEditor)
                    return 0;
                if (Protocol::takesOverXErrorsFor (product))
                    takeOverXErrors();
                editorWindow.open (ptr, Protocol::kEditorWidth, Protocol::kEditorHeight);
                editorOpen = true;
                return 1;

            case effEditClose:
                if (! hasEditor)
                    return 0;
                editorWindow.close();
                editorOpen = false;
                return 1;

            case effGetChunk:
                return getChunk (ptr);

            case effSetChunk:
                return setChunk (ptr, value);

            case effProcessEvents:
                receive (static_cast<const VstEvents*> (ptr));
                return 1;

            case effGetPlugCategory:
                return kPlugCategSynth;

            case effSetSpeakerArrangement:
                return takeArrangement (reinterpret_cast<const VstSpeakerArrangement*> (value),
                                        static_cast<const VstSpeakerArrangement*> (ptr));

            case effGetEffectName:
                copyText (ptr, textInBytes != nullptr ? textInBytes : Protocol::descriptiveNameFor (product), kMaxNameLength);
                return 1;

            case effGetVendorString:
                copyText (ptr, textInBytes != nullptr ? textInBytes : Protocol::kVendorName, kMaxNameLength);
                return 1;

            case effGetProductString:
                copyText (ptr, product, kMaxNameLength);
                return 1;

            case effGetVendorVersion:
                return Protocol::kVendorVersion;

            case effVendorSpecific:
                return vendorRequest (index, value, ptr);

            case effCanDo:
                return canDo (static_cast<const char*> (ptr));

            case effGetVstVersion:
                return kVstVersion;

            case effSetProcessPrecision:
                return 1;

            case effGetCurrentMidiProgram:
                return -1;

            // The pin properties are left unanswered on purpose: the free header
            // does not know the values of the pin flags (it declares them 0), so
            // a host built on it would take each answered output for a mono bus
            // of its own. Unanswered, JUCE makes one stereo bus of both outputs.
            case effGetInputProperties:
            case effGetOutputProperties:
            default:
                return 0;
        }
    }

    bool isParameter (int index) const    { return index >= 0 && index < static_cast<int> (parameters.size()); }

    static VstIntPtr canDo (const char* what)
    {
        if (what == nullptr)
            return 0;

        const std::string text (what);
        return (text == "receiveVstEvents" || text == "receiveVstMidiEvent") ? 1 : 0;
    }

    //==============================================================================
    Protocol::Report makeReport() const
    {
        Protocol::Report r = counters;
        r.editorOpen = editorOpen;
        r.sampleRate = static_cast<int32_t> (std::lround (sampleRate));
        r.blockSize = blockSize;
        r.arrangementChannels = arrangementChannels;
        r.arrangementType = arrangementType;
        r.firstSpeakerType = firstSpeakerType;
        r.secondSpeakerType = secondSpeakerType;

        const auto logged = std::min (counters.eventsReceived, Protocol::kMidiLogLength);

        for (int i = 0; i < logged; ++i)
        {
            const auto slot = (counters.eventsReceived - logged + i) % Protocol::kMidiLogLength;
            r.events.push_back (midiLog[static_cast<size_t> (slot)]);
        }

        return r;
    }

    VstIntPtr getChunk (void* ptr)
    {
        Protocol::State state;
        state.program = program;
        state.parameters = parameters;

        if (Protocol::keepsStateAsTextFor (product))
        {
            const auto text = Protocol::encodeStateAsText (state);
            chunk.assign (text.begin(), text.end());

            if (ptr != nullptr)
                *static_cast<void**> (ptr) = chunk.data();

            return static_cast<VstIntPtr> (chunk.size());
        }

        state.paddingLength = parameters.empty() ? 0 : Protocol::paddingLengthFor (parameters[0]);
        state.hasReport = true;
        state.report = makeReport();

        chunk = Protocol::encodeState (state);

        if (ptr != nullptr)
            *static_cast<void**> (ptr) = chunk.data();

        return static_cast<VstIntPtr> (chunk.size());
    }

    VstIntPtr setChunk (const void* data, VstIntPtr size)
    {
        Protocol::State state;

        bool decoded = false;

        if (Protocol::keepsStateAsTextFor (product))
        {
            // Read as C text: the size handed over is not looked at.
            const std::string text (static_cast<const char*> (data), std::strlen (static_cast<const char*> (data)));
            decoded = Protocol::decodeStateAsText (text, parameters.size(), state);
        }
        else
        {
            decoded = size > 0 && Protocol::decodeState (static_cast<const uint8_t*> (data), static_cast<size_t> (size), state)
                       && state.parameters.size() == parameters.size();
        }

        if (! decoded)
        {
            ++counters.chunksRefused;
            return 0;
        }

        parameters = state.parameters;
        program = state.program;
        ++counters.chunksAccepted;
        return 1;
    }

    VstIntPtr vendorRequest (int request, VstIntPtr value, void* ptr)
    {
        if (request == Protocol::kReportRequest)
        {
            reportBytes.clear();
            Protocol::appendReport (reportBytes, makeReport());

            if (ptr != nullptr)
                *static_cast<const void**> (ptr) = reportBytes.data();

            return static_cast<VstIntPtr> (reportBytes.size());
        }

        if (request == Protocol::kClearReportRequest)
        {
            counters = {};
            return 1;
        }

        if (request == Protocol::kInstancesMadeRequest)
            return instancesMade;

        if (request == Protocol::kSetProgramNameRequest)
        {
            if (ptr == nullptr || value < 0 || value >= Protocol::kNumPrograms)
                return 0;

            programNames[static_cast<size_t> (value)] = std::string (static_cast<const char*> (ptr))
                                                            .substr (0, kMaxWrittenProgramNameLength);
            return 1;
        }

        return 0;
    }

    VstIntPtr takeArrangement (const VstSpeakerArrangement* in, const VstSpeakerArrangement* out)
    {
        if (out == nullptr)
            return 0;

        arrangementChannels = out->numChannels;
        arrangementType = out->type;
        // Reading the speakers proves that the host's arrangement really holds them.
        firstSpeakerType = out->numChannels > 0 ? out->speakers[0].type : -1;
        secondSpeakerType = out->numChannels > 1 ? out->speakers[1].type : -1;

        const bool noInputs = in == nullptr || in->numChannels == 0;
        return (noInputs && out->numChannels >= 1 && out->numChannels <= Protocol::kNumOutputs) ? 1 : 0;
    }

    //==============================================================================
    struct Pending
    {
        uint8_t status, data1, data2;
        int position;
    };

    void receive (const VstEvents* events)
    {
        if (events == nullptr)
            return;

        for (int i = 0; i < events->numEvents; ++i)
        {
            const auto* event = events->events[i];

            if (event == nullptr)
                continue;

            Protocol::LoggedEvent logged;
            logged.samplePosition = event->deltaFrames;
            logged.block = counters.processCalls;

            if (event->type == kVstMidiType)
            {
                // Bytes past the message's own length are whatever the host's
                // event held before (JUCE reuses its events), so they are dropped.
                const auto* midi = reinterpret_cast<const VstMidiEvent*> (event);
                const auto length = messageLength (midi->midiData[0]);
                logged.status = midi->midiData[0];
                logged.data1 = length > 1 ? midi->midiData[1] : 0;
                logged.data2 = length > 2 ? midi->midiData[2] : 0;
                pending.push_back ({ logged.status, logged.data1, logged.data2, event->deltaFrames });
            }
            else if (event->type == kVstSysExType)
            {
                logged.status = 0xf0;
            }
            else
            {
                continue;
            }

            midiLog[static_cast<size_t> (counters.eventsReceived % Protocol::kMidiLogLength)] = logged;
            ++counters.eventsReceived;
        }
    }

    static int messageLength (uint8_t status)
    {
        switch (status & 0xf0)
        {
            case 0xc0:
            case 0xd0:
                return 2;
            case 0xf0:
                return (status == 0xf1 || status == 0xf3) ? 2 : (status == 0xf2 ? 3 : 1);
            default:
                return 3;
        }
    }

    void apply (const Pending& event)
    {
        const auto type = event.status & 0xf0;

        if (type == 0x90 && event.data2 > 0)
        {
            if (note < 0)
                phase = 0.0;

            note = event.data1;
            amplitude = event.data2 / 127.0;
        }
        else if ((type == 0x80 || type == 0x90) && event.data1 == note)
        {
            silence();
        }
        else if (type == 0xb0 && (event.data1 == 123 || event.data1 == 120))
        {
            silence();
        }
    }

    void silence()
    {
        note = -1;
        phase = 0.0;
    }

    template <typename Sample>
    void render (Sample** outputs, int from, int to, bool accumulate)
    {
        const auto increment = note >= 0 ? kTwoPi * Protocol::noteFrequency (note) / sampleRate : 0.0;

        for (int i = from; i < to; ++i)
        {
            const auto value = note >= 0 ? static_cast<Sample> (amplitude * std::sin (phase)) : Sample (0);

            for (int ch = 0; ch < Protocol::kNumOutputs; ++ch)
                if (outputs[ch] != nullptr)
                    outputs[ch][i] = accumulate ? outputs[ch][i] + value : value;

            if (note >= 0)
            {
                phase += increment;

                if (phase >= kTwoPi)
                    phase -= kTwoPi;
            }
        }
    }

    template <typename Sample>
    void process (Sample** outputs, int frames, bool accumulate)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (outputs != nullptr && frames > 0)
        {
            int position = 0;

            for (const auto& event : pending)
            {
                const auto at = std::clamp (event.position, position, frames);
                render (outputs, position, at, accumulate);
                position = at;
                apply (event);
            }

            render (outputs, position, frames, accumulate);
        }

        pending.clear();
        ++counters.processCalls;
    }

    //==============================================================================
    const std::string product;
    const bool hasEditor;
    const char* const textInBytes;

    std::mutex mutex;
    std::vector<float> parameters;
    std::vector<std::string> programNames;
    int program = 0;

    double sampleRate = 44100.0;
    int blockSize = 512;
    bool editorOpen = false;
    ERect editorRect {};
    EditorWindow editorWindow;
    int arrangementChannels = -1, arrangementType = -1, firstSpeakerType = -1, secondSpeakerType = -1;

    std::vector<Pending> pending;
    int note = -1;
    double amplitude = 0.0, phase = 0.0;

    Protocol::Report counters;      // only the counting fields are used
    std::array<Protocol::LoggedEvent, Protocol::kMidiLogLength> midiLog {};

    std::vector<uint8_t> chunk, reportBytes;
};

AEffect* createInstrument (audioMasterCallback host)
{
    if (host == nullptr || host (nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;

    auto* instrument = new (std::nothrow) Instrument (productNameOfThisCopy());
    return instrument != nullptr ? &instrument->effect : nullptr;
}
} // namespace

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback host)
{
    return kEntryPointFails ? nullptr : createInstrument (host);
}
