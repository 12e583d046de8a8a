# The model-history records and their stored, request and context forms.
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_records_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/agent/agent_test_support.h)
