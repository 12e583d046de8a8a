# The firmware gallery and the firmware purpose icons.
orvex_area_sources(embedded/experience
  SOURCES
    embedded/experience/gallery/embedded_firmware_icon.h embedded/experience/gallery/embedded_firmware_icon.cpp
  QML_FILES
    embedded/experience/gallery/EmbeddedFirmwareGallery.qml
    embedded/experience/gallery/EmbeddedFirmwareGalleryCard.qml
)
