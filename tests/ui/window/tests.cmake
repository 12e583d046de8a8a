# Tests of the window buttons and drag strips.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_window_actions_test.cpp)
orvex_add_qml_test(orvex_window_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
