# The device hub: saved devices, reachability of saved robots.
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fake_hub_clock.h
  ${CMAKE_CURRENT_LIST_DIR}/reachability_test_support.h
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_reachability_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relative_time_and_presentation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripted_account.h
  ${CMAKE_CURRENT_LIST_DIR}/hub_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/device_hub_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shipped_board_series_test.cpp
)

# The reachability of saved robots against three fake robots on loopback addresses.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/robot_fleet/fixture.cmake)
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/robot_fleet_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/saved_device_reachability_fleet_test.cpp
)
target_link_libraries(hub_tests PRIVATE orvex_fake_robot_fleet)

# Reconnecting saved robots: scripted logins, and a changed host key on a private sshd.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hub_rig.h
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h
  ${CMAKE_CURRENT_LIST_DIR}/device_hub_reconnect_test.cpp
)
target_link_libraries(hub_tests PRIVATE orvex_sshd_fixture)

# The hub screen driven with real mouse events over scripted services (offscreen).
orvex_add_gtest(hub_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hub_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/hub_view_driver.h
  ${CMAKE_CURRENT_LIST_DIR}/hub_screen_view_test.cpp
)

# My Devices and the series page in a real window under its own Xvfb server, light and
# dark; the pictures go to build/screenshots.
add_executable(hub_screenshot_tests
  ${CMAKE_CURRENT_LIST_DIR}/hub_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/hub_view_driver.h
  ${CMAKE_CURRENT_LIST_DIR}/hub_screenshot_test.cpp)
target_link_libraries(hub_screenshot_tests PRIVATE orvex_gtest_main App Qt6::Test GTest::gtest)
target_include_directories(hub_screenshot_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(hub_screenshot_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(hub_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME hub_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:hub_screenshot_tests>)
set_tests_properties(hub_screenshots PROPERTIES TIMEOUT 300)
include(${CMAKE_CURRENT_LIST_DIR}/flight/tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/setup_wizard/tests.cmake)
