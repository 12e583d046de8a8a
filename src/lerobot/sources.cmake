# The LeRobot engine: the workflow profile and its store, port binding, workspace and
# runtime locations, and the recording, dataset, training and evaluation rules.
list(APPEND APP_SOURCES
  lerobot/lerobot_json_values.h lerobot/lerobot_json_values.cpp
  lerobot/lerobot_enum_table.h
  lerobot/lerobot_policy_type.h lerobot/lerobot_policy_type.cpp
  lerobot/lerobot_device_target.h lerobot/lerobot_device_target.cpp
  lerobot/lerobot_video_codec.h lerobot/lerobot_video_codec.cpp
  lerobot/lerobot_training_preset.h lerobot/lerobot_training_preset.cpp
  lerobot/lerobot_product_preset.h lerobot/lerobot_product_preset.cpp
  lerobot/lerobot_profile_format_exception.h lerobot/lerobot_profile_format_exception.cpp
  lerobot/lerobot_profile_reading.h lerobot/lerobot_profile_reading.cpp
  lerobot/lerobot_camera_config.h lerobot/lerobot_camera_config.cpp
  lerobot/lerobot_port_identity.h lerobot/lerobot_port_identity.cpp
  lerobot/lerobot_profile.h lerobot/lerobot_profile.cpp
  lerobot/lerobot_profile_store_exception.h lerobot/lerobot_profile_store_exception.cpp
  lerobot/lerobot_profile_store.h
  lerobot/file_lerobot_profile_store.h lerobot/file_lerobot_profile_store.cpp
)

# Serial ports of the arms and their binding by USB identity.
list(APPEND APP_SOURCES
  lerobot/lerobot_serial_port_filter.h lerobot/lerobot_serial_port_filter.cpp
  lerobot/lerobot_find_port_output.h lerobot/lerobot_find_port_output.cpp
  lerobot/lerobot_port_binding.h lerobot/lerobot_port_binding.cpp
)

# Workspace and runtime locations and the environment of a task process.
list(APPEND APP_SOURCES
  lerobot/lerobot_environment.h lerobot/lerobot_environment.cpp
  lerobot/lerobot_host_context.h lerobot/lerobot_host_context.cpp
  lerobot/lerobot_workspace_paths.h lerobot/lerobot_workspace_paths.cpp
  lerobot/lerobot_runtime_paths.h lerobot/lerobot_runtime_paths.cpp
  lerobot/lerobot_process_environment.h lerobot/lerobot_process_environment.cpp
)

