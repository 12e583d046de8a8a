# The window buttons and drag strips.
orvex_area_sources(ui
  SOURCES
    ui/window/orvex_window_actions.h ui/window/orvex_window_actions.cpp
  QML_FILES
    ui/window/OrvexMacWindowControls.qml
    ui/window/OrvexMacWindowDragArea.qml
)
