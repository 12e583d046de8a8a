# Tests of menus, selects and the modal host.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_menu_placement_test.cpp)
orvex_add_qml_test(ui_menus_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
