# Tests of the host program: its channel logic over fakes and a manual clock, and the
# Linux window side.
orvex_add_gtest(runner_host_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/host/fake_window_backend.h
  ${CMAKE_CURRENT_LIST_DIR}/host/fake_wifi_services.h
  ${CMAKE_CURRENT_LIST_DIR}/host/manual_host_scheduler.h
  ${CMAKE_CURRENT_LIST_DIR}/host/window_actions_channel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host/wifi_scan_channel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host/wifi_scan_schedules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/linux/host_channels_linux_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/linux/mobile_network_channel_linux_test.cpp)
target_link_libraries(runner_host_tests PRIVATE orvex_host)

# The real OrvexDeck under an Xvfb the test starts itself, with a window manager: the
# application's zoom button maximises and restores the window, its close button ends
# the program.
add_executable(runner_real_host_tests ${CMAKE_CURRENT_LIST_DIR}/platform/linux/real_host_window_test.cpp)
target_link_libraries(runner_real_host_tests PRIVATE orvex_gtest_main Qt6::Core GTest::gtest)
target_include_directories(runner_real_host_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(runner_real_host_tests PRIVATE ORVEXDECK_APP_PATH="$<TARGET_FILE:OrvexDeck>")
add_dependencies(runner_real_host_tests OrvexDeck)
add_test(NAME runner_real_host_window
  COMMAND ${ORVEX_ISOLATED_RUN} env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:runner_real_host_tests>)
set_tests_properties(runner_real_host_window PROPERTIES TIMEOUT 180)

# The host's own window revealed by the entry point, under Xvfb with a window manager:
# once maximised or resized larger, clicks through the X server reach the controls
# beyond the size it was revealed at (desktop and phone layouts).
orvex_add_window_tests(runner_host_window_input_tests PREFIX runner_
  SUITES HostWindowInputDesktop HostWindowInputPhone
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform/linux/host_window_input_test.cpp
  LIBRARIES orvex_host)
