# The Dovrel humanoid: its JSON-RPC client, function and action catalog, controller, the
# robot's system settings over its own SSH login, its product plug-in and panels.
orvex_add_area(dovrel
  USES common network ui device_tools/ssh device_setup products)
orvex_area_sources(dovrel
  SOURCES
    dovrel/dovrel_catalog.h dovrel/dovrel_catalog.cpp
    dovrel/dovrel_rpc_exception.h dovrel/dovrel_rpc_exception.cpp
    dovrel/dovrel_rpc.h dovrel/dovrel_rpc.cpp
    dovrel/dovrel_controller.h dovrel/dovrel_controller.cpp
    dovrel/dovrel_system_info.h dovrel/dovrel_system_info.cpp
    dovrel/dovrel_wifi_conf.h dovrel/dovrel_wifi_conf.cpp
    dovrel/dovrel_system_service.h dovrel/dovrel_system_service.cpp
    dovrel/dovrel_system_controller.h dovrel/dovrel_system_controller.cpp
    dovrel/dovrel_servo_calibration.h dovrel/dovrel_servo_calibration.cpp
    dovrel/dovrel_experience.h dovrel/dovrel_experience.cpp
  QML_FILES
    dovrel/DovrelOverviewPanel.qml
    dovrel/DovrelStaWifiDialog.qml
    dovrel/DovrelErrorText.qml
    dovrel/DovrelMediaSplit.qml
    dovrel/DovrelActionPanel.qml
    dovrel/DovrelImagePlaceholder.qml
    dovrel/DovrelInfoPanel.qml
    dovrel/DovrelScrollColumn.qml
    dovrel/DovrelCameraHero.qml
    dovrel/DovrelFunctionPanel.qml
    dovrel/DovrelVisionPanel.qml
    dovrel/DovrelSensorsPanel.qml
    dovrel/DovrelServoGrid.qml
    dovrel/DovrelSettingsPanel.qml
)
