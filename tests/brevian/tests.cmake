# The Brevian robot arm: gateway client and controller against the scripted gateway, the
# robot computer's facts and service switches against a private sshd with real sudo, the
# overview's values and the plug-in as the root registers it.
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
  LIBRARIES orvex_sshd_fixture orvex_fake_brevian_gateway)

# From the real root view to the arm's overview, and the overview light and dark, each in
# a private network namespace and a real window under its own Xvfb server; screenshots go
# to build/screenshots.
add_executable(brevian_journey_tests ${brevian_test_dir}/brevian_journey_test.cpp
  ${brevian_test_dir}/brevian_screenshot_test.cpp ${PROJECT_SOURCE_DIR}/tests/support/saved_robot_journey.h)
target_link_libraries(brevian_journey_tests PRIVATE orvex_gtest_main App fake_account_service orvex_sshd_fixture
  orvex_fake_brevian_gateway orvex_discovery_network Qt6::Test GTest::gtest)
target_include_directories(brevian_journey_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(brevian_journey_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(brevian_journey_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
foreach(suite BrevianJourney BrevianOverviewScreenshots)
  add_test(NAME brevian_${suite}
    COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb
      $<TARGET_FILE:brevian_journey_tests> --gtest_filter=${suite}.*)
  set_tests_properties(brevian_${suite} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endforeach()
