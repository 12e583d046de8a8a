# The plug-in of products no family serves, with its overview.
orvex_area_sources(products
  SOURCES
    products/unadapted/unadapted_controller.h
    products/unadapted/unadapted_experience.h products/unadapted/unadapted_experience.cpp
  QML_FILES
    products/unadapted/UnadaptedOverviewPanel.qml
)
