list(APPEND APP_SOURCES
  ui/orvex_platform.h ui/orvex_platform.cpp
  ui/orvex_window_actions.h ui/orvex_window_actions.cpp
  ui/orvex_platform_settings.h ui/orvex_platform_settings.cpp
  ui/orvex_theme_colors.h ui/orvex_theme_colors.cpp
  ui/orvex_theme.h ui/orvex_theme.cpp
  ui/orvex_page_motion.h ui/orvex_page_motion.cpp
  ui/orvex_theme_controller.h ui/orvex_theme_controller.cpp
  ui/orvex_color_math.h ui/orvex_color_math.cpp
  ui/orvex_theme_data.h ui/orvex_theme_data.cpp
  ui/product_experience_palette.h ui/product_experience_palette.cpp
  ui/orvex_accessibility.h ui/orvex_accessibility.cpp
  ui/orvex_product_identity.h
)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(APPEND APP_SOURCES
    ui/platform/linux/orvex_platform_settings_linux.h ui/platform/linux/orvex_platform_settings_linux.cpp
  )
endif()
list(APPEND APP_QML_FILES
  ui/OrvexStartupWarmUp.qml
  ui/OrvexMacWindowControls.qml
  ui/OrvexMacWindowDragArea.qml
  ui/OrvexFadePageSwitcher.qml
)
include(${CMAKE_CURRENT_LIST_DIR}/motion_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/strands_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fonts_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/collections_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/controls_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/feedback_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/menus_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/text_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dialogs_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/gallery_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/workbench_sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/product_shell_sources.cmake)
