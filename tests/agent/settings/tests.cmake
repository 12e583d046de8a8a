# The agent settings, model choices and reasoning levels.
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_settings_test.cpp)
