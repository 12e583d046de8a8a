# Files of this area: append to APP_SOURCES, APP_QML_FILES, APP_RESOURCES, APP_LINK_LIBRARIES.
# Host Wi-Fi scan and join.
list(APPEND APP_SOURCES
  device_setup/wifi_network.h device_setup/wifi_network.cpp
  device_setup/wifi_network_order.h device_setup/wifi_network_order.cpp
  device_setup/wifi_scan_parsers.h device_setup/wifi_scan_parsers.cpp
  device_setup/wifi_windows_profile.h device_setup/wifi_windows_profile.cpp
  device_setup/wifi_command_runner.h device_setup/wifi_command_runner.cpp
  device_setup/wifi_scanner.h device_setup/wifi_scanner.cpp
  device_setup/wifi_connector.h device_setup/wifi_connector.cpp
)
