# KaleonSources: the engine and editor sources, compiled once.
# KaleonJuceModules: the JUCE modules, compiled once. KaleonCore joins the two
# for the application, the tests, the tools and the benchmarks; the plug-in
# (cmake/KaleonMulti.cmake) links the same objects around its wrapper.

include("${CMAKE_CURRENT_LIST_DIR}/KaleonJuce.cmake")
find_package(PkgConfig REQUIRED)
# Debian's JUCE decodes images with the system libraries, so whoever links the
# modules links these as well.
pkg_check_modules(KALEON_SYSTEM_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)

set(KALEON_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
    juce_dsp)

# Settings shared by every target that compiles JUCE code.
set(KALEON_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The plug-in's host test hosts the plug-in through JUCE's VST3 format.
    # The engine asks for VST 2 instruments alone, by format name, so hosting
    # VST3 as well changes nothing it loads; with it, one build of the modules
    # serves every target, and JUCE's VST3 wrapper then takes the SDK's
    # definitions from the hosting code instead of compiling its own.
    JUCE_PLUGINHOST_VST3=1)

# The VST 2 headers that JUCE's VST host and our test instruments include:
# a small bridge over Debian's free "fst" header. That header prints reminders
# to its own authors through #warning; they say nothing about this project.
add_library(KaleonVst2Headers INTERFACE)
target_include_directories(KaleonVst2Headers INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../platform/vst2")
target_compile_options(KaleonVst2Headers INTERFACE -Wno-cpp)

# The warnings every unit of our own is compiled with: the engine, the
# applications, the tests, the tools, the benchmarks and the fuzz targets.
# JUCE's modules and its plug-in wrapper are compiled without them.
function(kaleon_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

set(KALEON_SOURCE_FOLDERS platform params processor layers dsp widgets editor layerui plugin)
set(KALEON_CORE_SOURCES)
foreach(folder IN LISTS KALEON_SOURCE_FOLDERS)
    file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../${folder}/*.cpp")
    list(APPEND KALEON_CORE_SOURCES ${_sources})
endforeach()
# The plug-in's entry point belongs to the plug-in alone.
list(FILTER KALEON_CORE_SOURCES EXCLUDE REGEX "/plugin/PluginEntry\\.cpp$")

set(_kaleon_module_definitions)
foreach(module IN LISTS KALEON_JUCE_MODULES)
    list(APPEND _kaleon_module_definitions JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# The settings and include folder of JUCE, the same for every unit that
# includes it: the modules, our sources and the plug-in's wrapper.
add_library(KaleonJuceSettings INTERFACE)
target_compile_definitions(KaleonJuceSettings INTERFACE
    ${KALEON_JUCE_DEFINITIONS} ${_kaleon_module_definitions}
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
# A system folder, so that JUCE's headers do not warn inside our units.
target_include_directories(KaleonJuceSettings SYSTEM INTERFACE "${JUCE_MODULES_DIR}")

# Position-independent, because the plug-in is a shared object.
add_library(KaleonSources OBJECT ${KALEON_CORE_SOURCES})
set_target_properties(KaleonSources PROPERTIES POSITION_INDEPENDENT_CODE ON)
set(KaleonImagesTarget KaleonSources)
include("${CMAKE_CURRENT_LIST_DIR}/KaleonImages.cmake")
target_compile_features(KaleonSources PUBLIC cxx_std_17)
# The effects' fast block paths and their one-sample forms must round alike;
# a fused multiply-add (where a build enables FMA) would round differently.
target_compile_options(KaleonSources PRIVATE -ffp-contract=off)
# Whoever links these objects sees JUCE with the same settings as the modules.
target_link_libraries(KaleonSources PUBLIC KaleonJuceSettings)
target_include_directories(KaleonSources PUBLIC "${CMAKE_CURRENT_LIST_DIR}/..")
kaleon_warnings(KaleonSources)
target_link_libraries(KaleonSources PRIVATE KaleonVst2Headers)
# Most of a source's compile time goes on parsing JUCE's headers, the same for
# every file, so the sources are compiled eight to a unit, as the tests are.
# Files that share a unit share their anonymous namespaces too: a name a file
# keeps to itself must not be one another file of its folder keeps as well.
# The effect units include little of JUCE and share short names for their
# constants (tiny, feedbackLimit): they stay one to a unit.
set_target_properties(KaleonSources PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
set(_kaleon_dsp_sources ${KALEON_CORE_SOURCES})
list(FILTER _kaleon_dsp_sources INCLUDE REGEX "/dsp/[^/]*\\.cpp$")
# They include so little of JUCE that its precompiled headers (below) would
# only slow them down.
set_source_files_properties(${_kaleon_dsp_sources} TARGET_DIRECTORY KaleonSources
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
# Under the sanitizers the effects and equalisers are compiled at -O2 and,
# since no fuzz target reads its bytes through them, without the fuzzer's
# coverage. At -O1 with both sanitizers clang took two minutes and more over
# the equaliser's vector code alone, at -O2 well under one; and the sanitizer
# tests run the DSP for most of their time. They are also spared three of the
# undefined-behaviour checks, null, alignment and pointer-overflow: each puts a
# branch on every access to a delay line or comb history, which keeps clang from
# vectorising those loops (the clearing of a unit's lines included), and the
# last alone doubled the equaliser's compile time. AddressSanitizer still
# checks every one of those accesses against its line, and reports a null one.
if(KALEON_SANITIZE)
    set_property(SOURCE ${_kaleon_dsp_sources} TARGET_DIRECTORY KaleonSources
        APPEND PROPERTY COMPILE_OPTIONS -O2 -fno-sanitize=null,alignment,pointer-overflow
                                        $<$<BOOL:${KALEON_FUZZ}>:-fno-sanitize=fuzzer-no-link>)
endif()
# The X error guard and the display check ask JUCE's GUI header for the Xlib
# declarations, which it gives only to the first inclusion in a unit: they
# stay one to a unit, whatever files come before them in their folder.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/../platform/XErrorHandlerGuard.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/../platform/DisplayConnection.cpp"
    TARGET_DIRECTORY KaleonSources PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
# JUCE's headers, precompiled once for each target that compiles many units
# against them, this one and the test programs. A unit takes them before its
# own first line; the two that must include JUCE with a setting of their own,
# and the effect units, which include little of it, are compiled without.
set(KALEON_JUCE_PRECOMPILED_HEADERS
    <juce_audio_processors/juce_audio_processors.h> <juce_audio_utils/juce_audio_utils.h>
    <juce_gui_extra/juce_gui_extra.h>)
target_precompile_headers(KaleonSources PRIVATE ${KALEON_JUCE_PRECOMPILED_HEADERS})
# gcc's note on passing AVX vectors by value: the equaliser's and the reverb's
# vector helpers are inline, never called across compilers. gcc prints the note
# for a template's instantiation past the files' own pragmas, so it is turned
# off for the two files here.
set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/../dsp/TParaEQ.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/../dsp/TBasicReverb.cpp" TARGET_DIRECTORY KaleonSources
    APPEND PROPERTY COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>)
if(NOT KALEON_SANITIZE AND NOT KALEON_TSAN)
    target_link_libraries(KaleonSources PRIVATE juce::juce_recommended_config_flags)
endif()

# The modules, position-independent because the plug-in is a shared object.
# Their symbols stay visible: the real-time tests name the functions on a
# recorded stack from the executable's exported symbols, and the plug-in
# exports its entry points alone anyway (plugin/KaleonMulti.map). A static
# library: each target takes only the modules it uses, so the plug-in carries
# no audio device, audio file or DSP module.
add_library(KaleonJuceModules STATIC)
set_target_properties(KaleonJuceModules PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The modules are linked privately, so their sources are compiled into this
# library alone; the settings and include folder they need come with
# KaleonJuceSettings, so that every user sees the same configuration.
set(_kaleon_module_targets)
foreach(module IN LISTS KALEON_JUCE_MODULES)
    list(APPEND _kaleon_module_targets juce::${module})
endforeach()

target_link_libraries(KaleonJuceModules
    PRIVATE ${_kaleon_module_targets} KaleonVst2Headers
    PUBLIC KaleonJuceSettings PkgConfig::KALEON_SYSTEM_IMAGE_LIBS ${CMAKE_DL_LIBS})
# The files a JUCE module compiles (its headers are listed beside them), for
# options of their own inside KaleonJuceModules.
function(kaleon_juce_module_units module out_var)
    get_target_property(_units ${module} INTERFACE_SOURCES)
    list(FILTER _units INCLUDE REGEX "\\.(cpp|c)$")
    set(${out_var} ${_units} PARENT_SCOPE)
endfunction()

# JUCE's recommended flags pin Debug to -O0, which would come after the
# sanitizer build's -O1 and override it: the engine's DSP would then run several
# times slower under the sanitizers. The JUCE modules themselves stay at -O0
# there: they are not what that build checks, and unoptimised they compile in
# half the time. They are also spared the pointer-overflow check: JUCE's image convolution (behind the glow effect of
# the knobs) forms a pixel pointer left of its row and steps back into it.
# The graphics module alone keeps -O1: its software renderer draws and scales
# every page image the editor tests show, and unoptimised it took most of
# their time under the sanitizers.
# Only the modules that the fuzz targets read their bytes through keep the
# fuzzer's coverage: the drawing, window, audio device, audio file and DSP
# modules compile faster without it and run faster in the sanitizer tests.
# The ThreadSanitizer build compiles everything at its own -O1, the modules
# too: the host states, preset loads and parameter news it checks pass through
# JUCE's message queue, locks and plug-in wrapper, which run many times slower
# unoptimised under its instrumentation. Only the window, audio device, audio
# file and DSP modules, which its tests barely run, stay at -O0 there: the
# window module alone took it nearly two minutes at -O1, under one at -O0.
if(KALEON_SANITIZE)
    set(_kaleon_fuzzed_modules juce_core juce_events juce_data_structures juce_audio_processors)
    foreach(module IN LISTS KALEON_JUCE_MODULES)
        kaleon_juce_module_units(${module} _module_sources)
        if(module STREQUAL "juce_graphics")
            set(_module_level -O1)
        else()
            set(_module_level -O0)
        endif()
        set(_module_options ${_module_level} -fno-sanitize=pointer-overflow)
        if(KALEON_FUZZ AND NOT module IN_LIST _kaleon_fuzzed_modules)
            list(APPEND _module_options -fno-sanitize=fuzzer-no-link)
        endif()
        set_source_files_properties(${_module_sources} TARGET_DIRECTORY KaleonJuceModules
            PROPERTIES COMPILE_OPTIONS "${_module_options}")
    endforeach()
elseif(KALEON_TSAN)
    foreach(module IN ITEMS juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_formats
                            juce_audio_utils juce_dsp)
        kaleon_juce_module_units(${module} _module_sources)
        set_source_files_properties(${_module_sources} TARGET_DIRECTORY KaleonJuceModules
            PROPERTIES COMPILE_OPTIONS -O0)
    endforeach()
else()
    target_link_libraries(KaleonJuceModules PRIVATE juce::juce_recommended_config_flags)
endif()

# The application's JACK client is called after it, not JUCE's "JUCEJack".
# Only the device module's own unit needs to know.
kaleon_juce_module_units(juce_audio_devices _kaleon_device_sources)
set_property(SOURCE ${_kaleon_device_sources} TARGET_DIRECTORY KaleonJuceModules
    APPEND PROPERTY COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Kaleon\"")

add_library(KaleonCore STATIC)
target_link_libraries(KaleonCore PUBLIC KaleonSources KaleonJuceModules)

