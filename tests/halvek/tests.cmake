# The Halvek ROS car: rosbridge client, controller, drive and examples states, plug-in,
# against the scripted rosbridge peer and a private sshd dressed as a car.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/rosbridge/fixture.cmake)
set(halvek_test_dir ${CMAKE_CURRENT_LIST_DIR})
orvex_add_gtest(halvek_tests SOURCES
  ${halvek_test_dir}/halvek_car.h
  ${halvek_test_dir}/halvek_bridge_test.cpp
  ${halvek_test_dir}/halvek_identity_test.cpp
  ${halvek_test_dir}/halvek_controller_test.cpp
  ${halvek_test_dir}/halvek_drive_test.cpp
  ${halvek_test_dir}/halvek_examples_test.cpp
  ${halvek_test_dir}/halvek_experience_test.cpp
  LIBRARIES orvex_sshd_fixture orvex_fake_rosbridge)

# From the real root view to the car's drive panel, and the car's panels light and dark,
# connected and not, each in a private network namespace.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/mjpeg/fixture.cmake)
orvex_add_window_tests(robot_family_journey_tests PREFIX halvek_
  SUITES HalvekJourney HalvekScreenshots
  SOURCES ${halvek_test_dir}/halvek_journey_test.cpp ${halvek_test_dir}/halvek_screenshot_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/saved_robot_journey.h
  LIBRARIES orvex_sshd_fixture orvex_fake_rosbridge orvex_mjpeg_peers orvex_discovery_network)
