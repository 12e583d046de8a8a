# The connect wizard for network robots: power on, join the host to Wi-Fi, find the
# device and log in, then hand the login to the hub.
orvex_area_sources(hub
  SOURCES
    hub/setup_wizard/setup_notices.h
    hub/setup_wizard/setup_wizard_services.h
    hub/setup_wizard/setup_wizard_values.h hub/setup_wizard/setup_wizard_values.cpp
    hub/setup_wizard/jetson_setup_controller.h hub/setup_wizard/jetson_setup_controller.cpp
    hub/setup_wizard/wifi_connect_panel_model.h hub/setup_wizard/wifi_connect_panel_model.cpp
    hub/setup_wizard/device_scan_panel_model.h hub/setup_wizard/device_scan_panel_model.cpp
  QML_FILES
    hub/setup_wizard/JetsonSetupScreen.qml
    hub/setup_wizard/SetupPalette.qml
    hub/setup_wizard/SetupHeader.qml
    hub/setup_wizard/SetupStepper.qml
    hub/setup_wizard/SetupStepPill.qml
    hub/setup_wizard/SetupStepConnector.qml
    hub/setup_wizard/SetupStepIntro.qml
    hub/setup_wizard/SetupStepTransition.qml
    hub/setup_wizard/SetupStageCard.qml
    hub/setup_wizard/SetupStageLayout.qml
    hub/setup_wizard/SetupFooter.qml
    hub/setup_wizard/SetupNavButton.qml
    hub/setup_wizard/SetupGuideLink.qml
    hub/setup_wizard/SetupDialogTitle.qml
    hub/setup_wizard/PowerInstructionPanel.qml
    hub/setup_wizard/NonDeviceWifiDialog.qml
    hub/setup_wizard/WifiConnectPanel.qml
    hub/setup_wizard/WifiNetworkRow.qml
    hub/setup_wizard/WifiSignalBars.qml
    hub/setup_wizard/WifiPasswordDialog.qml
    hub/setup_wizard/DeviceScanPanel.qml
    hub/setup_wizard/DiscoveredDeviceProductCard.qml
    hub/setup_wizard/DeviceCardStatusOverlay.qml
    hub/setup_wizard/ManualSshLoginDialog.qml
    hub/setup_wizard/DeviceConnectSuccessFlash.qml
    hub/setup_wizard/SuccessCheck.qml
    hub/setup_wizard/DeviceCardConnectedDot.qml
)
