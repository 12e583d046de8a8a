# Tests of the text inputs.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_text_rules_test.cpp)
orvex_add_qml_test(ui_text_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
