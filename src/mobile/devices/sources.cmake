# The products tab: the saved devices with their reachability (the phone's file merged
# with the account's list), opening them and the sessions the home holds, the page and
# its cards.
orvex_area_sources(mobile
  SOURCES
    mobile/devices/mobile_device_presence.h mobile/devices/mobile_device_presence.cpp
    mobile/devices/mobile_saved_device_check.h mobile/devices/mobile_saved_device_check.cpp
    mobile/devices/mobile_connected_device.h mobile/devices/mobile_connected_device.cpp
    mobile/devices/mobile_devices_controller.h mobile/devices/mobile_devices_controller.cpp
    mobile/devices/mobile_device_opening.cpp
  QML_FILES
    mobile/devices/MobileProductsPage.qml
    mobile/devices/MobileDeviceCard.qml
    mobile/devices/MobileAddDeviceCard.qml
    mobile/devices/MobileDeviceCardAction.qml
    mobile/devices/MobileDeviceSetupComingPage.qml
)
