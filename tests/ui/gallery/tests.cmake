# The gallery's screenshots in three looks; a real window under its own Xvfb server,
# screenshots go to build/screenshots.
add_executable(ui_gallery_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/gallery_screenshot_test.cpp)
target_link_libraries(ui_gallery_screenshot_tests PRIVATE orvex_gtest_main App Qt6::Test GTest::gtest)
target_include_directories(ui_gallery_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(ui_gallery_screenshot_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(ui_gallery_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME ui_gallery_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:ui_gallery_screenshot_tests>)
set_tests_properties(ui_gallery_screenshots PROPERTIES TIMEOUT 180)
