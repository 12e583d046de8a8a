# Workspace and runtime locations and the environment of a task process.
orvex_area_sources(lerobot SOURCES
  lerobot/paths/lerobot_environment.h lerobot/paths/lerobot_environment.cpp
  lerobot/paths/lerobot_host_context.h lerobot/paths/lerobot_host_context.cpp
  lerobot/paths/lerobot_workspace_paths.h lerobot/paths/lerobot_workspace_paths.cpp
  lerobot/paths/lerobot_runtime_paths.h lerobot/paths/lerobot_runtime_paths.cpp
  lerobot/paths/lerobot_process_environment.h lerobot/paths/lerobot_process_environment.cpp
)
