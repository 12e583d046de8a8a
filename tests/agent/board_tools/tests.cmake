# The board agent's local tools: the project copy's path guard and the file tools.
orvex_add_gtest(agent_board_tools_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_workspace_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_file_tools_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/agent_embedded_tool_catalogue_test.cpp)
