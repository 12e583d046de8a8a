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
# connected and not, each in a private network namespace and a real window under its own
# Xvfb server; screenshots go to build/screenshots.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/mjpeg/fixture.cmake)
add_executable(halvek_journey_tests ${halvek_test_dir}/halvek_journey_test.cpp
  ${halvek_test_dir}/halvek_screenshot_test.cpp ${PROJECT_SOURCE_DIR}/tests/support/saved_robot_journey.h)
target_link_libraries(halvek_journey_tests PRIVATE orvex_gtest_main App fake_account_service orvex_sshd_fixture
  orvex_fake_rosbridge orvex_mjpeg_peers orvex_discovery_network Qt6::Test GTest::gtest)
target_include_directories(halvek_journey_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(halvek_journey_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(halvek_journey_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
foreach(suite HalvekJourney HalvekScreenshots)
  add_test(NAME halvek_${suite}
    COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb
      $<TARGET_FILE:halvek_journey_tests> --gtest_filter=${suite}.*)
  set_tests_properties(halvek_${suite} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endforeach()
