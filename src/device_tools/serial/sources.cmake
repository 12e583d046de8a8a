# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSERIALPORT REQUIRED IMPORTED_TARGET libserialport)
list(APPEND APP_LINK_LIBRARIES PkgConfig::LIBSERIALPORT)

list(APPEND APP_SOURCES
  device_tools/serial/firmware_flash_progress.h
  device_tools/serial/serial_port_info.h device_tools/serial/serial_port_info.cpp
  device_tools/serial/shared_outcome.h
  device_tools/serial/serial_port_api.h device_tools/serial/serial_port_api.cpp
  device_tools/serial/serial_connection.h device_tools/serial/serial_connection.cpp
  device_tools/serial/serial_device_service.h device_tools/serial/serial_device_service.cpp
  device_tools/serial/serial_input_reader.h device_tools/serial/serial_input_reader.cpp
  device_tools/serial/lib_serial_connection.h device_tools/serial/lib_serial_connection.cpp
  device_tools/serial/lib_serial_device_service.h device_tools/serial/lib_serial_device_service.cpp
)
