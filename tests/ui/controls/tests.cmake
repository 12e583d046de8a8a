# Tests of the UI kit's controls.
orvex_add_gtest(ui_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/orvex_control_values_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_arc_geometry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_tap_target_key_repeat_test.cpp)
orvex_add_qml_test(ui_controls_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
