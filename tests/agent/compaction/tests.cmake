# Context usage, limits and compaction with a fake summariser.
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_context_manager_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/await_task.h)
