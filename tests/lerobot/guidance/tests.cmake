# Recovery-card texts, the permission terminal (stub terminals on PATH) and the settings opener.
orvex_add_gtest(lerobot_engine_tests AREA lerobot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/lerobot_permission_guidance_test.cpp
)
