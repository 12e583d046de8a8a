# Free space where a dataset is about to be written, measured by the runtime's Python.
orvex_area_sources(lerobot SOURCES
  lerobot/storage/lerobot_storage_report.h lerobot/storage/lerobot_storage_report.cpp
  lerobot/storage/lerobot_storage_service.h
  lerobot/storage/system_lerobot_storage_service.h lerobot/storage/system_lerobot_storage_service.cpp
)
