# The UI kit's gallery: every control in its states, for screenshots and benchmarks.
orvex_area_sources(ui
  SOURCES ui/gallery/orvex_kit_gallery.h ui/gallery/orvex_kit_gallery.cpp
  QML_FILES ui/gallery/OrvexKitGallery.qml
)
