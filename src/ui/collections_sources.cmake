# The animated list and the reflow grid.
list(APPEND APP_SOURCES
  ui/orvex_reflow_layout.h ui/orvex_reflow_layout.cpp
  ui/orvex_reflow_alignment.h
)
list(APPEND APP_QML_FILES
  ui/OrvexReflowGrid.qml
)
list(APPEND APP_QML_FILES
  ui/OrvexAnimatedList.qml
)
