# The board overview section.
orvex_area_sources(embedded/experience QML_FILES
  embedded/experience/overview/EmbeddedOverviewPanel.qml
)
