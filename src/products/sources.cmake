# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
list(APPEND APP_SOURCES
  products/resource_course_home.h products/resource_course_home.cpp
)
