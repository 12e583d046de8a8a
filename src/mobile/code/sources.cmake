# The Code section of a device's workspace: the panel's controller over the device's
# code workspace, its views in both looks, the folder picker, and the sheets and dialogs of
# its file operations and search.
orvex_area_sources(mobile
  SOURCES
    mobile/code/mobile_code_rules.h mobile/code/mobile_code_rules.cpp
    mobile/code/mobile_code_directory_picker.h mobile/code/mobile_code_directory_picker.cpp
    mobile/code/mobile_code_dialogs.h mobile/code/mobile_code_dialogs.cpp
    mobile/code/mobile_code_editor_sync.h mobile/code/mobile_code_editor_sync.cpp
    mobile/code/mobile_code_panel_controller.h mobile/code/mobile_code_panel_controller.cpp
  QML_FILES
    mobile/code/MobileCodeSection.qml
    mobile/code/MobileCodeColors.qml
    mobile/code/MobileCodeIconButton.qml
    mobile/code/MobileCodePanel.qml
    mobile/code/MobileCodeToolbar.qml
    mobile/code/MobileCodeStatus.qml
    mobile/code/MobileCodeMessage.qml
    mobile/code/MobileCodeExplorer.qml
    mobile/code/MobileCodeProjectBar.qml
    mobile/code/MobileCodeFileTree.qml
    mobile/code/MobileCodeEntryRow.qml
    mobile/code/MobileCodeDocumentView.qml
    mobile/code/MobileCodeConflictNotice.qml
    mobile/code/MobileCodeCompletionBar.qml
    mobile/code/MobileCodeDirectoryPicker.qml
    mobile/code/MobileCodeSearchPanel.qml
    mobile/code/MobileCodeSearchResults.qml
    mobile/code/MobileCodeChoiceSheet.qml
    mobile/code/MobileCodeAlertDialog.qml
    mobile/code/MobileCodeTextPromptDialog.qml
)
