# Tests of the animated list and the reflow grid.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_reflow_layout_test.cpp)
orvex_add_qml_test(orvex_collections_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
