# Tests of the theme, the product palette and the accessibility rules.
set(ORVEX_UI_THEME_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/theme_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_data_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/product_experience_palette_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_accessibility_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orvex_theme_qml_test.cpp
)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(APPEND ORVEX_UI_THEME_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_platform_settings_linux_test.cpp)
endif()
orvex_add_gtest(ui_theme_tests SOURCES ${ORVEX_UI_THEME_TEST_SOURCES})
