# Tests of the fonts shipped with the application.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/orvex_fonts_test.cpp)
# The list of icon code points the views use; every one must be in the bundled font.
target_compile_definitions(ui_tests PRIVATE
  ORVEX_ICON_CODE_POINTS_FILE="${PROJECT_SOURCE_DIR}/tools/lucide_code_points.txt")
