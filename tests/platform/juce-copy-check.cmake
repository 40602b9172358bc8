# Checks that the build compiled JUCE from Kaleon's patched copy alone: no
# compile command, and no header any object was built from, names a file of
# the installed JUCE modules.
#
# cmake -DBUILD_DIR=<build folder> -DINSTALLED_MODULES=<installed modules folder>
#       -DCOPY_MODULES=<the copy's modules folder> [-DNINJA=<ninja>] -P juce-copy-check.cmake

# Fails, showing where, when the text names the installed modules.
function(fail_where_named text what)
    string(FIND "${text}" "${INSTALLED_MODULES}" at)
    if(NOT at EQUAL -1)
        math(EXPR from "${at} - 300")
        if(from LESS 0)
            set(from 0)
        endif()
        string(SUBSTRING "${text}" ${from} 600 context)
        message(FATAL_ERROR "${what} (${INSTALLED_MODULES}):\n${context}")
    endif()
endfunction()

file(READ "${BUILD_DIR}/compile_commands.json" commands)
fail_where_named("${commands}" "A compile command names the installed JUCE modules")
string(FIND "${commands}" "${COPY_MODULES}/juce_core/juce_core.cpp" at)
if(at EQUAL -1)
    message(FATAL_ERROR "No compile command builds juce_core from the patched copy in ${COPY_MODULES}")
endif()

# The headers each object was built from, as the build recorded them.
if(NINJA AND EXISTS "${BUILD_DIR}/build.ninja")
    execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t deps
        OUTPUT_VARIABLE deps RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ninja -t deps failed in ${BUILD_DIR}")
    endif()
    fail_where_named("${deps}" "An object was built from a header of the installed JUCE modules")
endif()
message(STATUS "Every unit compiles JUCE from ${COPY_MODULES}")
