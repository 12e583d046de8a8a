# The Brevian robot arm: gateway client and controller against the scripted gateway, the
# robot computer's facts and service switches against a private sshd with real sudo, the
# overview's values, the plug-in as the root registers it, and the servo controller's
# failure line with the gateway down.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/brevian_gateway/fixture.cmake)
set(brevian_test_dir ${CMAKE_CURRENT_LIST_DIR})
orvex_add_gtest(brevian_tests SOURCES
  ${brevian_test_dir}/brevian_gateway_peer.h
  ${brevian_test_dir}/brevian_robot_computer.h
  ${brevian_test_dir}/brevian_gateway_test.cpp
  ${brevian_test_dir}/brevian_controller_test.cpp
  ${brevian_test_dir}/brevian_overview_values_test.cpp
  ${brevian_test_dir}/brevian_system_service_test.cpp
  ${brevian_test_dir}/brevian_experience_test.cpp
  ${brevian_test_dir}/brevian_robot_home.h
  ${brevian_test_dir}/brevian_action_group_store_test.cpp
  ${brevian_test_dir}/brevian_action_editor_test.cpp
  ${brevian_test_dir}/brevian_editor_failure_line_test.cpp
  LIBRARIES orvex_sshd_fixture orvex_fake_brevian_gateway)

# From the real root view to the arm's overview and to its servo controller (posing,
# saving, reopening, playing; shot light and dark), and the overview light and dark, each
# in a private network namespace.
orvex_add_window_tests(robot_family_journey_tests PREFIX brevian_
  SUITES BrevianJourney BrevianOverviewScreenshots BrevianEditorJourney
  SOURCES ${brevian_test_dir}/brevian_journey_test.cpp ${brevian_test_dir}/brevian_screenshot_test.cpp
    ${brevian_test_dir}/brevian_editor_journey_test.cpp ${brevian_test_dir}/brevian_robot_home.h
    ${PROJECT_SOURCE_DIR}/tests/support/saved_robot_journey.h
  LIBRARIES orvex_sshd_fixture orvex_fake_brevian_gateway orvex_discovery_network)

# The servo-controller canvas, its controls and the group picker in a real window.
orvex_add_qml_test(brevian_qml_tests ${brevian_test_dir}/qml)
