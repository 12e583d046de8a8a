# The strands animation, the start-up warm-up and the glass background.
orvex_area_sources(ui
  SOURCES
    ui/strands/orvex_strands.h ui/strands/orvex_strands.cpp
    ui/strands/orvex_strands_frame.h ui/strands/orvex_strands_frame.cpp
  QML_FILES
    ui/strands/OrvexStrands.qml
    ui/strands/OrvexGlassBackground.qml
    ui/strands/OrvexStartupWarmUp.qml
)
