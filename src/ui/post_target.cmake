# Shaders are baked into the App library's resources (:/OrvexDeck/assets/shaders/*.qsb).
qt_add_shaders(App "orvex_shaders"
  PREFIX "/OrvexDeck"
  BASE ${PROJECT_SOURCE_DIR}
  FILES ${PROJECT_SOURCE_DIR}/assets/shaders/strands.frag
)
# The backdrop blur of glass surfaces and of the anchor menu.
qt_add_shaders(App "backdrop_blur_shaders"
  PREFIX "/OrvexDeck"
  BASE ${PROJECT_SOURCE_DIR}
  FILES ${PROJECT_SOURCE_DIR}/assets/shaders/backdrop_blur_pass.frag
        ${PROJECT_SOURCE_DIR}/assets/shaders/backdrop_blur_composite.frag
)
