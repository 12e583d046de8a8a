# The account page and its password page, on the account window's controller under the
# phone's rules.
orvex_area_sources(mobile
  SOURCES
    mobile/account/mobile_code_countdown.h mobile/account/mobile_code_countdown.cpp
  QML_FILES
    mobile/account/MobileAccountScreen.qml
    mobile/account/MobileAccountHeader.qml
    mobile/account/MobileAccountAvatar.qml
    mobile/account/MobileAccountSection.qml
    mobile/account/MobileAccountRow.qml
    mobile/account/MobileAccountLeaveButton.qml
    mobile/account/MobileUsernameDialog.qml
    mobile/account/MobilePasswordResetScreen.qml
)
