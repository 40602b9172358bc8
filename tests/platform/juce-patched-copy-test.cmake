# Runs the configure step that makes the patched JUCE copy on a small folder
# of its own standing for the installed modules: every change of the
# installed files or of the patch reaches the copy, and a file of the copy
# whose bytes changed is newer than any object built before, so that the
# build compiles it again. A Debian update keeps sizes and the package's
# file times as often as not, so changes here keep both.
#
# cmake -DSOURCE_DIR=<Kaleon's source folder> -DWORK_DIR=<a folder it may wipe> -P juce-patched-copy-test.cmake

include("${SOURCE_DIR}/cmake/KaleonJucePatchedCopy.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(ENV{HOME} "${WORK_DIR}/home")
file(MAKE_DIRECTORY "$ENV{HOME}")
set(installed "${WORK_DIR}/installed")
set(copy "${WORK_DIR}/copy")
set(patch "${WORK_DIR}/modules.patch")
set(shipped_time "2001-02-03 04:05:06")
file(MAKE_DIRECTORY "${WORK_DIR}/objects")

# Writes an installed file with the one time every installed file has.
function(install_file path text)
    file(WRITE "${installed}/${path}" "${text}")
    execute_process(COMMAND touch -m -d "${shipped_time}" "${installed}/${path}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "touch could not set the time of ${installed}/${path}")
    endif()
endfunction()

function(expect_text path text what)
    file(READ "${copy}/modules/${path}" held)
    if(NOT held STREQUAL text)
        message(FATAL_ERROR "${what}: the copy's ${path} holds\n${held}\ninstead of\n${text}")
    endif()
endfunction()

# Whether the copy's file is newer than the object (find compares to the nanosecond).
function(is_newer path object out)
    execute_process(COMMAND find "${copy}/modules/${path}" -newer "${object}" OUTPUT_VARIABLE found)
    if(found STREQUAL "")
        set(${out} FALSE PARENT_SCOPE)
    else()
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

# An object built from the copy as it is now.
set(object_count 0)
macro(build_object)
    math(EXPR object_count "${object_count} + 1")
    set(object "${WORK_DIR}/objects/${object_count}.o")
    file(TOUCH "${object}")
endmacro()

function(expect_rebuilt path what)
    is_newer("${path}" "${object}" newer)
    if(NOT newer)
        message(FATAL_ERROR "${what}: the copy's ${path} is not newer than the objects built before, so they would not be built again")
    endif()
endfunction()

function(expect_left path what)
    is_newer("${path}" "${object}" newer)
    if(newer)
        message(FATAL_ERROR "${what}: the copy's ${path} did not change and is newer than the objects built before, so they would be built again for nothing")
    endif()
endfunction()

# A file of the copy's own that a new copy would not hold.
function(mark_copy)
    file(WRITE "${copy}/modules/not-copied-again" "")
endfunction()

function(expect_copy_kept what)
    if(NOT EXISTS "${copy}/modules/not-copied-again")
        message(FATAL_ERROR "${what}: the copy was made again with nothing changed")
    endif()
endfunction()

# The installed modules and a patch of one line.
install_file(juce_core/juce_core.h "core header aaaa\n")
install_file(juce_core/text/juce_String.cpp "head\nline one\nline two\nline three\ntail aaaa\n")
install_file(juce_gui/gui.cpp "first\nsecond aaaa\n")
file(WRITE "${patch}" "\
--- a/juce_core/text/juce_String.cpp
+++ b/juce_core/text/juce_String.cpp
@@ -2,3 +2,3 @@
 line one
-line two
+line two, patched
 line three
")

kaleon_juce_patched_copy("${installed}" "${patch}" "${copy}")
expect_text(juce_core/text/juce_String.cpp "head\nline one\nline two, patched\nline three\ntail aaaa\n" "The first copy")
expect_text(juce_gui/gui.cpp "first\nsecond aaaa\n" "The first copy")

mark_copy()
kaleon_juce_patched_copy("${installed}" "${patch}" "${copy}")
expect_copy_kept("Configured again")

# Each row: an installed file, its new bytes (same size, same time), and what
# the copy then holds.
set(changes
    "a file the patch leaves alone|juce_gui/gui.cpp|first\nsecond bbbb\n|first\nsecond bbbb\n"
    "the file the patch changes, away from its lines|juce_core/text/juce_String.cpp|head\nline one\nline two\nline three\ntail bbbb\n|head\nline one\nline two, patched\nline three\ntail bbbb\n"
    "the module's main header|juce_core/juce_core.h|core header bbbb\n|core header bbbb\n")
foreach(change IN LISTS changes)
    string(REPLACE "|" ";" fields "${change}")
    list(GET fields 0 what)
    list(GET fields 1 path)
    list(GET fields 2 bytes)
    list(GET fields 3 expected)

    build_object()
    install_file("${path}" "${bytes}")
    kaleon_juce_patched_copy("${installed}" "${patch}" "${copy}")
    expect_text("${path}" "${expected}" "A change of ${what}")
    expect_rebuilt("${path}" "A change of ${what}")
    if(NOT path STREQUAL "juce_core/juce_core.h")
        expect_left(juce_core/juce_core.h "A change of ${what}")
    endif()
endforeach()

# A new patch that leaves the file the old one changed as shipped, and
# changes another.
build_object()
file(WRITE "${patch}" "\
--- a/juce_gui/gui.cpp
+++ b/juce_gui/gui.cpp
@@ -1,2 +1,2 @@
-first
+first, patched
 second bbbb
")
kaleon_juce_patched_copy("${installed}" "${patch}" "${copy}")
expect_text(juce_core/text/juce_String.cpp "head\nline one\nline two\nline three\ntail bbbb\n" "A new patch")
expect_rebuilt(juce_core/text/juce_String.cpp "A new patch")
expect_text(juce_gui/gui.cpp "first, patched\nsecond bbbb\n" "A new patch")
expect_rebuilt(juce_gui/gui.cpp "A new patch")
expect_left(juce_core/juce_core.h "A new patch")

# A patch of two files, then changes of the patch that leave the bytes of one
# or both as they were: the patch writes each file it patches again, and only
# a file whose bytes changed may make the build compile again.
set(string_section "\
--- a/juce_core/text/juce_String.cpp
+++ b/juce_core/text/juce_String.cpp
@@ -2,3 +2,3 @@
 line one
-line two
+line two, patched
 line three
")
set(gui_section "\
--- a/juce_gui/gui.cpp
+++ b/juce_gui/gui.cpp
@@ -1,2 +1,2 @@
-first
+first, patched
 second bbbb
")
file(WRITE "${patch}" "${string_section}${gui_section}")
kaleon_juce_patched_copy("${installed}" "${patch}" "${copy}")

# Each row: what changed in the patch, its new text, and the one file whose
# bytes change with it ("none").
string(REPLACE "first, patched" "first, patched again" gui_section_again "${gui_section}")
set(patch_changes
    "its note alone|A note on the patch.\n${string_section}${gui_section}|none"
    "one file's section|A note on the patch.\n${string_section}${gui_section_again}|juce_gui/gui.cpp")
foreach(change IN LISTS patch_changes)
    string(REPLACE "|" ";" fields "${change}")
    list(GET fields 0 what)
    list(GET fields 1 text)
    list(GET fields 2 rewritten)

    build_object()
    file(WRITE "${patch}" "${text}")
    kaleon_juce_patched_copy("${installed}" "${patch}" "${copy}")
    foreach(path juce_core/text/juce_String.cpp juce_gui/gui.cpp juce_core/juce_core.h)
        if(path STREQUAL rewritten)
            expect_rebuilt("${path}" "A change of the patch's ${what}")
        else()
            expect_left("${path}" "A change of the patch's ${what}")
        endif()
    endforeach()
endforeach()
expect_text(juce_core/text/juce_String.cpp "head\nline one\nline two, patched\nline three\ntail bbbb\n" "The patch of two files")
expect_text(juce_gui/gui.cpp "first, patched again\nsecond bbbb\n" "The patch of two files")

mark_copy()
kaleon_juce_patched_copy("${installed}" "${patch}" "${copy}")
expect_copy_kept("Configured again after the changes")

message(STATUS "The patched copy follows every change of the installed modules and the patch")
