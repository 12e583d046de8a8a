# Workspace and runtime locations and the task environment.
orvex_add_gtest(lerobot_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_paths_test.cpp
)
