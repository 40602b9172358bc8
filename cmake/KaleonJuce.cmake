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

# The copy is made anew whenever the patch or the installed modules change,
# in a folder of its own that only takes the copy's place once the patch has
# applied whole: a patch that does not apply leaves no half-patched JUCE.
set(KALEON_JUCE_COPY "${CMAKE_BINARY_DIR}/juce-${KALEON_JUCE_VERSION}-kaleon")
set(KALEON_JUCE_MODULES_DIR "${KALEON_JUCE_COPY}/modules")
set(_kaleon_juce_stamp_file "${KALEON_JUCE_COPY}/kaleon-patch.stamp")
file(SHA256 "${KALEON_JUCE_PATCH}" _kaleon_patch_hash)
file(GLOB_RECURSE _kaleon_installed_module_files LIST_DIRECTORIES false "${KALEON_JUCE_INSTALLED_MODULES}/*")
list(LENGTH _kaleon_installed_module_files _kaleon_installed_count)
file(TIMESTAMP "${KALEON_JUCE_INSTALLED_MODULES}/juce_core/juce_core.h" _kaleon_installed_time UTC)
set(_kaleon_juce_stamp "${_kaleon_patch_hash} ${KALEON_JUCE_INSTALLED_MODULES} ${_kaleon_installed_count} ${_kaleon_installed_time}")

# The files a patch changes, as its "+++ b/<file>" lines name them.
function(_kaleon_files_of_patch patch out)
    set(files "")
    if(EXISTS "${patch}")
        file(STRINGS "${patch}" lines REGEX "^\\+\\+\\+ ")
        foreach(line IN LISTS lines)
            if(line MATCHES "^\\+\\+\\+ [^/]+/([^\t ]+)")
                list(APPEND files "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

set(_kaleon_old_stamp "")
if(EXISTS "${_kaleon_juce_stamp_file}" AND IS_DIRECTORY "${KALEON_JUCE_MODULES_DIR}")
    file(READ "${_kaleon_juce_stamp_file}" _kaleon_old_stamp)
endif()

if(NOT _kaleon_old_stamp STREQUAL _kaleon_juce_stamp)
    message(STATUS "Copying JUCE ${KALEON_JUCE_VERSION} from ${KALEON_JUCE_INSTALLED_MODULES} and applying ${KALEON_JUCE_PATCH}")
    find_program(KALEON_PATCH_PROGRAM patch)
    if(NOT KALEON_PATCH_PROGRAM)
        message(FATAL_ERROR "Building JUCE with Kaleon's patch needs the program \"patch\" (Debian package patch).")
    endif()
    set(_kaleon_juce_new "${KALEON_JUCE_COPY}.new")
    file(REMOVE_RECURSE "${_kaleon_juce_new}")
    file(MAKE_DIRECTORY "${_kaleon_juce_new}")
    file(COPY "${KALEON_JUCE_INSTALLED_MODULES}/" DESTINATION "${_kaleon_juce_new}/modules")
    execute_process(
        COMMAND "${KALEON_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                -d "${_kaleon_juce_new}/modules" -i "${KALEON_JUCE_PATCH}"
        RESULT_VARIABLE _kaleon_patch_status
        OUTPUT_VARIABLE _kaleon_patch_output
        ERROR_VARIABLE _kaleon_patch_output)
    if(NOT _kaleon_patch_status EQUAL 0)
        file(REMOVE_RECURSE "${_kaleon_juce_new}")
        message(FATAL_ERROR
            "Kaleon's JUCE patch (${KALEON_JUCE_PATCH}) does not apply to the JUCE modules in "
            "${KALEON_JUCE_INSTALLED_MODULES}. It is written for Debian's JUCE ${KALEON_JUCE_VERSION} "
            "as shipped; these modules differ from it.\n${_kaleon_patch_output}")
    endif()

    # The copy keeps the installed files' times, and a patched file gets the
    # time of now; a file that a patch changed before and this one leaves as
    # shipped would get its old time back, older than its objects, so every
    # file either patch names is touched.
    _kaleon_files_of_patch("${KALEON_JUCE_PATCH}" _kaleon_now_patched)
    set(_kaleon_before_patched "")
    if(EXISTS "${KALEON_JUCE_COPY}/kaleon-patched-files.txt")
        file(STRINGS "${KALEON_JUCE_COPY}/kaleon-patched-files.txt" _kaleon_before_patched)
    endif()
    foreach(f IN LISTS _kaleon_now_patched _kaleon_before_patched)
        if(EXISTS "${_kaleon_juce_new}/modules/${f}")
            file(TOUCH_NOCREATE "${_kaleon_juce_new}/modules/${f}")
        endif()
    endforeach()
    string(REPLACE ";" "\n" _kaleon_now_patched_lines "${_kaleon_now_patched}")
    file(WRITE "${_kaleon_juce_new}/kaleon-patched-files.txt" "${_kaleon_now_patched_lines}\n")
    file(WRITE "${_kaleon_juce_new}/kaleon-patch.stamp" "${_kaleon_juce_stamp}")
    file(REMOVE_RECURSE "${KALEON_JUCE_COPY}")
    file(RENAME "${_kaleon_juce_new}" "${KALEON_JUCE_COPY}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KALEON_JUCE_PATCH}")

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
