# Progress, prompts and failure classes read from task output.
lerobot_add_area_gtest(lerobot_output_tests
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_progress_tracker_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_prompt_failure_test.cpp
)
