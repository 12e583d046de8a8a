# Whether the managed runtime is complete (metadata, probes, scripts) and which training
# device it can use.
orvex_area_sources(lerobot SOURCES
  lerobot/inspection/lerobot_runtime_report.h lerobot/inspection/lerobot_runtime_report.cpp
  lerobot/inspection/lerobot_runtime_metadata.h lerobot/inspection/lerobot_runtime_metadata.cpp
  lerobot/inspection/lerobot_runtime_service.h
  lerobot/inspection/system_lerobot_runtime_service.h lerobot/inspection/system_lerobot_runtime_service.cpp
)
