# Tests of the boards area: the catalog and its sources, the flash controller.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
foreach(feature catalog controller)
  include(${CMAKE_CURRENT_LIST_DIR}/${feature}/tests.cmake)
endforeach()
