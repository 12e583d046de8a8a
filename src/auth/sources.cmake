# The system keychain (Secret Service on Linux).
find_package(Qt6Keychain REQUIRED)

list(APPEND APP_SOURCES
  auth/orvex_avatar_picture.h auth/orvex_avatar_picture.cpp
  auth/app_user.h
  auth/auth_api.h
  auth/auth_client_exception.h auth/auth_client_exception.cpp
  auth/iso_date_time.h auth/iso_date_time.cpp
  auth/auth_records.h auth/auth_records.cpp
  auth/shared_completion.h
  auth/auth_http_exchange.h auth/auth_http_exchange.cpp
  auth/auth_http_client.h auth/auth_http_client.cpp
  auth/secure_key_value_storage.h
  auth/in_memory_secure_storage.h auth/in_memory_secure_storage.cpp
  auth/keychain_secure_storage.h auth/keychain_secure_storage.cpp
  auth/auth_local_prefs.h auth/auth_local_prefs.cpp
  auth/auth_local_store.h auth/auth_local_store.cpp
  auth/secure_auth_local_store.h auth/secure_auth_local_store.cpp
  auth/saved_device_local_store.h auth/saved_device_local_store.cpp
  auth/avatar_image_limits.h auth/avatar_image_limits.cpp
  auth/apng_writer.h auth/apng_writer.cpp
  auth/avatar_picker.h auth/avatar_picker.cpp
  auth/account_avatar_cache.h auth/account_avatar_cache.cpp
  auth/auth_mode.h
  auth/auth_display_message.h auth/auth_display_message.cpp
  auth/hidden_web_page_factory.h
  auth/web_session_primer.h auth/web_session_primer.cpp
  auth/orvex_login_controller.h auth/orvex_login_controller.cpp
  auth/account_identity.h auth/account_identity.cpp
  auth/account_edit_rules.h auth/account_edit_rules.cpp
  auth/account_window_controller.h auth/account_window_controller.cpp
  auth/account_chip_controller.h auth/account_chip_controller.cpp
)
list(APPEND APP_QML_FILES
  auth/OrvexLoginScreen.qml
  auth/OrvexAvatar.qml
  auth/LoginBackground.qml
  auth/AccountChip.qml
  auth/login/LoginEntrance.qml
  auth/login/HalftoneWaves.qml
  auth/login/LoginField.qml
  auth/login/LoginOAuthButton.qml
  auth/login/LoginPrimaryButton.qml
  auth/login/LoginShowcasePanel.qml
  auth/login/LoginFormPage.qml
  auth/account/AccountMenuTile.qml
  auth/account/AccountInfoRow.qml
  auth/account/AccountGlassButton.qml
  auth/account/AccountEditDialog.qml
  auth/account/AccountBioDialog.qml
  auth/account/AccountUsernameDialog.qml
  auth/account/AccountPasswordDialog.qml
  auth/account/AccountWindow.qml
)
# Pictures of the sign-in screen, under :/OrvexDeck/assets/images/.
foreach(picture login_background.webp google_mark.svg)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/assets/images/${picture}
    PROPERTIES QT_RESOURCE_ALIAS assets/images/${picture})
  list(APPEND APP_RESOURCES ${PROJECT_SOURCE_DIR}/assets/images/${picture})
endforeach()
list(APPEND APP_LINK_LIBRARIES Qt6Keychain::Qt6Keychain)
