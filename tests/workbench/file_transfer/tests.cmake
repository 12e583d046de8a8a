# The file transfer: formats and paths, and the session against a private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(workbench_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/file_transfer_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/file_transfer_format_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_transfer_session_tests.cpp
)
target_link_libraries(workbench_tests PRIVATE orvex_sshd_fixture)
target_sources(workbench_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/file_transfer_view_tests.cpp)

# The view mid-transfer in a real window under its own Xvfb server, light and dark;
# the screenshots go to build/screenshots.
add_executable(workbench_file_transfer_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/file_transfer_screenshot_test.cpp)
target_link_libraries(workbench_file_transfer_screenshot_tests PRIVATE orvex_gtest_main App orvex_sshd_fixture
  Qt6::Test GTest::gtest)
target_include_directories(workbench_file_transfer_screenshot_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(workbench_file_transfer_screenshot_tests PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(workbench_file_transfer_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME workbench_file_transfer_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:workbench_file_transfer_screenshot_tests>)
set_tests_properties(workbench_file_transfer_screenshots PROPERTIES TIMEOUT 180)
