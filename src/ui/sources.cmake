list(APPEND APP_SOURCES
  ui/orvex_platform.h ui/orvex_platform.cpp
  ui/orvex_platform_settings.h ui/orvex_platform_settings.cpp
  ui/orvex_theme_colors.h ui/orvex_theme_colors.cpp
  ui/orvex_theme.h ui/orvex_theme.cpp
  ui/orvex_page_motion.h ui/orvex_page_motion.cpp
  ui/orvex_theme_controller.h ui/orvex_theme_controller.cpp
)
list(APPEND APP_QML_FILES
  ui/OrvexStartupWarmUp.qml
  ui/OrvexMacWindowControls.qml
  ui/OrvexFadePageSwitcher.qml
)
include(${CMAKE_CURRENT_LIST_DIR}/motion_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fonts_sources.cmake)
