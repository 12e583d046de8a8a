# Tests of the LeRobot experience: the screen's state and the runtime gate over the real
# profile store, the production serial service on pseudo-terminals, generated runtimes,
# the real installer and a loopback TLS feed server.
include(${PROJECT_SOURCE_DIR}/tests/fixtures/serial_pty/fixture.cmake)
orvex_add_gtest(lerobot_experience_tests LIBRARIES orvex_serial_pty update_feed_server SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_experience_test_rig.h
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_experience_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_runtime_gate_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_runtime_experience_test.h
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_task_execution_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_task_log_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_ports_step_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_arm_steps_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_camera_step_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_camera_preview_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_episode_preview_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_record_step_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_hub_login_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_dataset_step_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_training_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_evaluate_step_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_hub_repository_rule_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_runtime_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_experience_views_test.cpp
)
target_compile_definitions(lerobot_experience_tests PRIVATE
  ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/runtime_archives"
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")

# The views' breakpoints and card heights (Qt Quick Test).
orvex_add_qml_test(lerobot_experience_qml_tests ${CMAKE_CURRENT_LIST_DIR}/qml)

# Every view in a real window under its own Xvfb server, light and dark; the screenshots
# go to build/screenshots (lerobot-<view>-<light|dark>.png).
add_executable(lerobot_experience_screenshot_tests ${CMAKE_CURRENT_LIST_DIR}/lerobot_experience_screenshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_camera_screenshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_train_run_screenshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_episode_preview_dialog_test.cpp)
target_link_libraries(lerobot_experience_screenshot_tests PRIVATE orvex_gtest_main App Qt6::Test GTest::gtest)
target_include_directories(lerobot_experience_screenshot_tests PRIVATE
  ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(lerobot_experience_screenshot_tests PRIVATE
  ORVEXDECK_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots"
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
set_target_properties(lerobot_experience_screenshot_tests PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
orvex_add_window_program_suites(lerobot_experience_screenshot_tests PREFIX lerobot_)
