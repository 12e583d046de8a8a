# Serial ports of the arms and their binding by USB identity.
orvex_area_sources(lerobot SOURCES
  lerobot/ports/lerobot_serial_port_filter.h lerobot/ports/lerobot_serial_port_filter.cpp
  lerobot/ports/lerobot_find_port_output.h lerobot/ports/lerobot_find_port_output.cpp
  lerobot/ports/lerobot_port_binding.h lerobot/ports/lerobot_port_binding.cpp
)
