# The application's commands against the generated test runtime: the arm check on a
# simulated servo bus, camera validation over video files, prompts, stdin and masking.
lerobot_add_area_gtest(lerobot_runtime_tools_tests
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_runtime_tools_test.cpp
)
target_compile_definitions(lerobot_runtime_tools_tests PRIVATE
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
