# Tests of dialogs and the modal scrim.
orvex_add_qml_test(ui_dialogs_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
