# The agent's tools on a network robot over SSH: the catalogue and dispatcher, the
# generated scripts (file tools, background tasks, the folder picker), patch parsing,
# web fetch and skills.
orvex_area_sources(agent SOURCES
  agent/remote_tools/agent_operation_cancelled.h agent/remote_tools/agent_operation_cancelled.cpp
  agent/remote_tools/agent_patch.h agent/remote_tools/agent_patch.cpp
  agent/remote_tools/agent_remote_tool_catalogue.h agent/remote_tools/agent_remote_tool_catalogue.cpp
  agent/remote_tools/agent_remote_directory_listing.h agent/remote_tools/agent_remote_directory_listing.cpp
  agent/remote_tools/agent_workspace_file.h
  agent/remote_tools/agent_remote_script_runner.h agent/remote_tools/agent_remote_script_runner.cpp
  agent/remote_tools/agent_remote_scripts.h agent/remote_tools/agent_remote_scripts.cpp
  agent/remote_tools/agent_background_task_scripts.h agent/remote_tools/agent_background_task_scripts.cpp
  agent/remote_tools/agent_public_address.h agent/remote_tools/agent_public_address.cpp
  agent/remote_tools/agent_web_fetcher.h agent/remote_tools/agent_web_fetcher.cpp
  agent/remote_tools/agent_remote_tools.h agent/remote_tools/agent_remote_tools.cpp
)
