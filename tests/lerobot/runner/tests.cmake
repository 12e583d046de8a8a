# Tasks as real child processes: failures to start, output, masking, stdin, tree stop.
lerobot_add_area_gtest(lerobot_runner_tests
  ${CMAKE_CURRENT_LIST_DIR}/system_lerobot_command_runner_test.cpp
)
