# The terminal emulator and the terminal sessions and tabs, against a private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(workbench_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/terminal_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/terminal_emulator_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_output_feeder_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_view_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_terminal_workspace_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ssh_terminal_session_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux_reference_tests.cpp
)
target_link_libraries(workbench_tests PRIVATE orvex_sshd_fixture)
# Byte streams recorded from bash's line editor, which the emulator and tmux are fed.
target_compile_definitions(workbench_tests PRIVATE
  ORVEX_READLINE_SESSIONS_DIR="${CMAKE_CURRENT_LIST_DIR}/readline_sessions")

# The terminal running a full-screen program in a real window under its own Xvfb
# server, light and dark; the screenshots go to build/screenshots.
add_executable(workbench_terminal_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/terminal_screenshot_test.cpp)
target_link_libraries(workbench_terminal_screenshot_tests PRIVATE orvex_gtest_main App orvex_sshd_fixture
  Qt6::Test GTest::gtest)
target_include_directories(workbench_terminal_screenshot_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(workbench_terminal_screenshot_tests PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(workbench_terminal_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME workbench_terminal_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:workbench_terminal_screenshot_tests>)
set_tests_properties(workbench_terminal_screenshots PROPERTIES TIMEOUT 180)
# Chinese typed into the terminal view (key events, the ibus pinyin input method fed
# real X key presses, a paste) read back on a private sshd, under its own Xvfb server.
orvex_add_window_tests(workbench_terminal_window_tests PREFIX workbench_
  SUITES TerminalTypedText
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_typed_text_test.cpp
  LIBRARIES orvex_sshd_fixture)
