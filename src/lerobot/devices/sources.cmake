# Cameras, servos and calibration files: discovery, validation and the readers of what
# the runtime leaves behind.
orvex_area_sources(lerobot SOURCES
  lerobot/devices/lerobot_discovered_camera.h lerobot/devices/lerobot_discovered_camera.cpp
  lerobot/devices/lerobot_camera_validator.h
  lerobot/devices/system_lerobot_camera_validator.h lerobot/devices/system_lerobot_camera_validator.cpp
  lerobot/devices/lerobot_motor_check_result.h lerobot/devices/lerobot_motor_check_result.cpp
  lerobot/devices/lerobot_calibration_inspection.h lerobot/devices/lerobot_calibration_inspection.cpp
  lerobot/devices/lerobot_joint_limits_result.h lerobot/devices/lerobot_joint_limits_result.cpp
)
