# The animated list and the reflow grids.
orvex_area_sources(ui
  SOURCES
    ui/collections/orvex_reflow_layout.h ui/collections/orvex_reflow_layout.cpp
    ui/collections/orvex_reflow_alignment.h
  QML_FILES
    ui/collections/OrvexReflowGrid.qml
    ui/collections/OrvexFilteredReflowGrid.qml
    ui/collections/OrvexAnimatedList.qml
)
