# Progress, prompts and failure classes read from task output.
orvex_add_gtest(lerobot_engine_tests AREA lerobot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_progress_tracker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_prompt_failure_test.cpp
)
