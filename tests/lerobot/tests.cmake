# Tests of the LeRobot engine.
set(LEROBOT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
orvex_add_gtest(lerobot_tests SOURCES
  ${LEROBOT_TEST_DIR}/lerobot_test_files.h
  ${LEROBOT_TEST_DIR}/lerobot_profile_test.cpp
  ${LEROBOT_TEST_DIR}/file_lerobot_profile_store_test.cpp
  ${LEROBOT_TEST_DIR}/lerobot_port_binding_test.cpp
  ${LEROBOT_TEST_DIR}/lerobot_paths_test.cpp
  ${LEROBOT_TEST_DIR}/lerobot_recording_rules_test.cpp
  ${LEROBOT_TEST_DIR}/lerobot_dataset_test.cpp
  ${LEROBOT_TEST_DIR}/lerobot_training_rules_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/coro_test_support.h
)
