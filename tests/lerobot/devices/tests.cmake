# Camera discovery, the arm check's marker, calibration files and joint limits.
lerobot_add_area_gtest(lerobot_devices_tests
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_device_readers_test.cpp
)
