# The command lines of the workflow's tasks and the inline programs they pass.
orvex_area_sources(lerobot SOURCES
  lerobot/commands/lerobot_command_spec.h
  lerobot/commands/lerobot_inline_programs.h lerobot/commands/lerobot_inline_programs.cpp
  lerobot/commands/lerobot_camera_preview_program.h lerobot/commands/lerobot_camera_preview_program.cpp
  lerobot/commands/lerobot_dataset_preview_program.h lerobot/commands/lerobot_dataset_preview_program.cpp
  lerobot/commands/lerobot_command_builder.h lerobot/commands/lerobot_command_builder.cpp
)
