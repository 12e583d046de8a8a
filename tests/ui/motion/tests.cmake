# Tests of page motion and transitions.
orvex_add_gtest(ui_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_fade_stack_controller_test.cpp)
orvex_add_qml_test(orvex_motion_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
