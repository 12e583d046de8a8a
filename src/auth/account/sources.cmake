# The account window and the account chip.
orvex_area_sources(auth
  SOURCES
    auth/account/account_identity.h auth/account/account_identity.cpp
    auth/account/account_edit_rules.h auth/account/account_edit_rules.cpp
    auth/account/account_window_controller.h auth/account/account_window_controller.cpp
    auth/account/account_chip_controller.h auth/account/account_chip_controller.cpp
  QML_FILES
    auth/account/AccountChip.qml
    auth/account/AccountMenuTile.qml
    auth/account/AccountInfoRow.qml
    auth/account/AccountGlassButton.qml
    auth/account/AccountEditDialog.qml
    auth/account/AccountBioDialog.qml
    auth/account/AccountUsernameDialog.qml
    auth/account/AccountPasswordDialog.qml
    auth/account/AccountWindow.qml
)
