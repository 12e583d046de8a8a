# LAN discovery: rules and loopback scans.
orvex_add_gtest(device_setup_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/discovery_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discovery_scan_test.cpp
)
# LAN discovery end to end, each test inside a network namespace it makes itself.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/discovery/fixture.cmake)
add_library(orvex_discovery_network STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/discovery_test_network.h
  ${PROJECT_SOURCE_DIR}/tests/support/discovery_test_network.cpp)
target_link_libraries(orvex_discovery_network PUBLIC App)
target_include_directories(orvex_discovery_network PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(orvex_discovery_network PRIVATE
  DISCOVERY_RESPONDER_PATH="$<TARGET_FILE:discovery_responder>")
add_dependencies(orvex_discovery_network discovery_responder)
orvex_add_gtest(device_setup_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/discovery_namespace_test.cpp
)
target_link_libraries(device_setup_tests PRIVATE orvex_discovery_network)
