# Board flashing: the job and engine contract, the run every engine shares, and the
# ESP, micro:bit, K210, STM32 and AVR engines.
orvex_add_area(embedded/flash USES common device_tools/serial)
orvex_area_sources(embedded/flash SOURCES
  embedded/flash/embedded_chip_family.h embedded/flash/embedded_chip_family.cpp
  embedded/flash/firmware_flash_progress.h
  embedded/flash/agent_build_artifact.h
  embedded/flash/flash_engine.h embedded/flash/flash_engine.cpp
  embedded/flash/flash_clock.h embedded/flash/flash_clock.cpp
  embedded/flash/flash_failure.h embedded/flash/flash_failure.cpp
  embedded/flash/flash_progress_stream.h embedded/flash/flash_progress_stream.cpp
  embedded/flash/flash_run.h embedded/flash/flash_run.cpp
  embedded/flash/flash_total.h embedded/flash/flash_total.cpp
  embedded/flash/bootloader_image.h embedded/flash/bootloader_image.cpp
  embedded/flash/serial_input_subscription.h embedded/flash/serial_input_subscription.cpp
  embedded/flash/serial_reply_queue.h embedded/flash/serial_reply_queue.cpp
)
# ESP: SLIP frames, loader commands, chip facts, the serial and native-USB engines.
orvex_area_sources(embedded/flash SOURCES
  embedded/flash/slip_codec.h embedded/flash/slip_codec.cpp
  embedded/flash/esp_command.h embedded/flash/esp_command.cpp
  embedded/flash/esp_chips.h embedded/flash/esp_chips.cpp
  embedded/flash/esp_flash_engine.h embedded/flash/esp_flash_engine.cpp
  embedded/flash/esp_native_usb_flash_engine.h embedded/flash/esp_native_usb_flash_engine.cpp
)
# Intel HEX decoding, and joining a build's images into one flat image.
orvex_area_sources(embedded/flash SOURCES
  embedded/flash/intel_hex.h embedded/flash/intel_hex.cpp
  embedded/flash/firmware_image_merge.h embedded/flash/firmware_image_merge.cpp
)
# micro:bit: the USB drive and the engine that copies onto it.
orvex_area_sources(embedded/flash SOURCES
  embedded/flash/microbit_volume_locator.h embedded/flash/microbit_volume_locator.cpp
  embedded/flash/microbit_flash_engine.h embedded/flash/microbit_flash_engine.cpp
)
# K210: ISP frames and the engine.
orvex_area_sources(embedded/flash SOURCES
  embedded/flash/k210_command.h embedded/flash/k210_command.cpp
  embedded/flash/k210_flash_engine.h embedded/flash/k210_flash_engine.cpp
)
# STM32 and AVR: bootloader frames, sessions and the engines.
orvex_area_sources(embedded/flash SOURCES
  embedded/flash/stm32_command.h embedded/flash/stm32_command.cpp
  embedded/flash/stm32_session.h embedded/flash/stm32_session.cpp
  embedded/flash/stm32_flash_engine.h embedded/flash/stm32_flash_engine.cpp
  embedded/flash/avr_command.h embedded/flash/avr_command.cpp
  embedded/flash/avr_session.h embedded/flash/avr_session.cpp
  embedded/flash/avr_flash_engine.h embedded/flash/avr_flash_engine.cpp
)
