# kaleon_juce_patched_copy(<installed modules folder> <patch> <copy folder>)
#
# Makes <copy folder>/modules: a copy of the installed JUCE modules with the
# patch applied ("patch -p1" inside the modules folder). The copy is made
# anew whenever the patch or the bytes of any installed module file change
# (a package update may keep a file's size and time), in a folder of its own
# that only takes the copy's place once the patch has applied whole: a patch
# that does not apply leaves no half-patched JUCE.
#
# Kept apart from KaleonJuce.cmake so that a test can run it on a folder of
# its own (cmake -P).

# Every file under a folder as a "<SHA-256>  <path>" line, in the order of
# their paths. One process reads them all: about half a second for JUCE's
# 1,900 files and 28 MB.
function(_kaleon_hashes_of_files folder out)
    set(lines "")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
    if(files)
        list(SORT files)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E sha256sum ${files}
            WORKING_DIRECTORY "${folder}"
            RESULT_VARIABLE status OUTPUT_VARIABLE hashes ERROR_VARIABLE error)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "Could not read the files under ${folder}:\n${error}")
        endif()
        string(STRIP "${hashes}" hashes)
        string(REPLACE "\n" ";" lines "${hashes}")
    endif()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(kaleon_juce_patched_copy installed patch copy)
    set(modules "${copy}/modules")
    set(stamp_file "${copy}/kaleon-patch.stamp")
    file(SHA256 "${patch}" patch_hash)
    _kaleon_hashes_of_files("${installed}" installed_hashes)
    string(SHA256 stamp "${patch_hash}\n${installed}\n${installed_hashes}")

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

        # The copy keeps the installed files' times, which may be older than
        # the objects built from the old copy; the build would not compile a
        # changed file again. So every file whose bytes differ from the old
        # copy's (or every file, with no old copy to compare) gets the time of
        # now. The others keep the old copy's times: objects built from them
        # stay good. A file the patch wrote has the time of now whatever its
        # bytes, so where they equal the old copy's, it takes the old copy's
        # time (to the nanosecond: file(COPY) keeps whole seconds only).
        _kaleon_hashes_of_files("${new}/modules" new_hashes)
        set(changed ${new_hashes})
        if(IS_DIRECTORY "${modules}")
            _kaleon_hashes_of_files("${modules}" old_hashes)
            if(old_hashes)
                list(REMOVE_ITEM changed ${old_hashes})
                string(REGEX MATCHALL "patching file [^\n]+" patched "${patch_output}")
                list(TRANSFORM patched REPLACE "^patching file " "")
                foreach(file IN LISTS patched)
                    file(SHA256 "${new}/modules/${file}" hash)
                    list(FIND old_hashes "${hash}  ${file}" old_index)
                    if(old_index GREATER -1)
                        execute_process(COMMAND touch -r "${modules}/${file}" "${new}/modules/${file}"
                            RESULT_VARIABLE touch_status)
                        if(NOT touch_status EQUAL 0)
                            file(REMOVE_RECURSE "${new}")
                            message(FATAL_ERROR "Could not give ${new}/modules/${file} the time of the old copy's file")
                        endif()
                    endif()
                endforeach()
            endif()
        endif()
        list(TRANSFORM changed REPLACE "^[0-9a-f]+  " "")
        if(changed)
            execute_process(COMMAND "${CMAKE_COMMAND}" -E touch_nocreate ${changed}
                WORKING_DIRECTORY "${new}/modules" RESULT_VARIABLE touch_status)
            if(NOT touch_status EQUAL 0)
                file(REMOVE_RECURSE "${new}")
                message(FATAL_ERROR "Could not set the times of the patched JUCE copy in ${new}/modules")
            endif()
        endif()
        file(WRITE "${new}/kaleon-patch.stamp" "${stamp}")
        file(REMOVE_RECURSE "${copy}")
        file(RENAME "${new}" "${copy}")
    endif()
endfunction()
