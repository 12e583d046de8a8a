# Host Wi-Fi scan and join.
orvex_area_sources(device_setup SOURCES
  device_setup/wifi/wifi_network.h device_setup/wifi/wifi_network.cpp
  device_setup/wifi/wifi_network_order.h device_setup/wifi/wifi_network_order.cpp
  device_setup/wifi/wifi_scan_parsers.h device_setup/wifi/wifi_scan_parsers.cpp
  device_setup/wifi/wifi_windows_profile.h device_setup/wifi/wifi_windows_profile.cpp
  device_setup/wifi/wifi_command_runner.h device_setup/wifi/wifi_command_runner.cpp
  device_setup/wifi/wifi_scanner.h device_setup/wifi/wifi_scanner.cpp
  device_setup/wifi/wifi_connector.h device_setup/wifi/wifi_connector.cpp
  device_setup/wifi/wired_connections.h device_setup/wifi/wired_connections.cpp
)
