# The stored login, the keychain and the devices kept on phones and tablets.
orvex_area_sources(auth SOURCES
  auth/store/secure_key_value_storage.h
  auth/store/in_memory_secure_storage.h auth/store/in_memory_secure_storage.cpp
  auth/store/keychain_secure_storage.h auth/store/keychain_secure_storage.cpp
  auth/store/auth_local_prefs.h auth/store/auth_local_prefs.cpp
  auth/store/auth_local_store.h auth/store/auth_local_store.cpp
  auth/store/secure_auth_local_store.h auth/store/secure_auth_local_store.cpp
  auth/store/saved_device_local_store.h auth/store/saved_device_local_store.cpp
)
