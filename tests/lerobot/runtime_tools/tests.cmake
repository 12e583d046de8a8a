# The application's commands against the generated test runtime: the arm check on a
# simulated servo bus, camera validation over video files, prompts, stdin and masking.
orvex_add_gtest(lerobot_engine_tests AREA lerobot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_runtime_tools_test.cpp
)
target_compile_definitions(lerobot_engine_tests PRIVATE
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
