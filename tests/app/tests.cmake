# Tests of the application root.
orvex_add_gtest(app_root_state_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/root_state_test.cpp)

# Runs in a real window under its own Xvfb server; screenshots go to build/screenshots.
add_executable(app_root_view_tests ${CMAKE_CURRENT_LIST_DIR}/root_view_test.cpp)
target_link_libraries(app_root_view_tests PRIVATE orvex_gtest_main App Qt6::Test GTest::gtest)
target_include_directories(app_root_view_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(app_root_view_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(app_root_view_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME app_root_view_screenshots
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:app_root_view_tests>)
set_tests_properties(app_root_view_screenshots PROPERTIES TIMEOUT 180)

orvex_add_qml_test(app_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)

# Sign-in, hub and sign-out against the loopback account service, and a sign-in offline
# in a private network, in a real window under its own Xvfb server; screenshots go to
# build/screenshots.
add_executable(app_sign_in_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/sign_in_e2e_test.cpp)
target_link_libraries(app_sign_in_e2e_tests PRIVATE orvex_gtest_main App fake_account_service orvex_discovery_network Qt6::Test
  GTest::gtest)
target_include_directories(app_sign_in_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(app_sign_in_e2e_tests PRIVATE ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
set_target_properties(app_sign_in_e2e_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
add_test(NAME app_sign_in_e2e
  COMMAND ${ORVEX_WINDOW_RUN} $<TARGET_FILE:app_sign_in_e2e_tests>)
set_tests_properties(app_sign_in_e2e PROPERTIES TIMEOUT 180)

# Journeys from the real root view with the data the application ships: a board series
# and a board agent's build flashed over a pseudo-terminal, the boards workshop and the
# board agent's sessions over the loopback account and build services, a wired
# computer in a private network, a saved robot's Code panel and agent conversation over a
# loopback robot in a private network.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/avr_simavr/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/serial_pty/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/robot_fleet/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/http/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/esp_rom_loader/fixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/fixtures/model_server/fixture.cmake)
orvex_add_window_tests(app_journey_tests PREFIX app_journey_
  SUITES BoardSeriesJourney WiredSetupJourney RobotCodeJourney RobotAgentJourney RobotAgentModelJourney
    OfflineAgentJourney WorkshopJourney LeRobotFromHubJourney BoardAgentJourney BoardAgentSourceJourney
    BoardAgentFlashJourney LeRobotArmSetupJourney LeRobotCameraStepFromRoot LeRobotRecordJourney LeRobotTrainJourney
    LeRobotRunJourney LeRobotWorkflowWalk LeRobotWorkflowWalkToFirstRun LeRobotSettingsFromRoot
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/support/root_journey.h
    ${CMAKE_CURRENT_LIST_DIR}/journeys/board_series_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/wired_setup_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/robot_code_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/robot_agent_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/offline_agent_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/workshop_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_from_hub_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_arm_setup_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_camera_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_journey_rig.h
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_record_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_train_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_run_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_workflow_walk_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/lerobot_settings_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/board_agent_journey_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journeys/plugged_esp32_devkit.h
  LIBRARIES orvex_loopback_http_server orvex_simavr_arduino orvex_serial_pty orvex_discovery_network orvex_fake_robot_fleet
    orvex_esp_rom_simulator orvex_fake_model_server
  DEFINITIONS ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
# Its simulated board keeps to the wall clock only while it gets the processor.
set_tests_properties(app_journey_BoardSeriesJourney PROPERTIES RUN_SERIAL TRUE)
