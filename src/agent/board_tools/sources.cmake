# The board agent's local tools: the project copy's path guard, the tool catalogue, the
# file tools, the toolchain, the firmware records and the executor with its cloud form;
# the project folder packed as a ZIP file for the user, and the name it is offered under.
orvex_area_sources(agent SOURCES
  agent/board_tools/agent_workspace_exception.h agent/board_tools/agent_workspace_exception.cpp
  agent/board_tools/agent_embedded_workspace.h agent/board_tools/agent_embedded_workspace.cpp
  agent/board_tools/agent_embedded_tool_exception.h agent/board_tools/agent_embedded_tool_exception.cpp
  agent/board_tools/agent_embedded_file_tools.h agent/board_tools/agent_embedded_file_tools.cpp
  agent/board_tools/agent_embedded_tool_catalogue.h agent/board_tools/agent_embedded_tool_catalogue.cpp
  agent/board_tools/agent_board_services.h
  agent/board_tools/agent_build_result.h
  agent/board_tools/agent_toolchain_process.h agent/board_tools/agent_toolchain_process.cpp
  agent/board_tools/agent_embedded_toolchain.h agent/board_tools/agent_embedded_toolchain.cpp
  agent/board_tools/agent_firmware_record.h agent/board_tools/agent_firmware_record.cpp
  agent/board_tools/agent_firmware_texts.h agent/board_tools/agent_firmware_texts.cpp
  agent/board_tools/agent_embedded_tools.h agent/board_tools/agent_embedded_tools.cpp
  agent/board_tools/agent_cloud_workspace_exception.h agent/board_tools/agent_cloud_workspace_exception.cpp
  agent/board_tools/agent_build_service.h agent/board_tools/agent_build_service.cpp
  agent/board_tools/agent_cloud_embedded_tools.h agent/board_tools/agent_cloud_embedded_tools.cpp
  agent/board_tools/embedded_workspace_export_exception.h agent/board_tools/embedded_workspace_export_exception.cpp
  agent/board_tools/embedded_workspace_zip.h agent/board_tools/embedded_workspace_zip.cpp
  agent/board_tools/embedded_workspace_export.h agent/board_tools/embedded_workspace_export.cpp
)
