# kaleon_juce_patched_copy(<installed modules folder> <patch> <copy folder>)
#
# Makes <copy folder>/modules: a copy of the installed JUCE modules with the
# patch applied ("patch -p1" inside the modules folder). The copy is made
# anew whenever the patch or the installed modules change, in a folder of its
# own that only takes the copy's place once the patch has applied whole: a
# patch that does not apply leaves no half-patched JUCE.
#
# Kept apart from KaleonJuce.cmake so that a test can run it on a folder of
# its own (cmake -P).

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

function(kaleon_juce_patched_copy installed patch copy)
    set(modules "${copy}/modules")
    set(stamp_file "${copy}/kaleon-patch.stamp")
    file(SHA256 "${patch}" patch_hash)
    file(GLOB_RECURSE installed_files LIST_DIRECTORIES false "${installed}/*")
    list(LENGTH installed_files installed_count)
    file(TIMESTAMP "${installed}/juce_core/juce_core.h" installed_time UTC)
    set(stamp "${patch_hash} ${installed} ${installed_count} ${installed_time}")

    set(old_stamp "")
    if(EXISTS "${stamp_file}" AND IS_DIRECTORY "${modules}")
        file(READ "${stamp_file}" old_stamp)
    endif()

    if(NOT old_stamp STREQUAL stamp)
        message(STATUS "Copying JUCE ${KALEON_JUCE_VERSION} from ${installed} and applying ${patch}")
        find_program(KALEON_PATCH_PROGRAM patch)
        if(NOT KALEON_PATCH_PROGRAM)
            message(FATAL_ERROR "Building JUCE with Kaleon's patch needs the program \"patch\" (Debian package patch).")
        endif()
        set(new "${copy}.new")
        file(REMOVE_RECURSE "${new}")
        file(MAKE_DIRECTORY "${new}")
        file(COPY "${installed}/" DESTINATION "${new}/modules")
        execute_process(
            COMMAND "${KALEON_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                    -d "${new}/modules" -i "${patch}"
            RESULT_VARIABLE patch_status
            OUTPUT_VARIABLE patch_output
            ERROR_VARIABLE patch_output)
        if(NOT patch_status EQUAL 0)
            file(REMOVE_RECURSE "${new}")
            message(FATAL_ERROR
                "Kaleon's JUCE patch (${patch}) does not apply to the JUCE modules in "
                "${installed}. It is written for Debian's JUCE ${KALEON_JUCE_VERSION} "
                "as shipped; these modules differ from it.\n${patch_output}")
        endif()

        # The copy keeps the installed files' times, and a patched file gets the
        # time of now; a file that a patch changed before and this one leaves as
        # shipped would get its old time back, older than its objects, so every
        # file either patch names is touched.
        _kaleon_files_of_patch("${patch}" now_patched)
        set(before_patched "")
        if(EXISTS "${copy}/kaleon-patched-files.txt")
            file(STRINGS "${copy}/kaleon-patched-files.txt" before_patched)
        endif()
        foreach(f IN LISTS now_patched before_patched)
            if(EXISTS "${new}/modules/${f}")
                file(TOUCH_NOCREATE "${new}/modules/${f}")
            endif()
        endforeach()
        string(REPLACE ";" "\n" now_patched_lines "${now_patched}")
        file(WRITE "${new}/kaleon-patched-files.txt" "${now_patched_lines}\n")
        file(WRITE "${new}/kaleon-patch.stamp" "${stamp}")
        file(REMOVE_RECURSE "${copy}")
        file(RENAME "${new}" "${copy}")
    endif()
endfunction()
