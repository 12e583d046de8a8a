# Tests of the strands animation, the start-up warm-up and the glass background.
orvex_add_gtest(orvex_strands_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/strands/orvex_strands_inputs_test.cpp)
orvex_add_qml_test(orvex_strands_qml_tests ${CMAKE_CURRENT_LIST_DIR}/strands/qml)
