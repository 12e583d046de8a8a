# Tests of the theme, the theme controller and the accessibility rules.
orvex_add_gtest(ui_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/theme_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_data_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_accessibility_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_qml_test.cpp
)
