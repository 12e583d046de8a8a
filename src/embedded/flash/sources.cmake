# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
list(APPEND APP_SOURCES
  embedded/flash/flash_engine.h embedded/flash/flash_engine.cpp
  embedded/flash/flash_clock.h embedded/flash/flash_clock.cpp
  embedded/flash/flash_failure.h embedded/flash/flash_failure.cpp
  embedded/flash/flash_progress_stream.h embedded/flash/flash_progress_stream.cpp
  embedded/flash/flash_run.h embedded/flash/flash_run.cpp
)
list(APPEND APP_SOURCES
  embedded/flash/slip_codec.h embedded/flash/slip_codec.cpp
  embedded/flash/esp_command.h embedded/flash/esp_command.cpp
  embedded/flash/esp_chips.h embedded/flash/esp_chips.cpp
)
list(APPEND APP_SOURCES
  embedded/flash/esp_flash_engine.h embedded/flash/esp_flash_engine.cpp
  embedded/flash/esp_native_usb_flash_engine.h embedded/flash/esp_native_usb_flash_engine.cpp
)
