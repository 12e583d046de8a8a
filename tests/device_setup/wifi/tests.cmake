# Host Wi-Fi scan and join.
orvex_add_gtest(device_setup_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/wifi_parsers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wifi_join_scan_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wifi_system_tools_test.cpp
)
