# The Halvek ROS car: its rosbridge client, controller and identity, the drive and
# examples panels' states, its product plug-in and its panels.
find_package(Qt6 REQUIRED COMPONENTS WebSockets)
orvex_add_area(halvek
  USES common network ui media device_tools/ssh device_setup products
  LIBRARIES Qt6::WebSockets)
orvex_area_sources(halvek
  SOURCES
    halvek/halvek_bridge.h halvek/halvek_bridge.cpp
    halvek/halvek_identity.h halvek/halvek_identity.cpp
    halvek/halvek_controller.h halvek/halvek_controller.cpp
    halvek/halvek_drive.h halvek/halvek_drive.cpp
    halvek/halvek_examples.h halvek/halvek_examples.cpp
    halvek/halvek_experience.h halvek/halvek_experience.cpp
  QML_FILES
    halvek/HalvekOverviewPanel.qml
    halvek/HalvekDrivePanel.qml
    halvek/HalvekJoystick.qml
    halvek/HalvekCameraFrame.qml
    halvek/HalvekExamplesPanel.qml
)
