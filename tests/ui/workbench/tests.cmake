# Tests of the workbench shell, the workbench controls and the anchor menu.
orvex_add_gtest(ui_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbench_values_test.cpp)
orvex_add_qml_test(ui_workbench_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)

# A workbench with placeholder panels in a real window under its own Xvfb server, light
# and dark; the screenshots go to build/screenshots.
add_executable(ui_workbench_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/workbench_screenshot_test.cpp)
target_link_libraries(ui_workbench_screenshot_tests PRIVATE orvex_gtest_main App Qt6::Test GTest::gtest)
target_include_directories(ui_workbench_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(ui_workbench_screenshot_tests PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
  ORVEXDECK_WORKBENCH_SCENE="${CMAKE_CURRENT_LIST_DIR}/WorkbenchScreenshotScene.qml")
set_target_properties(ui_workbench_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME ui_workbench_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:ui_workbench_screenshot_tests>)
set_tests_properties(ui_workbench_screenshots PROPERTIES TIMEOUT 180)
