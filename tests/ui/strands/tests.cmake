# Tests of the strands animation, the start-up warm-up and the glass background.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_strands_inputs_test.cpp)
orvex_add_qml_test(orvex_strands_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)
# The start-up warm-up with the test-runner marker set but not "true": it may draw.
add_test(NAME orvex_warm_up_qml_tests
  COMMAND ${ORVEX_ISOLATED_RUN} $<TARGET_FILE:orvex_qml_tests> -input ${CMAKE_CURRENT_LIST_DIR}/warm_up_qml -import qrc:/)
set_tests_properties(orvex_warm_up_qml_tests PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVEXDECK_TEST_RUNNER=1"
  TIMEOUT 300)
