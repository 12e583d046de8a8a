# Tasks as child processes: start, sanitised output events, stdin, tree stop, result.
orvex_area_sources(lerobot SOURCES
  lerobot/runner/lerobot_command_exception.h lerobot/runner/lerobot_command_exception.cpp
  lerobot/runner/lerobot_command_result.h
  lerobot/runner/lerobot_text_search.h lerobot/runner/lerobot_text_search.cpp
  lerobot/runner/lerobot_output_masker.h lerobot/runner/lerobot_output_masker.cpp
  lerobot/runner/lerobot_output_pump.h lerobot/runner/lerobot_output_pump.cpp
  lerobot/runner/lerobot_utf8_converters.h
  lerobot/runner/lerobot_process_wait.h lerobot/runner/lerobot_process_wait.cpp
  lerobot/runner/lerobot_process_tree.h lerobot/runner/lerobot_process_tree.cpp
  lerobot/runner/lerobot_probe_process.h lerobot/runner/lerobot_probe_process.cpp
  lerobot/runner/lerobot_running_command.h
  lerobot/runner/lerobot_command_runner.h lerobot/runner/lerobot_command_runner.cpp
  lerobot/runner/system_lerobot_command_runner.h lerobot/runner/system_lerobot_command_runner.cpp
  lerobot/runner/system_lerobot_running_command.h lerobot/runner/system_lerobot_running_command.cpp
)
