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
