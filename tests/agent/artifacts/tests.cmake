# Images and web results found in provider tool output.
orvex_add_gtest(agent_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_provider_artifacts_test.cpp)
