# Tests of this area.
# Host Wi-Fi scan and join.
orvex_add_gtest(wifi_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/wifi_parsers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wifi_join_scan_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wifi_system_tools_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
)
# Tests of the device login and sessions, against the private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(device_login_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/device_login_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulator_probe_tests.cpp
)
target_link_libraries(device_login_tests PRIVATE orvex_sshd_fixture)
# LAN discovery: rules and loopback scans.
orvex_add_gtest(discovery_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/discovery_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discovery_scan_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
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
orvex_add_gtest(discovery_namespace_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/discovery_namespace_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
)
target_link_libraries(discovery_namespace_tests PRIVATE orvex_discovery_network)
# Device catalog, product pictures and pinned devices.
orvex_add_gtest(device_catalog_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/device_catalog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pinned_devices_store_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
)
orvex_add_qml_test(device_card_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
