# JUCE for Kaleon: Debian's JUCE modules, copied into the build folder at
# configure time with Kaleon's own patch (cmake/juce-7.0.5.patch) applied.
# JUCE 7.0.5's UTF-8 decoder writes past its buffer on some bytes that are not
# UTF-8, from every place in JUCE that reads the system's text (file names,
# the environment, program arguments, a plug-in's names); the patch mends that
# and a few more faults that Kaleon cannot reach from outside JUCE. Every
# target compiles JUCE's headers and sources from the copy only: nothing
# includes or compiles a file of the installed modules.
#
# It stands in for find_package(JUCE): it gives the same juce:: module
# targets, JUCE_MODULES_DIR, juceaide and JUCE's CMake functions, with the
# modules taken from the copy.

set(KALEON_JUCE_VERSION 7.0.5)
set(KALEON_JUCE_PATCH "${CMAKE_CURRENT_LIST_DIR}/juce-${KALEON_JUCE_VERSION}.patch")

find_path(KALEON_JUCE_CMAKE_DIR JUCEConfigVersion.cmake
    PATH_SUFFIXES lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${KALEON_JUCE_VERSION}
                  lib/cmake/JUCE-${KALEON_JUCE_VERSION}
    DOC "The folder of the installed JUCE ${KALEON_JUCE_VERSION}'s CMake files")

if(NOT KALEON_JUCE_CMAKE_DIR)
    file(GLOB _kaleon_other_juce LIST_DIRECTORIES true
        /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-* /usr/lib/cmake/JUCE-* /usr/local/lib/cmake/JUCE-*)
    if(_kaleon_other_juce)
        string(REPLACE ";" ", " _kaleon_other_juce "${_kaleon_other_juce}")
        set(_kaleon_found_juce "found only ${_kaleon_other_juce}")
    else()
        set(_kaleon_found_juce "found none")
    endif()
    message(FATAL_ERROR
        "Kaleon builds JUCE ${KALEON_JUCE_VERSION} with a patch of its own "
        "(${KALEON_JUCE_PATCH}), written for that version alone; ${_kaleon_found_juce}. "
        "Install Debian's juce-modules-source ${KALEON_JUCE_VERSION} (scripts/install-deps.sh), "
        "or set KALEON_JUCE_CMAKE_DIR to the folder holding its JUCEConfig.cmake.")
endif()

# The installed package's own word on its version.
set(PACKAGE_FIND_VERSION ${KALEON_JUCE_VERSION})
include("${KALEON_JUCE_CMAKE_DIR}/JUCEConfigVersion.cmake")
if(NOT PACKAGE_VERSION STREQUAL KALEON_JUCE_VERSION)
    message(FATAL_ERROR
        "The JUCE in ${KALEON_JUCE_CMAKE_DIR} is version ${PACKAGE_VERSION}; Kaleon's JUCE patch "
        "(${KALEON_JUCE_PATCH}) is written for ${KALEON_JUCE_VERSION} alone.")
endif()

# Where the package keeps its modules and juceaide, as its own config file says.
file(STRINGS "${KALEON_JUCE_CMAKE_DIR}/JUCEConfig.cmake" _kaleon_juce_config_lines
    REGEX "set\\(JUCE_MODULES_DIR \"|IMPORTED_LOCATION \"")
set(KALEON_JUCE_INSTALLED_MODULES "")
set(_kaleon_juceaide "")
foreach(line IN LISTS _kaleon_juce_config_lines)
    if(line MATCHES "JUCE_MODULES_DIR \"([^\"]+)\"")
        set(KALEON_JUCE_INSTALLED_MODULES "${CMAKE_MATCH_1}")
    elseif(line MATCHES "IMPORTED_LOCATION \"([^\"]+)\"")
        set(_kaleon_juceaide "${CMAKE_MATCH_1}")
    endif()
endforeach()
if(NOT IS_DIRECTORY "${KALEON_JUCE_INSTALLED_MODULES}/juce_core" OR NOT EXISTS "${_kaleon_juceaide}")
    message(FATAL_ERROR
        "${KALEON_JUCE_CMAKE_DIR}/JUCEConfig.cmake names no JUCE modules folder or juceaide that exists "
        "(modules: \"${KALEON_JUCE_INSTALLED_MODULES}\", juceaide: \"${_kaleon_juceaide}\").")
endif()

set(KALEON_JUCE_COPY "${CMAKE_BINARY_DIR}/juce-${KALEON_JUCE_VERSION}-kaleon")
set(KALEON_JUCE_MODULES_DIR "${KALEON_JUCE_COPY}/modules")
include("${CMAKE_CURRENT_LIST_DIR}/KaleonJucePatchedCopy.cmake")
kaleon_juce_patched_copy("${KALEON_JUCE_INSTALLED_MODULES}" "${KALEON_JUCE_PATCH}" "${KALEON_JUCE_COPY}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KALEON_JUCE_PATCH}")
# A package update puts each new file in place by renaming it, which gives
# its folder the time of now; every module folder holds files of its own, so
# a build after an update configures again and the copy follows it.
file(GLOB _kaleon_installed_module_folders LIST_DIRECTORIES true "${KALEON_JUCE_INSTALLED_MODULES}/juce_*")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${KALEON_JUCE_INSTALLED_MODULES}" ${_kaleon_installed_module_folders})

# What JUCE's own config file does, with the copy's modules.
include("${KALEON_JUCE_CMAKE_DIR}/LV2_HELPER.cmake")
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${_kaleon_juceaide}")
endif()
set(JUCE_MODULES_DIR "${KALEON_JUCE_MODULES_DIR}" CACHE INTERNAL "The path to JUCE modules")
include("${KALEON_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${KALEON_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

file(GLOB _kaleon_juce_module_folders LIST_DIRECTORIES true RELATIVE "${KALEON_JUCE_MODULES_DIR}"
    "${KALEON_JUCE_MODULES_DIR}/juce_*")
foreach(module IN LISTS _kaleon_juce_module_folders)
    if(IS_DIRECTORY "${KALEON_JUCE_MODULES_DIR}/${module}" AND NOT TARGET juce::${module})
        juce_add_module("${KALEON_JUCE_MODULES_DIR}/${module}" ALIAS_NAMESPACE juce)
    endif()
endforeach()
set(JUCE_FOUND TRUE)
set(JUCE_VERSION ${KALEON_JUCE_VERSION})
