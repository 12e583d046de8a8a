# The board agent's local tools: the project copy's path guard, the tool catalogue and the file tools.
orvex_area_sources(agent SOURCES
  agent/board_tools/agent_workspace_exception.h agent/board_tools/agent_workspace_exception.cpp
  agent/board_tools/agent_embedded_workspace.h agent/board_tools/agent_embedded_workspace.cpp
  agent/board_tools/agent_embedded_tool_exception.h agent/board_tools/agent_embedded_tool_exception.cpp
  agent/board_tools/agent_embedded_file_tools.h agent/board_tools/agent_embedded_file_tools.cpp
  agent/board_tools/agent_embedded_tool_catalogue.h agent/board_tools/agent_embedded_tool_catalogue.cpp
)
