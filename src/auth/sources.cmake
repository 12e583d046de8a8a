list(APPEND APP_SOURCES
  auth/app_user.h
  auth/auth_api.h
  auth/auth_local_prefs.h
  auth/auth_local_store.h auth/auth_local_store.cpp
)
list(APPEND APP_QML_FILES
  auth/OrvexLoginScreen.qml
)
