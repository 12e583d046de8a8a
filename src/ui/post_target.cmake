# Shaders are baked into the App library's resources (:/OrvexDeck/assets/shaders/*.qsb).
qt_add_shaders(App "orvex_shaders"
  PREFIX "/OrvexDeck"
  BASE ${PROJECT_SOURCE_DIR}
  FILES ${PROJECT_SOURCE_DIR}/assets/shaders/strands.frag
)
