# Tests of the device link, one folder per feature as in src/device_setup.
foreach(feature wifi login discovery catalog)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
