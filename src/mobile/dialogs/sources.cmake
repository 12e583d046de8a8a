# The iOS look's choice sheet, alert and text prompt: the native shell's first, else
# in-app views on the modal host; and the phone modal sheet's opening.
orvex_area_sources(mobile
  SOURCES
    mobile/dialogs/mobile_sheet_action.h mobile/dialogs/mobile_sheet_action.cpp
    mobile/dialogs/mobile_native_dialogs.h mobile/dialogs/mobile_native_dialogs.cpp
    mobile/dialogs/mobile_dialogs.h mobile/dialogs/mobile_dialogs.cpp
  QML_FILES
    mobile/dialogs/MobileDialogButton.qml
    mobile/dialogs/MobileActionSheetView.qml
    mobile/dialogs/MobileAlertView.qml
    mobile/dialogs/MobileTextPromptView.qml
)
