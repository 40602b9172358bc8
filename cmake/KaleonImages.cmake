# The editor's PNG images, assembled into the engine's objects with .incbin: the bytes go
# straight from resources/images into the object file, with no megabytes of C
# array text for the compiler to parse.
#
# The image order is that of myBitmaps::fileNamesList, read from its source (one
# quoted name per line). Name "foo_png" is the file resources/images/foo.png.
# Neither the compiler's dependency scan nor ccache sees .incbin inputs, so the
# generated source carries a SHA-256 of every image and CMake re-runs whenever
# an image changes; each image is also an object dependency of that source.

set(_kaleon_images_table "${CMAKE_CURRENT_LIST_DIR}/../widgets/myBitmaps.cpp")
get_filename_component(_kaleon_images_table "${_kaleon_images_table}" ABSOLUTE)
get_filename_component(_kaleon_images_folder "${CMAKE_CURRENT_LIST_DIR}/../resources/images" ABSOLUTE)
set(_kaleon_images_source "${CMAKE_CURRENT_BINARY_DIR}/generated/KaleonImageData.cpp")

file(STRINGS "${_kaleon_images_table}" _kaleon_image_lines REGEX "^[ \t]*\"[a-z0-9_]+_png\",")
set(_kaleon_image_names)
foreach(line IN LISTS _kaleon_image_lines)
    string(REGEX REPLACE "^[ \t]*\"([a-z0-9_]+)_png\",.*$" "\\1" _name "${line}")
    list(APPEND _kaleon_image_names "${_name}")
endforeach()
list(LENGTH _kaleon_image_names _kaleon_image_count)
if(NOT _kaleon_image_count EQUAL 152)
    message(FATAL_ERROR "Expected 152 image names in ${_kaleon_images_table}, found ${_kaleon_image_count}")
endif()

set(_kaleon_hashes "")
set(_kaleon_blobs "")
set(_kaleon_starts "")
set(_kaleon_sizes "")
set(_kaleon_present_files "${_kaleon_images_table}")
set(_kaleon_missing "")
set(_index 0)
foreach(name IN LISTS _kaleon_image_names)
    set(_file "${_kaleon_images_folder}/${name}.png")
    string(APPEND _kaleon_blobs "    .balign 16\n.Lkaleon_image_${_index}:\n")
    if(EXISTS "${_file}")
        file(SHA256 "${_file}" _hash)
        string(APPEND _kaleon_hashes "// ${_hash}  ${name}.png\n")
        string(APPEND _kaleon_blobs "    .incbin \"${_file}\"\n")
        list(APPEND _kaleon_present_files "${_file}")
    else()
        # Left empty (size 0) so that the library still builds before the
        # images exist, for instance to build the generator that draws them.
        string(APPEND _kaleon_hashes "// missing  ${name}.png\n")
        list(APPEND _kaleon_missing "${name}.png")
    endif()
    string(APPEND _kaleon_blobs ".Lkaleon_image_${_index}_end:\n")
    string(APPEND _kaleon_starts "    .quad .Lkaleon_image_${_index}\n")
    string(APPEND _kaleon_sizes "    .long .Lkaleon_image_${_index}_end - .Lkaleon_image_${_index}\n")
    math(EXPR _index "${_index} + 1")
endforeach()

if(_kaleon_missing)
    list(LENGTH _kaleon_missing _missing_count)
    message(WARNING "${_missing_count} editor images are missing from ${_kaleon_images_folder}; "
                    "build and run KaleonImageGenerator to draw them.")
endif()

file(WRITE "${_kaleon_images_source}.new"
"// Written by cmake/KaleonImages.cmake from resources/images; do not edit.
${_kaleon_hashes}
asm (R\"KALEONIMAGES(
    .pushsection .rodata.kaleon_images,\"a\",@progbits
${_kaleon_blobs}
    .popsection

    .pushsection .data.rel.ro.kaleon_images,\"aw\",@progbits
    .balign 8
    .globl kaleonImageStarts
    .hidden kaleonImageStarts
    .type kaleonImageStarts, @object
kaleonImageStarts:
${_kaleon_starts}
    .size kaleonImageStarts, . - kaleonImageStarts
    .popsection

    .pushsection .rodata.kaleon_image_sizes,\"a\",@progbits
    .balign 4
    .globl kaleonImageSizes
    .hidden kaleonImageSizes
    .type kaleonImageSizes, @object
kaleonImageSizes:
${_kaleon_sizes}
    .size kaleonImageSizes, . - kaleonImageSizes
    .popsection
)KALEONIMAGES\");
")
# Only a changed text touches the source, so an unchanged image set costs no rebuild.
configure_file("${_kaleon_images_source}.new" "${_kaleon_images_source}" COPYONLY)

# Re-run CMake when an image is added, removed or redrawn, or the table changes.
if(EXISTS "${_kaleon_images_folder}")
    list(APPEND _kaleon_present_files "${_kaleon_images_folder}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kaleon_present_files})
set_source_files_properties("${_kaleon_images_source}" PROPERTIES OBJECT_DEPENDS "${_kaleon_present_files}")

target_sources(${KaleonImagesTarget} PRIVATE "${_kaleon_images_source}")
