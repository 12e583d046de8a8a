# Tests of toasts.
orvex_add_qml_test(orvex_feedback_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
