# Recovery-card texts, the permission terminal (stub terminals on PATH) and the settings opener.
lerobot_add_area_gtest(lerobot_guidance_tests
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_permission_guidance_test.cpp
)
