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

# Recording, dataset, training and evaluation rules.
list(APPEND APP_SOURCES
  lerobot/lerobot_json_file.h lerobot/lerobot_json_file.cpp
  lerobot/lerobot_recording_validation.h lerobot/lerobot_recording_validation.cpp
  lerobot/lerobot_recording_estimate.h lerobot/lerobot_recording_estimate.cpp
  lerobot/lerobot_dataset_directory_inspection.h lerobot/lerobot_dataset_directory_inspection.cpp
  lerobot/lerobot_dataset_episode_count.h lerobot/lerobot_dataset_episode_count.cpp
  lerobot/lerobot_dataset_guidance.h lerobot/lerobot_dataset_guidance.cpp
  lerobot/lerobot_dataset_preview_protocol.h lerobot/lerobot_dataset_preview_protocol.cpp
  lerobot/lerobot_hub_repository_id.h lerobot/lerobot_hub_repository_id.cpp
  lerobot/lerobot_training_validation.h lerobot/lerobot_training_validation.cpp
  lerobot/lerobot_evaluation_validation.h lerobot/lerobot_evaluation_validation.cpp
  lerobot/lerobot_training_guidance.h lerobot/lerobot_training_guidance.cpp
  lerobot/lerobot_training_recovery.h lerobot/lerobot_training_recovery.cpp
  lerobot/lerobot_policy_artifacts.h lerobot/lerobot_policy_artifacts.cpp
)
