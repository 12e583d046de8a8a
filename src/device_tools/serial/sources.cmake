# Serial ports: listing, opening and reading them through libserialport on a worker.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSERIALPORT REQUIRED IMPORTED_TARGET libserialport)
orvex_add_area(device_tools/serial USES common LIBRARIES PkgConfig::LIBSERIALPORT)
orvex_area_sources(device_tools/serial SOURCES
  device_tools/serial/serial_port_info.h device_tools/serial/serial_port_info.cpp
  device_tools/serial/serial_port_api.h device_tools/serial/serial_port_api.cpp
  device_tools/serial/serial_connection.h device_tools/serial/serial_connection.cpp
  device_tools/serial/serial_device_service.h device_tools/serial/serial_device_service.cpp
  device_tools/serial/serial_input_reader.h device_tools/serial/serial_input_reader.cpp
  device_tools/serial/lib_serial_connection.h device_tools/serial/lib_serial_connection.cpp
  device_tools/serial/lib_serial_device_service.h device_tools/serial/lib_serial_device_service.cpp
)
