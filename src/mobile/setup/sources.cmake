# Onboarding a new robot from the phone: the phone's Wi-Fi through the native side's
# channel (with the runtime permissions it needs), the three-step screen over the connect
# wizard's engine, and its step views.
orvex_area_sources(mobile
  SOURCES
    mobile/setup/mobile_permissions.h mobile/setup/mobile_permissions.cpp
    mobile/setup/mobile_network_access.h mobile/setup/mobile_network_access.cpp
    mobile/setup/mobile_wifi_adapters.h mobile/setup/mobile_wifi_adapters.cpp
    mobile/setup/mobile_device_setup_controller.h mobile/setup/mobile_device_setup_controller.cpp
  QML_FILES
    mobile/setup/MobileDeviceSetupScreen.qml
    mobile/setup/MobileSetupColors.qml
    mobile/setup/MobileSetupPressable.qml
    mobile/setup/MobileSetupStepHeader.qml
    mobile/setup/MobileSetupFooter.qml
    mobile/setup/MobileSetupStepIntro.qml
    mobile/setup/MobileSetupImagePanel.qml
    mobile/setup/MobileSetupStatusPill.qml
    mobile/setup/MobileSetupOnlineDot.qml
    mobile/setup/MobileWifiNetworkTile.qml
    mobile/setup/MobileDiscoveredDeviceTile.qml
    mobile/setup/MobileSetupInlineButton.qml
    mobile/setup/MobileSetupNotice.qml
    mobile/setup/MobileSetupEmptyPanel.qml
    mobile/setup/MobileSetupScanningPanel.qml
    mobile/setup/MobileSetupPowerStep.qml
    mobile/setup/MobileSetupNetworkStep.qml
    mobile/setup/MobileSetupDeviceStep.qml
)
# The power step's picture (tools/make_power_button_picture.py).
set(MOBILE_SETUP_PICTURE ${PROJECT_SOURCE_DIR}/assets/images/device_setup/jetson_power_button.png)
set_source_files_properties(${MOBILE_SETUP_PICTURE} PROPERTIES
  QT_RESOURCE_ALIAS assets/images/device_setup/jetson_power_button.png)
orvex_area_sources(mobile RESOURCES ${MOBILE_SETUP_PICTURE})
