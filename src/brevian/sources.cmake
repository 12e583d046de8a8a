# The Brevian robot arm: its gateway client and controller, the robot computer's facts
# and service switches over its own SSH login, the action groups kept on the robot and
# the servo-posing editor, its product plug-in and panels.
orvex_add_area(brevian
  USES common network ui device_tools/ssh device_setup products)
# The arm picture (tools/make_arm_picture.py): :/OrvexDeck/assets/images/brevian/arm_6dof.png
set_source_files_properties(${PROJECT_SOURCE_DIR}/assets/images/brevian/arm_6dof.png
  PROPERTIES QT_RESOURCE_ALIAS assets/images/brevian/arm_6dof.png)
orvex_area_sources(brevian
  SOURCES
    brevian/brevian_gateway_exception.h brevian/brevian_gateway_exception.cpp
    brevian/brevian_gateway.h brevian/brevian_gateway.cpp
    brevian/brevian_joint.h brevian/brevian_joint.cpp
    brevian/brevian_controller.h brevian/brevian_controller.cpp
    brevian/brevian_system_info.h brevian/brevian_system_info.cpp
    brevian/brevian_system_service.h brevian/brevian_system_service.cpp
    brevian/brevian_action_row.h
    brevian/brevian_action_group_exception.h brevian/brevian_action_group_exception.cpp
    brevian/brevian_action_group_commands.h brevian/brevian_action_group_commands.cpp
    brevian/brevian_action_group_store.h brevian/brevian_action_group_store.cpp
    brevian/brevian_action_editor.h brevian/brevian_action_editor.cpp
    brevian/brevian_overview_state.h brevian/brevian_overview_state.cpp
    brevian/brevian_experience.h brevian/brevian_experience.cpp
  QML_FILES
    brevian/BrevianOverviewPanel.qml
    brevian/BrevianActionEditorPanel.qml
    brevian/BrevianActionCanvas.qml
    brevian/BrevianActionButton.qml
    brevian/BrevianServoControl.qml
    brevian/BrevianValueField.qml
    brevian/BrevianActionTable.qml
    brevian/BrevianGroupPickerDialog.qml
  RESOURCES
    ${PROJECT_SOURCE_DIR}/assets/images/brevian/arm_6dof.png
)
