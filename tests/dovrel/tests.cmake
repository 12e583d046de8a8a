# The Dovrel humanoid: RPC client and controller against the scripted JSON-RPC server,
# the catalog, the system values, the system service against a private sshd with real
# sudo dressed as the robot, the camera view against real MJPEG streams, the remote
# control's states, the function and servo panels in a window, and where the action
# panels show a failure with the robot's service down.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/dovrel_rpc/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/mjpeg/fixture.cmake)
set(dovrel_test_dir ${CMAKE_CURRENT_LIST_DIR})
orvex_add_gtest(dovrel_tests SOURCES
  ${dovrel_test_dir}/dovrel_rpc_peer.h
  ${dovrel_test_dir}/dovrel_robot_computer.h
  ${dovrel_test_dir}/dovrel_rpc_test.cpp
  ${dovrel_test_dir}/dovrel_catalog_test.cpp
  ${dovrel_test_dir}/dovrel_controller_test.cpp
  ${dovrel_test_dir}/dovrel_system_values_test.cpp
  ${dovrel_test_dir}/dovrel_system_service_test.cpp
  ${dovrel_test_dir}/dovrel_experience_test.cpp
  ${dovrel_test_dir}/dovrel_camera_view_test.cpp
  ${dovrel_test_dir}/dovrel_remote_calls.h
  ${dovrel_test_dir}/dovrel_remote_test.cpp
  ${dovrel_test_dir}/dovrel_function_panels_test.cpp
  ${dovrel_test_dir}/dovrel_failed_action_lines_test.cpp
  ${dovrel_test_dir}/dovrel_settings_panel_test.cpp
  LIBRARIES orvex_sshd_fixture orvex_fake_dovrel_rpc orvex_mjpeg_peers orvex_discovery_network)

# From the real root view to the humanoid's overview, actions, terminal button and remote
# control, and its panels light and dark (also with its JSON-RPC service down), each in a
# private network namespace.
orvex_add_window_tests(robot_family_journey_tests PREFIX dovrel_
  SUITES DovrelJourney DovrelScreenshots DovrelRemoteScreenshots DovrelServiceDownScreenshots
  SOURCES ${dovrel_test_dir}/dovrel_journey_test.cpp ${dovrel_test_dir}/dovrel_screenshot_test.cpp
    ${dovrel_test_dir}/dovrel_remote_journey_test.cpp ${dovrel_test_dir}/dovrel_remote_screenshot_test.cpp
    ${dovrel_test_dir}/dovrel_service_down_screenshot_test.cpp
    ${dovrel_test_dir}/dovrel_robot_rig.h ${PROJECT_SOURCE_DIR}/tests/support/saved_robot_journey.h
  LIBRARIES orvex_sshd_fixture orvex_fake_dovrel_rpc orvex_mjpeg_peers orvex_discovery_network)

# The remote-control panel on a display of its own: real X key events go to its window.
orvex_add_window_tests(robot_family_journey_tests PREFIX dovrel_
  SUITES DovrelRemotePanelWindow
  SOURCES ${dovrel_test_dir}/dovrel_remote_panel_test.cpp ${dovrel_test_dir}/dovrel_remote_calls.h
  LIBRARIES orvex_fake_dovrel_rpc)
