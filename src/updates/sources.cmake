# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
list(APPEND APP_SOURCES
  updates/app_update_info.h
)
list(APPEND APP_QML_FILES
  updates/OrvexUpdateBanner.qml
)
