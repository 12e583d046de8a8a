# The phone agent section: its rules and views over the desktop panel's scripted
# conversation, and end to end over a real session with the private sshd as the device
# and the fake model service as the model; then its pictures in both looks.
set(mobile_agent_test_dir ${CMAKE_CURRENT_LIST_DIR})
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/sshd/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/robot_fleet/fixture.cmake)
orvex_add_window_tests(mobile_agent_window_tests PREFIX mobile_agent_
  SUITES MobileAgent MobileAgentTexts MobileAgentSession
  SOURCES ${mobile_agent_test_dir}/mobile_agent_test.cpp ${mobile_agent_test_dir}/mobile_agent_session_test.cpp
    ${mobile_agent_test_dir}/mobile_agent_rig.h ${mobile_agent_test_dir}/scripted_mobile_agent_session.h
    ${PROJECT_SOURCE_DIR}/tests/agent/panel/scripted_panel_session.h
  LIBRARIES orvex_fake_model_server orvex_sshd_fixture)

# The section reached from the application's real root: a saved robot's workspace.
orvex_add_window_tests(mobile_agent_window_tests PREFIX mobile_agent_
  SUITES MobileAgentJourney
  SOURCES ${mobile_agent_test_dir}/mobile_agent_journey_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/mobile/mobile_workspace_rig_window.h ${PROJECT_SOURCE_DIR}/tests/mobile/mobile_products_rig.h
  LIBRARIES orvex_loopback_http_server orvex_fake_robot_fleet)

# The section's pictures: build/screenshots/mobile-agent-*.png.
orvex_add_window_tests(mobile_agent_window_tests PREFIX mobile_agent_
  SOURCES ${mobile_agent_test_dir}/mobile_agent_screenshots_test.cpp)
add_test(NAME mobile_agent_screenshots
  COMMAND ${ORVEX_WINDOW_RUN}
    $<TARGET_FILE:mobile_agent_window_tests> --gtest_filter=MobileAgentScreenshots.*)
set_tests_properties(mobile_agent_screenshots PROPERTIES TIMEOUT 300)
