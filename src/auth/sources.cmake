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
)
list(APPEND APP_QML_FILES
  auth/OrvexLoginScreen.qml
  auth/OrvexAvatar.qml
)
list(APPEND APP_LINK_LIBRARIES Qt6Keychain::Qt6Keychain)
