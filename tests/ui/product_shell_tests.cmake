# Tests of the product-shell controls.
orvex_add_qml_test(ui_product_shell_qml_tests ${CMAKE_CURRENT_LIST_DIR}/product_shell/qml)
