# Avatars: the cache, picking and encoding a picture, and the avatar view.
orvex_area_sources(auth
  SOURCES
    auth/avatar/orvex_avatar_picture.h auth/avatar/orvex_avatar_picture.cpp
    auth/avatar/avatar_image_limits.h auth/avatar/avatar_image_limits.cpp
    auth/avatar/apng_writer.h auth/avatar/apng_writer.cpp
    auth/avatar/avatar_picker.h auth/avatar/avatar_picker.cpp
    auth/avatar/account_avatar_cache.h auth/avatar/account_avatar_cache.cpp
    auth/avatar/account_active_avatar.h auth/avatar/account_active_avatar.cpp
  QML_FILES
    auth/avatar/OrvexAvatar.qml
)
