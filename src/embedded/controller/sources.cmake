# The flash flow's controller: target, firmware, port and the run through an engine.
orvex_area_sources(embedded SOURCES
  embedded/controller/embedded_provided_firmware.h embedded/controller/embedded_provided_firmware.cpp
  embedded/controller/embedded_flash_controller.h embedded/controller/embedded_flash_controller.cpp
)
