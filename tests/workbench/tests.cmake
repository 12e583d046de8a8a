# Tests of the device workbench tools, one folder per feature.
foreach(feature session terminal remote_connection)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
