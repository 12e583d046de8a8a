# The phone and tablet layout.
orvex_area_sources(mobile QML_FILES
  mobile/OrvexMobileApp.qml
)
