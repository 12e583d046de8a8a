# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
list(APPEND APP_SOURCES
  embedded/embedded_catalog.h embedded/embedded_catalog.cpp
)
