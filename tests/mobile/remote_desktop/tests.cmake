# The workspace's remote desktop section: touch input and the keyboard row against a
# recording client, the views in a real window over hand-played RFB servers and an
# unreachable device.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/rfb_server/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
set(mobile_remote_desktop_test_dir ${CMAKE_CURRENT_LIST_DIR})
orvex_add_window_tests(mobile_remote_desktop_window_tests PREFIX mobile_
  SUITES MobileRemoteDesktop MobileRemoteKeyboard
  SOURCES ${mobile_remote_desktop_test_dir}/recording_rfb_sink.h ${mobile_remote_desktop_test_dir}/scripted_desktop.h
    ${mobile_remote_desktop_test_dir}/mobile_remote_pointer_test.cpp
    ${mobile_remote_desktop_test_dir}/mobile_remote_view_test.cpp
    ${mobile_remote_desktop_test_dir}/mobile_remote_keyboard_test.cpp
  LIBRARIES orvex_scripted_rfb_server orvex_sshd_fixture)

# From the phone's real root to a robot's desktop on a loopback sshd: x11vnc on an Xvfb
# display prepared by the set-up script, driven by real touches and the keyboard row and
# watched by an X client of the test. Its own display and x11vnc stay in its own network
# namespace, so it runs beside other tests.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/robot_fleet/fixture.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVEX_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
orvex_add_window_tests(mobile_remote_desktop_window_tests PREFIX mobile_
  SUITES MobileRemoteDesktopEndToEnd
  SOURCES ${mobile_remote_desktop_test_dir}/mobile_remote_desktop_journey_test.cpp
    ${mobile_remote_desktop_test_dir}/x_input_recorder.h ${mobile_remote_desktop_test_dir}/x_input_recorder.cpp
    ${PROJECT_SOURCE_DIR}/tests/mobile/mobile_workspace_rig_window.h ${PROJECT_SOURCE_DIR}/tests/mobile/mobile_products_rig.h
    ${PROJECT_SOURCE_DIR}/tests/hub/robot_fleet_rig.h
  LIBRARIES orvex_fake_robot_fleet orvex_loopback_http_server PkgConfig::ORVEX_TEST_XCB)

# The section's pictures: build/screenshots/mobile-remote-desktop-*.png.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/vnc_servers/fixture.cmake)
orvex_add_window_tests(mobile_remote_desktop_window_tests PREFIX mobile_
  SOURCES ${mobile_remote_desktop_test_dir}/mobile_remote_desktop_screenshots_test.cpp
  LIBRARIES orvex_vnc_server_process)
add_test(NAME mobile_remote_desktop_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_remote_desktop_window_tests> --gtest_filter=MobileRemoteDesktopScreenshots.*)
set_tests_properties(mobile_remote_desktop_screenshots PROPERTIES TIMEOUT 300)
