# The greyscale program of dimmed device pictures (:/OrvexDeck/assets/shaders/device_greyscale.frag.qsb).
qt_add_shaders(App "device_setup_shaders"
  PREFIX "/OrvexDeck"
  BASE ${PROJECT_SOURCE_DIR}
  FILES ${PROJECT_SOURCE_DIR}/assets/shaders/device_greyscale.frag
)
