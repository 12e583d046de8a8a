# Tasks as real child processes: failures to start, output, masking, stdin, tree stop.
orvex_add_gtest(lerobot_engine_tests AREA lerobot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/system_lerobot_command_runner_test.cpp
)
