# Recording, dataset, training and evaluation rules.
orvex_area_sources(lerobot SOURCES
  lerobot/workflow/lerobot_json_file.h lerobot/workflow/lerobot_json_file.cpp
  lerobot/workflow/lerobot_recording_validation.h lerobot/workflow/lerobot_recording_validation.cpp
  lerobot/workflow/lerobot_recording_estimate.h lerobot/workflow/lerobot_recording_estimate.cpp
  lerobot/workflow/lerobot_dataset_directory_inspection.h lerobot/workflow/lerobot_dataset_directory_inspection.cpp
  lerobot/workflow/lerobot_dataset_episode_count.h lerobot/workflow/lerobot_dataset_episode_count.cpp
  lerobot/workflow/lerobot_dataset_guidance.h lerobot/workflow/lerobot_dataset_guidance.cpp
  lerobot/workflow/lerobot_dataset_preview_protocol.h lerobot/workflow/lerobot_dataset_preview_protocol.cpp
  lerobot/workflow/lerobot_hub_repository_id.h lerobot/workflow/lerobot_hub_repository_id.cpp
  lerobot/workflow/lerobot_training_validation.h lerobot/workflow/lerobot_training_validation.cpp
  lerobot/workflow/lerobot_evaluation_validation.h lerobot/workflow/lerobot_evaluation_validation.cpp
  lerobot/workflow/lerobot_training_guidance.h lerobot/workflow/lerobot_training_guidance.cpp
  lerobot/workflow/lerobot_training_recovery.h lerobot/workflow/lerobot_training_recovery.cpp
  lerobot/workflow/lerobot_policy_artifacts.h lerobot/workflow/lerobot_policy_artifacts.cpp
)
