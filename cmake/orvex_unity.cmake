# Batched ("unity") compilation.
#
# Most of a translation unit's cost here is the same Qt, QCoro, JSON and GoogleTest code
# parsed, instantiated and generated again in every file: compiling a target's files in
# batches, each batch one translation unit, does that work once per batch. A batch is a
# generated file that includes its sources by paths relative to itself, so a clone in
# another folder with the same layout produces the same text and hits the compiler cache.
#
#   orvex_unity_build(<target>)
#   orvex_unity_build_generated(<target> <path pattern> <batch size>)
#
# Sources marked SKIP_UNITY_BUILD_INCLUSION, sources with flags of their own (definitions,
# options, include folders), sources that include their own moc output, generated sources
# and anything but .cpp stay files of their own. Batches take the files in path order,
# ORVEX_UNITY_BATCH_SIZE each. ORVEX_UNITY_BUILD=OFF compiles every file on its own (the
# check that each file includes what it uses).
option(ORVEX_UNITY_BUILD "Compile each target's C++ files in batches" ON)
set(ORVEX_UNITY_BATCH_SIZE 32 CACHE STRING "Most C++ files in one batch")

# Writes the batches of `files` (in path order, `size` each) for `target` as
# <binary dir>/unity/<target>/<prefix>_<n>.cpp, each written only when its text changed.
# Fewer than two files make no batch.
function(orvex_unity_write_batches target prefix size files out)
  set(${out} "" PARENT_SCOPE)
  list(REMOVE_DUPLICATES files)
  list(LENGTH files remaining)
  if(remaining LESS 2)
    return()
  endif()
  list(SORT files)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(unity_dir ${binary_dir}/unity/${target})
  set(batch_files)
  set(batch_text "")
  set(batch_count 0)
  set(index 0)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH relative ${unity_dir} ${file})
    string(APPEND batch_text "#include \"${relative}\"\n")
    math(EXPR batch_count "${batch_count} + 1")
    math(EXPR remaining "${remaining} - 1")
    if(batch_count EQUAL size OR remaining EQUAL 0)
      set(batch_file ${unity_dir}/${prefix}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch_file}
        CONTENT "// Generated: ${prefix} ${index} of ${target}'s sources.\n${batch_text}" @ONLY)
      list(APPEND batch_files ${batch_file})
      math(EXPR index "${index} + 1")
      set(batch_text "")
      set(batch_count 0)
    endif()
  endforeach()
  set(${out} ${batch_files} PARENT_SCOPE)
endfunction()

function(orvex_unity_build target)
  if(NOT ORVEX_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(candidates)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    set(own_build FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS
        COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_build TRUE)
      endif()
    endforeach()
    # AUTOMOC finds a file's own "<name>.moc" include only in a source the target lists.
    if(NOT own_build AND NOT EXISTS ${source})
      set(own_build TRUE)
    endif()
    if(NOT own_build)
      file(STRINGS ${source} moc_includes REGEX "^#include [\"<][^\">]*\\.moc[\">]")
      if(moc_includes)
        set(own_build TRUE)
      endif()
    endif()
    if(own_build)
      continue()
    endif()
    list(APPEND candidates ${source})
  endforeach()
  orvex_unity_write_batches(${target} batch ${ORVEX_UNITY_BATCH_SIZE} "${candidates}" batch_files)
  if(NOT batch_files)
    return()
  endif()

  # The target compiles the batches in place of the files they include. (A property on
  # the files would reach every target of the folder that lists them.)
  set(remaining)
  foreach(source IN LISTS sources)
    set(absolute ${source})
    if(NOT source MATCHES "^\\$<" AND NOT IS_ABSOLUTE ${source})
      set(absolute ${source_dir}/${source})
    endif()
    if(NOT absolute IN_LIST candidates)
      list(APPEND remaining ${source})
    endif()
  endforeach()
  # A type of a file's anonymous namespace inside a coroutine frame is reported as if it
  # came from a header once the file is included: the warning means nothing here.
  set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target} PROPERTIES
    SKIP_AUTOGEN ON COMPILE_OPTIONS -Wno-subobject-linkage)
  set_property(TARGET ${target} PROPERTY SOURCES ${remaining} ${batch_files})
endfunction()

# The same for the C++ files a target generates whose paths match `pattern` (the QML
# compiler's byte code, one small file per view). They stay in the target, so the steps
# that make them stay attached to it, but are compiled only through their batch.
function(orvex_unity_build_generated target pattern size)
  if(NOT ORVEX_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(generated)
  foreach(source IN LISTS sources)
    if(source MATCHES "${pattern}")
      list(APPEND generated ${source})
    endif()
  endforeach()
  orvex_unity_write_batches(${target} generated ${size} "${generated}" batch_files)
  if(NOT batch_files)
    return()
  endif()
  set_source_files_properties(${generated} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set_source_files_properties(${batch_files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

# Turns AUTOMOC off for a target none of whose files (the sources it lists and the headers
# beside them, the ones AUTOMOC would read) declares anything moc handles: such a target
# would still pay for a moc step and for compiling its empty output.
function(orvex_automoc_only_where_needed target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    get_filename_component(folder ${source} DIRECTORY)
    get_filename_component(stem ${source} NAME_WE)
    foreach(file ${source} ${folder}/${stem}.h)
      if(EXISTS ${file})
        file(STRINGS ${file} moc_input REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|\\.moc[\">]")
        if(moc_input)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# The buildable targets a folder defines (itself only; tests/ and bench/ include their
# parts rather than adding folders), for a target that builds them all, each compiled in
# batches and with AUTOMOC only where it has work. PROGRAM_OPTIONS go to the programs
# that link App (the code that drives the application, not the peers and helpers), and
# those without precompiled headers of their own reuse PCH_FROM's, made with the same
# options.
function(orvex_collect_folder_targets folder aggregate)
  cmake_parse_arguments(ARG "" "PCH_FROM" "PROGRAM_OPTIONS" ${ARGN})
  add_custom_target(${aggregate})
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR target STREQUAL aggregate)
      continue()
    endif()
    if(NOT type STREQUAL "UTILITY")
      orvex_automoc_only_where_needed(${target})
      orvex_unity_build(${target})
    endif()
    if(type STREQUAL "EXECUTABLE" AND ARG_PROGRAM_OPTIONS)
      get_target_property(links ${target} LINK_LIBRARIES)
      if("App" IN_LIST links)
        target_compile_options(${target} PRIVATE ${ARG_PROGRAM_OPTIONS})
        get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
        get_target_property(reused_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(ARG_PCH_FROM AND NOT own_pch AND NOT reused_pch)
          target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
        endif()
      endif()
    endif()
    add_dependencies(${aggregate} ${target})
  endforeach()
endfunction()
