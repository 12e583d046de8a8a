# Which platform's layout is shown, and the system's appearance settings.
orvex_area_sources(ui SOURCES
  ui/platform/orvex_platform.h ui/platform/orvex_platform.cpp
  ui/platform/orvex_platform_settings.h ui/platform/orvex_platform_settings.cpp
)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  orvex_area_sources(ui SOURCES
    ui/platform/linux/orvex_platform_settings_linux.h ui/platform/linux/orvex_platform_settings_linux.cpp
  )
endif()
