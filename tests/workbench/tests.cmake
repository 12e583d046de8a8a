# Tests of the device workbench tools, one folder per feature as in src/workbench.
foreach(feature session terminal remote_connection remote_desktop file_transfer)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
