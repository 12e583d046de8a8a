# The boards catalog, its version merge and its four sources.
orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/embedded_catalog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/embedded_catalog_version_merge_test.cpp)

orvex_add_gtest(embedded_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/directory_embedded_catalog_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oss_embedded_catalog_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_source_embedded_catalog_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_embedded_catalog_source_test.cpp)
target_link_libraries(embedded_tests PRIVATE orvex_loopback_http_server)

# The firmware the built-in catalog ships, run on simulated chips.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/avr_simavr/fixture.cmake)
orvex_add_gtest(embedded_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/built_in_firmware_test.cpp)
target_link_libraries(embedded_tests PRIVATE orvex_simavr_arduino)
