# Tests of the workbench tools, one folder per feature as in src/workbench.
foreach(feature remote_desktop)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
