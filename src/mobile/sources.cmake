# The phone and tablet layout: its root and start-up phases, its two looks (theme, glass
# and the controls of each look), its sign-in screen over the account area, the iOS
# look's dialogs (native first) and the account and password pages.
orvex_add_area(mobile USES common host_channels ui auth)
orvex_area_sources(mobile
  SOURCES
    mobile/mobile_material_color.h mobile/mobile_material_color.cpp
    mobile/mobile_color_scheme.h mobile/mobile_color_scheme.cpp
    mobile/mobile_theme.h mobile/mobile_theme.cpp
    mobile/mobile_theme_singleton.h mobile/mobile_theme_singleton.cpp
    mobile/dialogs/mobile_sheet_action.h mobile/dialogs/mobile_sheet_action.cpp
    mobile/dialogs/mobile_native_dialogs.h mobile/dialogs/mobile_native_dialogs.cpp
    mobile/dialogs/mobile_dialogs.h mobile/dialogs/mobile_dialogs.cpp
    mobile/account/mobile_code_countdown.h mobile/account/mobile_code_countdown.cpp
  QML_FILES
    mobile/OrvexMobileApp.qml
    mobile/MobileBootstrapScreen.qml
    mobile/MobileHomeStandIn.qml
    mobile/MobileGlassSurface.qml
    mobile/MobileAuthScreen.qml
    mobile/MobileAuthForm.qml
    mobile/controls/MobileActivityIndicator.qml
    mobile/controls/MobileSwitch.qml
    mobile/controls/MobileSwitchRow.qml
    mobile/controls/MobileSegmentedControl.qml
    mobile/controls/MobileFilledButton.qml
    mobile/controls/MobileTextButton.qml
    mobile/controls/MobileTonalButton.qml
    mobile/controls/MobileTextField.qml
    mobile/controls/MobileCard.qml
    mobile/controls/MobileModalSheet.qml
    mobile/dialogs/MobileDialogButton.qml
    mobile/dialogs/MobileActionSheetView.qml
    mobile/dialogs/MobileAlertView.qml
    mobile/dialogs/MobileTextPromptView.qml
    mobile/account/MobileAccountScreen.qml
    mobile/account/MobileAccountHeader.qml
    mobile/account/MobileAccountAvatar.qml
    mobile/account/MobileAccountSection.qml
    mobile/account/MobileAccountRow.qml
    mobile/account/MobileAccountLeaveButton.qml
    mobile/account/MobileUsernameDialog.qml
    mobile/account/MobilePasswordResetScreen.qml
)
