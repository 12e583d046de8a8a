# The UI kit's gallery: every control in its states, for screenshots and benchmarks.
list(APPEND APP_SOURCES
  ui/gallery/orvex_kit_gallery.h ui/gallery/orvex_kit_gallery.cpp
)
list(APPEND APP_QML_FILES
  ui/gallery/OrvexKitGallery.qml
)
