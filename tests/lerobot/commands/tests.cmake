# The exact command lines of every workflow task and the folders they resolve.
orvex_add_gtest(lerobot_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_command_builder_test.cpp
)

# The episode preview program under Debian's Python and the test runtime's LeRobot.
orvex_add_gtest(lerobot_dataset_preview_program_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_dataset_preview_program_test.cpp
)
target_compile_definitions(lerobot_dataset_preview_program_tests PRIVATE
  ORVEXDECK_LEROBOT_RUNTIME_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/lerobot_runtime")
