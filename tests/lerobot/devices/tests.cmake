# Camera discovery, the arm check's marker, calibration files and joint limits.
orvex_add_gtest(lerobot_engine_tests AREA lerobot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_device_readers_test.cpp
)
