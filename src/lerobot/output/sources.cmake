# What a task's output means: progress snapshots, interactive prompts and failure classes.
orvex_area_sources(lerobot SOURCES
  lerobot/output/lerobot_output_formats.h lerobot/output/lerobot_output_formats.cpp
  lerobot/output/lerobot_task_progress.h lerobot/output/lerobot_task_progress.cpp
  lerobot/output/lerobot_progress_tracker.h lerobot/output/lerobot_progress_tracker.cpp
  lerobot/output/lerobot_prompt_hint.h
  lerobot/output/lerobot_prompt_interpreter.h lerobot/output/lerobot_prompt_interpreter.cpp
  lerobot/output/lerobot_failure_hint.h
  lerobot/output/lerobot_failure_interpreter.h lerobot/output/lerobot_failure_interpreter.cpp
)
