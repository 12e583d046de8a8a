# The setup wizard: its flow over fake services and a fake clock.
orvex_add_gtest(setup_wizard_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_rig.h
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/jetson_setup_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_scan_panel_model_test.cpp
)
