# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
# Intel HEX decoding, shared by the engines that take HEX images.
list(APPEND APP_SOURCES
  embedded/flash/intel_hex.h embedded/flash/intel_hex.cpp
)
# Joining a build's images into one flat image.
list(APPEND APP_SOURCES
  embedded/flash/firmware_image_merge.h embedded/flash/firmware_image_merge.cpp
)
