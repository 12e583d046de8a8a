# The timeline records: chat messages, to-dos, questions and background tasks.
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_timeline_records_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/agent/agent_test_support.h)
