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
