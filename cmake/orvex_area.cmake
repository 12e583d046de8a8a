# Areas of the App library.
#
# Each area (a folder under src/, e.g. "ui" or "embedded/flash") is an OBJECT library
# named orvex_<area> ("/" becomes "_") that the App library links. An area sees only the
# headers of the areas it names in USES: its include root (build/area_include/<target>)
# holds links to its own headers and nothing else, so including another area's header
# without naming it fails to compile. Areas are added lowest layer first and USES may
# name only areas added before, so an upward or circular dependency fails at configure
# time. The layer list itself is ORVEX_AREAS in src/CMakeLists.txt.
#
#   orvex_add_area(<area> [USES <area>...] [LIBRARIES <target>...])
#   orvex_area_sources(<area> [SOURCES <file>...] [QML_FILES <file>...] [RESOURCES <file>...])
#
# SOURCES and QML_FILES are paths relative to src/; RESOURCES are absolute paths (their
# resource alias is set by the caller). QML files and resources all go into the one QML
# module "OrvexDeck" that App builds.

set(ORVEX_SRC_DIR ${PROJECT_SOURCE_DIR}/src)
set(ORVEX_AREA_INCLUDE_DIR ${CMAKE_BINARY_DIR}/area_include)

# What every area is compiled against: the Qt modules, QCoro and JSON.
add_library(orvex_area_base INTERFACE)
target_link_libraries(orvex_area_base INTERFACE
  Qt6::Core Qt6::Gui Qt6::Network Qt6::Concurrent Qt6::DBus Qt6::Qml Qt6::Quick Qt6::Pdf
  QCoro6::Core QCoro6::Network QCoro6::Qml QCoro6::Quick
  nlohmann_json::nlohmann_json)

# The precompiled header every area reuses (same flags as the areas, so it stays valid).
add_library(orvex_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/orvex_pch_anchor.cpp)
target_link_libraries(orvex_pch PRIVATE orvex_area_base)
set_target_properties(orvex_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_precompile_headers(orvex_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/orvex_pch.h)

function(orvex_area_target area out)
  string(REPLACE "/" "_" name "${area}")
  set(${out} orvex_${name} PARENT_SCOPE)
endfunction()

function(orvex_add_area area)
  cmake_parse_arguments(ARG "" "" "USES;LIBRARIES" ${ARGN})
  orvex_area_target(${area} target)
  if(TARGET ${target})
    message(FATAL_ERROR "Area ${area} is added twice.")
  endif()
  add_library(${target} OBJECT)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set(include_root ${ORVEX_AREA_INCLUDE_DIR}/${target})
  # Made anew at every configure, so a header moved away is no longer reachable here.
  file(REMOVE_RECURSE ${include_root})
  file(MAKE_DIRECTORY ${include_root})
  target_include_directories(${target} PUBLIC ${include_root})
  target_link_libraries(${target} PUBLIC orvex_area_base)
  foreach(use IN LISTS ARG_USES)
    orvex_area_target(${use} use_target)
    if(NOT TARGET ${use_target})
      message(FATAL_ERROR
        "Area ${area} uses ${use}, which is not below it in the layer list (ORVEX_AREAS in src/CMakeLists.txt).")
    endif()
    target_link_libraries(${target} PUBLIC ${use_target})
  endforeach()
  if(ARG_LIBRARIES)
    target_link_libraries(${target} PUBLIC ${ARG_LIBRARIES})
  endif()
  target_precompile_headers(${target} REUSE_FROM orvex_pch)
  set_property(GLOBAL APPEND PROPERTY ORVEX_AREA_TARGETS ${target})
  set_property(GLOBAL PROPERTY ORVEX_AREA_USES_${target} ${ARG_USES})
endfunction()

# The area targets an area stands on, itself first, then everything below it that it
# reaches through USES. Object libraries do not pass their objects on, so a program
# linked against a few areas without App needs this whole list.
function(orvex_area_closure area out)
  orvex_area_target(${area} target)
  set(closure ${target})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_property(uses GLOBAL PROPERTY ORVEX_AREA_USES_${current})
    foreach(use IN LISTS uses)
      orvex_area_target(${use} use_target)
      if(NOT use_target IN_LIST closure)
        list(APPEND closure ${use_target})
        list(APPEND pending ${use_target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

function(orvex_area_sources area)
  cmake_parse_arguments(ARG "" "" "SOURCES;QML_FILES;RESOURCES" ${ARGN})
  if(ARG_SOURCES)
    orvex_area_target(${area} target)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "Area ${area} has C++ sources but no orvex_add_area().")
    endif()
    set(include_root ${ORVEX_AREA_INCLUDE_DIR}/${target})
    foreach(source IN LISTS ARG_SOURCES)
      target_sources(${target} PRIVATE ${ORVEX_SRC_DIR}/${source})
      if(source MATCHES "\\.h$")
        get_filename_component(header_dir ${source} DIRECTORY)
        file(MAKE_DIRECTORY ${include_root}/${header_dir})
        file(CREATE_LINK ${ORVEX_SRC_DIR}/${source} ${include_root}/${source} SYMBOLIC)
        set_property(GLOBAL APPEND PROPERTY ORVEX_HEADER_DIRS ${ORVEX_SRC_DIR}/${header_dir})
      endif()
    endforeach()
  endif()
  foreach(qml IN LISTS ARG_QML_FILES)
    set_property(GLOBAL APPEND PROPERTY ORVEX_QML_FILES ${qml})
  endforeach()
  foreach(resource IN LISTS ARG_RESOURCES)
    set_property(GLOBAL APPEND PROPERTY ORVEX_RESOURCES ${resource})
  endforeach()
endfunction()
