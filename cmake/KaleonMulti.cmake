# KaleonMulti: the multi-output plug-in, a VST3 instrument. It links the
# engine's objects (KaleonSources) and the JUCE modules (KaleonJuceModules)
# that the application and the tests link too; only its entry point and JUCE's
# wrapper are compiled for it.

juce_add_plugin(KaleonMulti
    PRODUCT_NAME "KaleonMulti"
    PLUGIN_NAME "KaleonMulti"
    COMPANY_NAME "Velmorane"
    DESCRIPTION "Layering host for Velmorane instruments, eight stereo outputs"
    VERSION 1.1.3
    PLUGIN_MANUFACTURER_CODE QVTZ
    PLUGIN_CODE KalM
    FORMATS VST3
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(KaleonMulti PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../plugin/PluginEntry.cpp")
# Our warnings for our entry point alone: the target compiles JUCE's wrapper too.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/../plugin/PluginEntry.cpp"
    TARGET_DIRECTORY KaleonMulti PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra")

# JUCE's wrapper takes the VST3 SDK's headers from their folder.
target_link_libraries(KaleonMulti PRIVATE KaleonSources KaleonJuceModules KaleonVst2Headers juce::juce_vst3_headers)
# No fuzz target reaches the plug-in's wrapper: it goes without the fuzzer's
# coverage, like the modules it draws and plays through.
if(KALEON_FUZZ)
    target_compile_options(KaleonMulti PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
# The sanitizer builds keep their own -O1 and line tables (see KaleonCore.cmake).
if(NOT KALEON_TSAN AND NOT KALEON_SANITIZE)
    target_link_libraries(KaleonMulti PUBLIC juce::juce_recommended_config_flags)
endif()

# The bundle exports its three entry points alone (plugin/KaleonMulti.map).
target_link_options(KaleonMulti_VST3 PRIVATE
    "-Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/../plugin/KaleonMulti.map")
set_property(TARGET KaleonMulti_VST3 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../plugin/KaleonMulti.map")
# JUCE links the bundle with every symbol resolved; under a sanitizer the
# runtime comes from the process that loads it (the host test), as it does for
# the test instruments.
if(KALEON_TSAN OR KALEON_SANITIZE)
    target_link_options(KaleonMulti_VST3 PRIVATE "-Wl,-z,undefs")
endif()
