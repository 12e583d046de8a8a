# The device folder chooser and the workspace settings dialog of the Code panel.
orvex_area_sources(code SOURCES
  code/views/picker/code_directory_picker_model.cpp code/views/picker/code_directory_picker_model.h
  code/views/picker/code_workspace_settings_model.cpp code/views/picker/code_workspace_settings_model.h
)
orvex_area_sources(code QML_FILES
  code/views/picker/CodeDirectoryPicker.qml
  code/views/picker/CodeWorkspaceSettingsDialog.qml
)
