# Recovery-card texts for serial ports and cameras, and the terminal and settings actions.
orvex_area_sources(lerobot SOURCES
  lerobot/guidance/lerobot_permission_guidance.h lerobot/guidance/lerobot_permission_guidance.cpp
  lerobot/guidance/lerobot_permission_actions.h lerobot/guidance/lerobot_permission_actions.cpp
)
