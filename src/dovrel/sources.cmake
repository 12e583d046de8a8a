# The Dovrel humanoid: its JSON-RPC client, function and action catalog, controller, the
# robot's system settings over its own SSH login, its product plug-in and panels.
orvex_add_area(dovrel
  USES common network ui media device_tools/ssh device_setup auth products
  LIBRARIES Qt6::Svg)
orvex_area_sources(dovrel
  SOURCES
    dovrel/dovrel_catalog.h dovrel/dovrel_catalog.cpp
    dovrel/dovrel_rpc_exception.h dovrel/dovrel_rpc_exception.cpp
    dovrel/dovrel_rpc.h dovrel/dovrel_rpc.cpp
    dovrel/dovrel_controller.h dovrel/dovrel_controller.cpp
    dovrel/dovrel_system_info.h dovrel/dovrel_system_info.cpp
    dovrel/dovrel_wifi_conf.h dovrel/dovrel_wifi_conf.cpp
    dovrel/dovrel_hotspot_password.h dovrel/dovrel_hotspot_password.cpp
    dovrel/dovrel_system_service.h dovrel/dovrel_system_service.cpp
    dovrel/dovrel_system_controller.h dovrel/dovrel_system_controller.cpp
    dovrel/dovrel_camera_status.h dovrel/dovrel_camera_status.cpp
    dovrel/dovrel_remote_commands.h dovrel/dovrel_remote_commands.cpp
    dovrel/dovrel_joystick_state.h dovrel/dovrel_joystick_state.cpp
    dovrel/dovrel_keyboard_state.h dovrel/dovrel_keyboard_state.cpp
    dovrel/dovrel_tinted_svg.h dovrel/dovrel_tinted_svg.cpp
    dovrel/dovrel_servo_calibration.h dovrel/dovrel_servo_calibration.cpp
    dovrel/dovrel_experience.h dovrel/dovrel_experience.cpp
  QML_FILES
    dovrel/DovrelOverviewPanel.qml
    dovrel/DovrelStaWifiDialog.qml
    dovrel/DovrelHotspotPasswordDialog.qml
    dovrel/DovrelErrorText.qml
    dovrel/DovrelMediaSplit.qml
    dovrel/DovrelActionPanel.qml
    dovrel/DovrelImagePlaceholder.qml
    dovrel/DovrelInfoPanel.qml
    dovrel/DovrelScrollColumn.qml
    dovrel/DovrelCameraView.qml
    dovrel/DovrelCameraFrame.qml
    dovrel/DovrelRemotePanel.qml
    dovrel/DovrelRemoteModeTabs.qml
    dovrel/DovrelRemoteModeLayout.qml
    dovrel/DovrelKeyBadge.qml
    dovrel/DovrelJoystick.qml
    dovrel/DovrelFunctionPanel.qml
    dovrel/DovrelVisionPanel.qml
    dovrel/DovrelSensorsPanel.qml
    dovrel/DovrelServoGrid.qml
    dovrel/DovrelSettingsPanel.qml
)
# The remote control's illustrations, drawn in one colour: :/OrvexDeck/assets/images/dovrel/...
foreach(drawing keyboard.svg gamepad.svg)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/assets/images/dovrel/${drawing}
    PROPERTIES QT_RESOURCE_ALIAS assets/images/dovrel/${drawing})
  orvex_area_sources(dovrel RESOURCES ${PROJECT_SOURCE_DIR}/assets/images/dovrel/${drawing})
endforeach()
