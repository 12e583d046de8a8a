# The workflow profile with its JSON reading rules, and its file store.
orvex_area_sources(lerobot SOURCES
  lerobot/profile/lerobot_json_values.h lerobot/profile/lerobot_json_values.cpp
  lerobot/profile/lerobot_enum_table.h
  lerobot/profile/lerobot_policy_type.h lerobot/profile/lerobot_policy_type.cpp
  lerobot/profile/lerobot_device_target.h lerobot/profile/lerobot_device_target.cpp
  lerobot/profile/lerobot_video_codec.h lerobot/profile/lerobot_video_codec.cpp
  lerobot/profile/lerobot_training_preset.h lerobot/profile/lerobot_training_preset.cpp
  lerobot/profile/lerobot_product_preset.h lerobot/profile/lerobot_product_preset.cpp
  lerobot/profile/lerobot_profile_format_exception.h lerobot/profile/lerobot_profile_format_exception.cpp
  lerobot/profile/lerobot_profile_reading.h lerobot/profile/lerobot_profile_reading.cpp
  lerobot/profile/lerobot_camera_config.h lerobot/profile/lerobot_camera_config.cpp
  lerobot/profile/lerobot_port_identity.h lerobot/profile/lerobot_port_identity.cpp
  lerobot/profile/lerobot_profile.h lerobot/profile/lerobot_profile.cpp
  lerobot/profile/lerobot_profile_store_exception.h lerobot/profile/lerobot_profile_store_exception.cpp
  lerobot/profile/lerobot_profile_store.h
  lerobot/profile/file_lerobot_profile_store.h lerobot/profile/file_lerobot_profile_store.cpp
)
