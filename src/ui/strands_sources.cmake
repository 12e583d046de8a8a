# The strands animation, the start-up warm-up and the glass background.
list(APPEND APP_SOURCES
  ui/orvex_strands.h ui/orvex_strands.cpp
)
list(APPEND APP_QML_FILES
  ui/OrvexStrands.qml
  ui/OrvexGlassBackground.qml
)
