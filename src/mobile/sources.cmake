# The phone and tablet layout: its root and start-up phases, its two looks (theme, glass
# and the controls of each look), its sign-in screen over the account area, the page
# frame and navigation of its screens, the native shell bridge, the home with its tabs
# and the explore feed, the products tab's saved devices, the iOS look's dialogs, the
# account pages and the community and resources tabs, and the workspace of a connected
# device with its sections.
orvex_add_area(mobile
  USES common network host_channels ui device_tools/ssh device_setup auth agent workbench code products
    brevian dovrel hub)
orvex_area_sources(mobile
  SOURCES
    mobile/mobile_material_color.h mobile/mobile_material_color.cpp
    mobile/mobile_color_scheme.h mobile/mobile_color_scheme.cpp
    mobile/mobile_theme.h mobile/mobile_theme.cpp
    mobile/mobile_theme_singleton.h mobile/mobile_theme_singleton.cpp
  QML_FILES
    mobile/OrvexMobileApp.qml
    mobile/MobileBootstrapScreen.qml
    mobile/MobileGlassSurface.qml
    mobile/MobileAuthScreen.qml
    mobile/MobileAuthForm.qml
    mobile/controls/MobileActivityIndicator.qml
    mobile/controls/MobilePullToRefresh.qml
    mobile/controls/MobileSwitch.qml
    mobile/controls/MobileSwitchRow.qml
    mobile/controls/MobileSegmentedControl.qml
    mobile/controls/MobileFilledButton.qml
    mobile/controls/MobileTextButton.qml
    mobile/controls/MobileTonalButton.qml
    mobile/controls/MobileTextField.qml
    mobile/controls/MobileCard.qml
    mobile/controls/MobileInkRipple.qml
    mobile/controls/MobileModalSheet.qml
    mobile/controls/MobileFilterChip.qml
)
include(${CMAKE_CURRENT_LIST_DIR}/page/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/native_shell/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/explore/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/devices/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/home/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dialogs/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/account/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/portals/sources.cmake)
# The device workspace and its sections, each section a folder of its own; a section's
# folder is taken in once it exists.
foreach(feature workspace terminal files remote_desktop code agent controls)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/${feature}/sources.cmake)
  endif()
endforeach()
