# CTest entries for a GoogleTest program, one per test suite.
#
# Every process of a test program first loads App and the ~80 libraries under it and
# starts a Qt application: about 0.3 s of processor time before a case runs, which for
# one process per case was a third of the whole suite's time on two processors. A suite's
# cases share a fixture and run in one process; CTest still runs the suites side by side.
#
#   orvex_add_gtest_suites(<target> [PREFIX <prefix>] [LAUNCHER <command>...]
#                          [SERIAL_SUITES <suite>...] [PROPERTIES <name> <value>...])
#
# The suites are listed when CTest starts (as gtest_discover_tests' PRE_TEST mode does),
# again only after the program or its registration changed. Each entry is named after its suite with the
# prefix before it ("SavedDeviceRows", "Table/JpegFrameSplit") and runs
# "<launcher> <program> --gtest_filter=<suite>.*". SERIAL_SUITES run alone (RUN_SERIAL).
# A case that skips shows as skipped in the entry's output; the entry passes unless a
# case fails (a skip pattern on the entry would hide the failures beside it).
function(orvex_add_gtest_suites target)
  cmake_parse_arguments(ARG "" "PREFIX" "LAUNCHER;SERIAL_SUITES;PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(include_file "${base}_suites_include.cmake")
  set(suites_file "${base}_suites.cmake")
  set(properties WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" ${ARG_PROPERTIES})
  list(JOIN properties "]==] [==[" properties_text)
  list(JOIN ARG_LAUNCHER "]==] [==[" launcher_text)
  if(launcher_text)
    set(launcher_text "[==[${launcher_text}]==] ")
  endif()
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program \"$<TARGET_FILE:${target}>\")
set(serial_suites \"${ARG_SERIAL_SUITES}\")
set(suites_file \"${suites_file}\")
if(NOT EXISTS \"\${program}\")
  add_test(${target}_NOT_BUILT \"\${program}\")
  return()
endif()
if(NOT EXISTS \"\${suites_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${suites_file}\"
   OR \"${include_file}\" IS_NEWER_THAN \"\${suites_file}\")
  execute_process(COMMAND \"\${program}\" --gtest_list_tests
    WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"\${program} --gtest_list_tests failed (\${result}):\\n\${listing}\${errors}\")
  endif()
  set(entries \"\")
  string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
  foreach(line IN LISTS lines)
    # Suite lines start in the first column (\"Suite.\", \"Instance/Suite.  # TypeParam = …\").
    if(line MATCHES \"^([A-Za-z0-9_/]+)\\\\.\")
      set(suite \"\${CMAKE_MATCH_1}\")
      set(name \"${ARG_PREFIX}\${suite}\")
      string(APPEND entries \"add_test([==[\${name}]==] ${launcher_text}[==[\${program}]==] [==[--gtest_filter=\${suite}.*]==])\\n\")
      string(APPEND entries \"set_tests_properties([==[\${name}]==] PROPERTIES [==[${properties_text}]==])\\n\")
      # (CTest reads this file without the project's policies: no IN_LIST.)
      list(FIND serial_suites \"\${suite}\" serial_index)
      if(NOT serial_index EQUAL -1)
        string(APPEND entries \"set_tests_properties([==[\${name}]==] PROPERTIES RUN_SERIAL TRUE)\\n\")
      endif()
    endif()
  endforeach()
  file(WRITE \"\${suites_file}\" \"\${entries}\")
endif()
include(\"\${suites_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
