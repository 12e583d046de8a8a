# The phone home: its state (tabs, shared controllers, native tab bar hand-over), the
# four tabs and the two looks' tab bars.
orvex_area_sources(mobile
  SOURCES
    mobile/home/mobile_home_controller.h mobile/home/mobile_home_controller.cpp
  QML_FILES
    mobile/home/MobileHomeScreen.qml
    mobile/home/MobileLiquidGlassTabBar.qml
    mobile/home/MobileNavigationBar.qml
)
