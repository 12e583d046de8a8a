# Tests of the product-shell controls and the product palette.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/product_experience_palette_test.cpp)
orvex_add_qml_test(ui_product_shell_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
